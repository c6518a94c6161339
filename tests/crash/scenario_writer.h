#pragma once
// The scenario the crash checks run: the host sets settings continually, each set
// followed by a @settings probe that reports it, and the visitor takes photos.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace lbar::crash {

inline constexpr const char* kKeyPrefix = "crash.";

struct WorkScenario {
    int round = 0;    // goes into every value, so each run's sets differ from the last
    int sets = 60;    // one every 1/20 s
    int keys = 20;    // set in turn
    int photo_every = 12;  // sets between photos
};

// Writes the scenario file; each value is "<round>:<set number>".
void write_scenario(const std::filesystem::path& file, const WorkScenario& s);

// The order of two values written by write_scenario: a later set has a larger one.
// None for a text of another form.
std::optional<std::pair<int, int>> set_order(const std::string& value);

}  // namespace lbar::crash
