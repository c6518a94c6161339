// lbar: runs scenarios on the AR module in the headless device simulator, and
// inspects the settings store of an app data folder.
#include <CLI/CLI.hpp>

#include <iostream>

#include "sim/prefs_command.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitInput = 1;
constexpr int kExitUsage = 2;

// "no errors", or "3 errors (1 module, 2 scenario): see report.json".
std::string error_summary(const lbar::sim::RunSummary& s) {
    const long long total = s.module_errors + s.scenario_errors;
    if (total == 0) return "no errors";
    return std::to_string(total) + (total == 1 ? " error (" : " errors (") + std::to_string(s.module_errors) +
           " module, " + std::to_string(s.scenario_errors) + " scenario): see report.json";
}

int run_command(const std::string& scenario_path, lbar::sim::RunOptions options) {
    namespace sim = lbar::sim;
    try {
        const auto file = scenario_path.empty() ? sim::builtin_demo_scenario() : std::filesystem::path(scenario_path);
        const sim::Scenario scenario = sim::read_scenario_file(file);
        const auto summary = sim::run_scenario(scenario, options, std::cerr);
        const auto data = options.data_dir.value_or(options.out_dir / "appdata");
        std::cout << "lbar: ran " << file.string() << ": " << summary.frames << " frames, " << summary.time
                  << " s simulated, ended in scene \"" << summary.scene << "\"" << (summary.quit ? " (quit)" : "")
                  << "\n"
                  << "  " << error_summary(summary) << "\n"
                  << "  events:  " << (options.out_dir / "events.jsonl").string() << "\n"
                  << "  report:  " << (options.out_dir / "report.json").string() << "\n"
                  << "  appdata: " << data.string() << "\n";
        return kExitOk;
    } catch (const sim::ScenarioError& e) {
        std::cerr << "lbar: " << e.what() << "\n";
        return kExitInput;
    } catch (const std::exception& e) {
        std::cerr << "lbar: " << e.what() << "\n";
        return kExitInput;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"lbar: runs location-based AR scenarios on a simulated phone"};
    app.set_version_flag("--version", std::string("lbar ") + LBAR_VERSION);
    app.require_subcommand(1);

    std::string scenario;
    lbar::sim::RunOptions options;
    std::string out_dir = "lbar-out";
    std::string data_dir;
    std::string content_dir;
    std::uint64_t seed = 0;
    auto* run = app.add_subcommand("run", "Run a scenario (the built-in demo scenario when none is given)");
    run->add_option("scenario", scenario, "Scenario file (JSON)");
    run->add_option("--out", out_dir, "Folder for events.jsonl and report.json")->default_str("./lbar-out");
    run->add_option("--data", data_dir, "App data folder: settings.db and photos (default <out>/appdata)");
    run->add_option("--content", content_dir, "Content folder: scenes, templates, resources (default built-in)");
    auto* seed_opt = run->add_option("--seed", seed, "Random seed (overrides the scenario's)");
    run->add_flag("--quiet", options.quiet, "No progress line on stderr");
    std::string frames_dir;
    int every = 1;
    run->add_option("--frames", frames_dir, "Write rendered frames as PNG files (frame-<number>.png) into this folder");
    run->add_option("--every", every, "With --frames: write every Nth frame (default 1)")->check(CLI::PositiveNumber);

    auto* prefs = app.add_subcommand("prefs", "List, get, set or delete entries of a data folder's settings store");
    prefs->require_subcommand(1);
    std::string prefs_data;
    prefs->add_option("--data", prefs_data, "App data folder (holds settings.db)")->required();
    std::string key;
    std::string type;
    std::string value;
    auto* list = prefs->add_subcommand("list", "Print every entry as JSON");
    auto* get = prefs->add_subcommand("get", "Print the value of KEY");
    get->add_option("KEY", key, "Settings key")->required();
    auto* set = prefs->add_subcommand("set", "Set KEY to VALUE of TYPE (int, float or text)");
    set->add_option("KEY", key, "Settings key")->required();
    set->add_option("TYPE", type, "int, float or text")->required()->check(CLI::IsMember({"int", "float", "text"}));
    set->add_option("VALUE", value, "The value")->required();
    auto* del = prefs->add_subcommand("delete", "Delete KEY");
    del->add_option("KEY", key, "Settings key")->required();
    // --data may stand before or after the action.
    for (auto* sub : {list, get, set, del}) sub->fallthrough();
    prefs->fallthrough();

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitUsage;
    }

    if (*run) {
        options.out_dir = out_dir;
        if (!data_dir.empty()) options.data_dir = data_dir;
        if (!content_dir.empty()) options.content_dir = content_dir;
        if (seed_opt->count() > 0) options.seed = seed;
        if (!frames_dir.empty()) options.frames_dir = frames_dir;
        options.frames_every = every;
        return run_command(scenario, options);
    }
    const std::filesystem::path data = prefs_data;
    if (*list) return lbar::prefs_list(data, std::cout, std::cerr);
    if (*get) return lbar::prefs_get(data, key, std::cout, std::cerr);
    if (*set) return lbar::prefs_set(data, key, type, value, std::cout, std::cerr);
    if (*del) return lbar::prefs_delete(data, key, std::cout, std::cerr);
    return kExitUsage;
}
