#pragma once
// A live session: the module driven line by line over a pipe. Each input line is a
// scenario event without its "at", {"step": seconds} or {"probe": target}; the output
// is the run's event lines as they happen, flushed after each input line.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>

namespace lbar::sim {

class CheckedContent;

struct SessionOptions {
    std::filesystem::path content_dir;
    std::shared_ptr<const CheckedContent> content;  // as LiveModuleOptions::content
    std::filesystem::path data_dir;
    std::optional<std::uint64_t> seed;
    // The device and the first scene as a scenario file gives them (its events are
    // not played); none: the defaults of a scenario.
    std::optional<std::filesystem::path> setup_file;
};

struct SessionSummary {
    long long lines = 0;  // input lines read
    long long frames = 0;
    double time = 0;
    bool quit = false;    // the module quit: the session ended there
};

// Throws ScenarioError before reading any input when the content, the data folder or
// the set-up cannot be used. A bad input line is an error line in the output, and the
// session goes on.
SessionSummary run_session(std::istream& in, std::ostream& out, const SessionOptions& options);

}  // namespace lbar::sim
