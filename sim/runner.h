#pragma once
// Runs a scenario on the module: sets up the device and the app's folders, plays the
// events frame by frame and records what the module does.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

#include "sim/scenario.h"

namespace lbar::sim {

struct RunOptions {
    std::filesystem::path out_dir = "lbar-out";
    std::optional<std::filesystem::path> data_dir;     // default <out>/appdata
    std::optional<std::filesystem::path> content_dir;  // default: the built-in content
    std::optional<std::uint64_t> seed;                 // overrides the scenario's
    bool quiet = false;
    // Every `frames_every`-th frame is rendered and written as frame-<number>.png here.
    std::optional<std::filesystem::path> frames_dir;
    int frames_every = 1;
};

struct RunSummary {
    long long frames = 0;
    double time = 0;
    std::string scene;
    bool quit = false;
    // Errors during the run, every time counted: log lines at error level, and
    // scenario events that could not be carried out.
    long long module_errors = 0;
    long long scenario_errors = 0;
};

// The built-in content folder and demo scenario.
std::filesystem::path builtin_content_dir();
std::filesystem::path builtin_demo_scenario();

// Checks the content before the run (throws ScenarioError naming the file and what
// is wrong), then runs. Module errors during the run are logged, never thrown.
RunSummary run_scenario(const Scenario& scenario, const RunOptions& options, std::ostream& progress);

}  // namespace lbar::sim
