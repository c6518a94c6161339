#pragma once
// Runs the real lbar binary on a scenario and reads back what it wrote.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lbar::scenario_test {

using Json = nlohmann::ordered_json;

struct RunResult {
    int exit_code = -1;
    std::string out;  // stdout
    std::string err;  // stderr
    std::filesystem::path out_dir;
    std::vector<Json> events;
    Json report;

    // Events of one type (and, for probes, one target).
    std::vector<Json> of_type(const std::string& type) const;
    std::vector<Json> probes(const std::string& target) const;
    std::vector<std::string> log_texts(const std::string& level) const;
    bool logged(const std::string& level, const std::string& needle) const;
    // The names of the scenes that became active, in order.
    std::vector<std::string> scene_names() const;
    // The texts of the scenario events that could not be carried out, in order.
    std::vector<std::string> error_texts() const;
};

class Workspace {
public:
    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    const std::filesystem::path& path() const { return dir_; }
    // Writes a file into the workspace and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path dir_;
};

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& p);

// A scenario from tests/scenarios by file name.
std::filesystem::path scenario(const std::string& name);

// Runs `lbar <args...>`; with an out dir given, reads events.jsonl and report.json.
RunResult run_lbar(const std::vector<std::string>& args, const std::filesystem::path& out_dir = {});

// As run_lbar, after the shell line `mounts` ran in a mount namespace of the run's own
// (a small tmpfs, a read-only bind: seen by no one else, gone with the run), e.g.
// "mount -t tmpfs -o size=64k tmpfs DIR"; the shell line `after` runs there once lbar
// has ended (to copy out what the mounts held). Absent when this machine gives no such
// namespace: the test then skips.
std::optional<RunResult> run_lbar_with_mounts(const std::string& mounts, const std::vector<std::string>& args,
                                              const std::filesystem::path& out_dir = {}, const std::string& after = {});

// `lbar session --data <ws>/data <extra...>` fed `lines`; its output lines are the events.
RunResult run_session(const Workspace& ws, const std::string& lines, const std::vector<std::string>& extra = {});

// `lbar run FILE --out <ws>/out --quiet <extra...>`, read back from <ws>/out.
RunResult run_in(const Workspace& ws, const std::filesystem::path& file, const std::vector<std::string>& extra = {});

}  // namespace lbar::scenario_test
