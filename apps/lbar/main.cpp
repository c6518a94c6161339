// lbar: runs scenarios on the AR module in the headless device simulator, and
// inspects the settings store of an app data folder.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <string_view>
#include <thread>
#include <unistd.h>

#include "platform/content.h"
#include "platform/json.h"
#include "sim/checks.h"
#include "sim/geography.h"
#include "sim/prefs_command.h"
#include "sim/report_page.h"
#include "sim/runner.h"
#include "sim/scenario.h"
#include "sim/session.h"
#include "sim/sweep.h"

namespace {

// Scripts can tell these statuses apart: 1 means a command threw or check found problems, 2 means
// the command line was refused before any command function ran. The prefs actions return a status
// of their own, which main passes on.
constexpr int kExitOk = 0;
constexpr int kExitInput = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStrict = 3;  // --strict: the run went through but had errors

// "no errors", or "3 errors (1 module, 2 scenario): see report.json".
std::string error_summary(const lbar::sim::RunSummary& s) {
    // Both parts are named even when one is zero, so a total of 1 can read "1 error (1 module, 0
    // scenario)". The singular form depends on the total alone.
    const long long total = s.module_errors + s.scenario_errors;
    if (total == 0) return "no errors";
    return std::to_string(total) + (total == 1 ? " error (" : " errors (") + std::to_string(s.module_errors) +
           " module, " + std::to_string(s.scenario_errors) + " scenario): see report.json";
}

// Errors counted during the run do not make the command fail by themselves: without strict they
// are only printed and the status stays 0. Status 1 is kept for a scenario that could not be read
// or a run that threw. An empty scenario_path picks the built-in demo.
int run_command(const std::string& scenario_path, lbar::sim::RunOptions options, bool strict) {
    namespace sim = lbar::sim;
    try {
        const auto file = scenario_path.empty() ? sim::builtin_demo_scenario() : std::filesystem::path(scenario_path);
        const sim::Scenario scenario = sim::read_scenario_file(file);
        const auto summary = sim::run_scenario(scenario, options, std::cerr);
        // This only works out the folder to print, since options goes to run_scenario with
        // data_dir still unset. The fallback has to stay the same as the folder a run uses by
        // default, or the last line of the output would point to the wrong place.
        const auto data = options.data_dir.value_or(options.out_dir / "appdata");
        std::cout << "lbar: ran " << file.string() << ": " << summary.frames << " frames, " << summary.time
                  << " s simulated, ended in scene \"" << summary.scene << "\"" << (summary.quit ? " (quit)" : "")
                  << "\n"
                  << "  " << error_summary(summary) << "\n"
                  << "  events:  " << (options.out_dir / "events.jsonl").string() << "\n"
                  << "  report:  " << (options.out_dir / "report.json").string() << "\n"
                  << "  appdata: " << data.string() << "\n";
        // The sum is taken first, then compared, then joined with strict. One module error and two
        // scenario errors give 3 > 0, so the status is 3 with --strict and 0 without it.
        return strict && summary.module_errors + summary.scenario_errors > 0 ? kExitStrict : kExitOk;
    } catch (const sim::ScenarioError& e) {
        std::cerr << "lbar: " << e.what() << "\n";
        return kExitInput;
    } catch (const std::exception& e) {
        std::cerr << "lbar: " << e.what() << "\n";
        return kExitInput;
    }
}

// The status tells whether run_sweep or the printing threw. What the single runs produced is left
// to the table and sweep.json and does not change it.
int sweep_command(const lbar::sim::SweepOptions& options) {
    try {
        const auto sweep = lbar::sim::run_sweep(options, std::cerr);
        std::cout << "lbar: swept " << options.scenario.string() << "\n"
                  << lbar::sim::sweep_table(sweep) << "  sweep:   " << (options.out_dir / "sweep.json").string() << "\n";
        return kExitOk;
    } catch (const std::exception& e) {
        std::cerr << "lbar: " << e.what() << "\n";
        return kExitInput;
    }
}

// Joins finished sweeps and runs nothing. The merge comes before the output folder is made, so
// input that makes it throw leaves no new folder behind.
int sweep_merge_command(const std::vector<std::string>& dirs, const std::filesystem::path& out_dir) {
    try {
        std::vector<std::filesystem::path> paths(dirs.begin(), dirs.end());
        const auto sweep = lbar::sim::merge_sweeps(paths);
        // A folder that already exists is not an error here, so a merge can be repeated into the
        // same place.
        std::filesystem::create_directories(out_dir);
        lbar::sim::write_sweep(out_dir, sweep);
        std::cout << "lbar: merged " << dirs.size() << " sweeps\n"
                  << lbar::sim::sweep_table(sweep) << "  sweep:   " << (out_dir / "sweep.json").string() << "\n";
        return kExitOk;
    } catch (const std::exception& e) {
        std::cerr << "lbar: " << e.what() << "\n";
        return kExitInput;
    }
}

int session_command(const lbar::sim::SessionOptions& options) {
    try {
        // Lines go out as they are made; the host reads them while the module runs.
        std::ios::sync_with_stdio(false);
        // Standard output carries the session's own lines to the host, so this command prints no
        // "lbar:" message there, and the handler below writes to stderr.
        lbar::sim::run_session(std::cin, std::cout, options);
        return kExitOk;
    } catch (const std::exception& e) {
        std::cerr << "lbar: " << e.what() << "\n";
        return kExitInput;
    }
}

int report_command(const std::string& out_dir) {
    try {
        const auto file = lbar::sim::write_report_page(out_dir);
        std::cout << "lbar: wrote " << file.string() << "\n";
        return kExitOk;
    } catch (const std::exception& e) {
        std::cerr << "lbar: " << e.what() << "\n";
        return kExitInput;
    }
}

// Prints the bare GeoJSON document with no "lbar:" line around it, so that the output can be piped
// into a file or another tool as it is.
int site_command(const std::string& content_dir) {
    namespace sim = lbar::sim;
    try {
        const lbar::Content content(content_dir.empty() ? sim::builtin_content_dir() : std::filesystem::path(content_dir));
        std::cout << lbar::to_json(sim::places_geojson(sim::content_places(content)), 2) << "\n";
        return kExitOk;
    } catch (const std::exception& e) {
        std::cerr << "lbar: " << e.what() << "\n";
        return kExitInput;
    }
}

int check_command(const std::string& scenario_path, const std::string& content_dir) {
    namespace sim = lbar::sim;
    const auto file = scenario_path.empty() ? sim::builtin_demo_scenario() : std::filesystem::path(scenario_path);
    // An unset content means --content was not given and leaves the choice to check_inputs. An
    // empty path would instead look like a folder that somebody named.
    std::optional<std::filesystem::path> content;
    if (!content_dir.empty()) content = content_dir;
    try {
        const auto problems = sim::check_inputs(file, content);
        // The problems go to stdout one per line and their count goes to stderr, so a caller that
        // captures stdout gets just the list. Finding problems gives status 1, the same as failing
        // to check at all.
        for (const auto& p : problems) std::cout << p << "\n";
        if (problems.empty()) {
            std::cout << "lbar: " << file.string() << ": no problems\n";
            return kExitOk;
        }
        std::cerr << "lbar: " << problems.size() << (problems.size() == 1 ? " problem" : " problems") << "\n";
        return kExitInput;
    } catch (const std::exception& e) {
        std::cerr << "lbar: " << e.what() << "\n";
        return kExitInput;
    }
}

// ---- option checks: each wrong value is a usage error that names its option

int usage_error(std::string_view command, const std::string& what) {
    // The status is returned so that callers in main can print and leave in one statement. The
    // text in what is expected to start with the option concerned, as in "--seed: ...".
    std::cerr << command << ": " << what << "\nRun with --help for more information.\n";
    return kExitUsage;
}

// Decimal digits only (no sign, no base prefix; leading zeros are still decimal), from
// min to max.
std::optional<std::uint64_t> whole_number(std::string_view text, std::uint64_t min, std::uint64_t max) {
    // Testing the characters first refuses "", "+5", "-1", "0x10", " 5" and "12x" before any
    // conversion. "007" passes and is read as 7.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    // The error code matters for numbers too large for 64 bits: v then keeps its starting 0, which
    // would pass as a valid value wherever min is 0. 18446744073709551616, one above the largest
    // value, is refused this way.
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return std::nullopt;
    return v;
}

std::string not_a_whole_number(const char* option, const std::string& text, std::uint64_t min,
                               std::uint64_t max) {
    // Quotes the text as it was typed, so an empty value shows up as "" in the message.
    return std::string(option) + ": \"" + text + "\" is not a whole number from " + std::to_string(min) + " to " +
           std::to_string(max);
}

// A folder option that names an existing file: the file is never a folder to write into.
std::optional<std::string> file_for_folder(const char* option, const std::string& path) {
    std::error_code ec;
    // An empty path means the option was not given, and a path that does not exist yet passes,
    // because the folder may still be made. With ec the queries report trouble by returning false
    // instead of throwing, so a path that cannot be examined passes here and is left to the
    // command.
    if (path.empty() || !std::filesystem::exists(path, ec) || std::filesystem::is_directory(path, ec))
        return std::nullopt;
    return std::string(option) + ": \"" + path + "\" is a file, not a folder";
}

// CLI11 takes an unknown command word for a stray argument and only says that a command
// is missing; these name the word and the choices instead.
std::optional<std::string> unknown_command(int argc, char** argv) {
    constexpr const char* kCommands = "run, sweep, session, prefs, check, report, site";
    if (argc < 2) return std::string("a command is needed; the commands are: ") + kCommands;
    // Only the first word is examined. One that starts with '-', such as --help or --version, is
    // left for CLI11 to accept or refuse.
    const std::string_view word = argv[1];
    // These names, the list in kCommands and the add_subcommand calls in main must be kept in
    // step. A command added only in main would be turned away here before CLI11 sees it.
    if (word.empty() || word.front() == '-' || word == "run" || word == "sweep" || word == "session" || word == "prefs" ||
        word == "check" || word == "report" || word == "site")
        return std::nullopt;
    return "unknown command \"" + std::string(word) + "\"; the commands are: " + kCommands;
}

std::optional<std::string> unknown_prefs_action(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) != "prefs") return std::nullopt;
    // Looks for the first bare word after "prefs", which must be the action. Whatever follows a
    // known action is not looked at, so a settings key may have any name.
    for (int i = 2; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--data") {
            // In "prefs --data store list" the word "store" would otherwise be taken for an
            // unknown action. When --data is the last word, the index passes argc and the loop
            // ends.
            ++i;  // its value
            continue;
        }
        // Passes over other options, including the one-word form --data=store, which needs no
        // value skipped.
        if (word.empty() || word.front() == '-') continue;
        if (word == "list" || word == "get" || word == "set" || word == "delete") return std::nullopt;
        return "unknown action \"" + std::string(word) + "\"; the actions are: list, get, set, delete";
    }
    // No action was found. This is not reported here, because prefs requires a subcommand and the
    // parser then gives the error.
    return std::nullopt;
}

}  // namespace

// Builds the parser, looks at the raw words, parses, and then runs the one command that was
// chosen. CLI11 writes values into the local variables through references, so these must live
// until parse() has returned. Each branch checks its values before it calls its command function,
// so a usage error is reported before the command starts.
int main(int argc, char** argv) {
    CLI::App app{"lbar: runs location-based AR scenarios on a simulated phone"};
    app.set_version_flag("--version", std::string("lbar ") + LBAR_VERSION);
    // Exactly one command must be given. The chain of branches after the parse relies on this:
    // when none of the others matched, the command is prefs.
    app.require_subcommand(1);

    std::string scenario;
    lbar::sim::RunOptions options;
    // This initial value is the real default. The default_str given to the option only changes
    // what the help shows, so the two have to be edited together.
    std::string out_dir = "lbar-out";
    std::string data_dir;
    std::string content_dir;
    // Numbers are taken as text and read here, so that a sign, a base or a bound is
    // refused with the option's name rather than wrapped or read in octal.
    std::string seed_text;
    constexpr std::uint64_t kSeedMax = std::numeric_limits<std::uint64_t>::max();
    // The accepted number is later cast to int, so the limit is the largest int, and the cast
    // cannot change the value.
    constexpr std::uint64_t kEveryMax = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    auto* run = app.add_subcommand("run", "Run a scenario (the built-in demo scenario when none is given)");
    run->add_option("scenario", scenario, "Scenario file (JSON)");
    run->add_option("--out", out_dir, "Folder for events.jsonl and report.json")->default_str("./lbar-out")->type_name("DIR");
    run->add_option("--data", data_dir, "App data folder: settings.db and photos (default <out>/appdata)")->type_name("DIR");
    run->add_option("--content", content_dir, "Content folder: scenes, templates, resources (default built-in)")
        ->type_name("DIR");
    // The option itself is kept so that count() can tell a --seed that was given from one that was
    // not. Zero is a valid seed and could not serve as the mark for "absent".
    auto* seed_opt = run->add_option("--seed", seed_text,
                                     "Random seed, a whole number from 0 to " + std::to_string(kSeedMax) +
                                         " (overrides the scenario's)")
                         ->type_name("N");
    run->add_flag("--quiet", options.quiet, "No progress line on stderr");
    bool strict = false;
    run->add_flag("--strict", strict, "Exit with status 3 when the run had any error");
    std::string frames_dir;
    std::string every_text;
    run->add_option("--frames", frames_dir, "Write rendered frames as PNG files (frame-<number>.png) into this folder")
        ->type_name("DIR");
    auto* every_opt = run->add_option("--every", every_text,
                                      "Write every Nth frame only, N a whole number from 1 to " +
                                          std::to_string(kEveryMax) + " (default 1); needs --frames")
                          ->type_name("N");

    std::string sweep_scenario;
    std::string sweep_seeds;
    std::string sweep_jobs;
    std::string sweep_out = "lbar-sweep";
    std::string sweep_content;
    std::string sweep_shard;
    auto* sweep = app.add_subcommand("sweep", "Run a scenario once per seed, in parallel, and sum the runs up in sweep.json");
    // The scenario and --seeds are not marked as required, because CLI11 would then ask for them
    // in "sweep merge" too. The sweep branch below checks them by hand.
    sweep->add_option("scenario", sweep_scenario, "Scenario file (JSON)");
    sweep->add_option("--seeds", sweep_seeds, "Seeds to run: 1-200, 7, or a list 1-10,20")->type_name("LIST");
    sweep->add_option("--jobs", sweep_jobs, "Runs at the same time (default: the machine's cores)")->type_name("N");
    sweep->add_option("--out", sweep_out, "Folder for sweep.json and runs/<seed>/")->default_str("./lbar-sweep")->type_name("DIR");
    sweep->add_option("--content", sweep_content, "Content folder (default built-in)")->type_name("DIR");
    sweep->add_option("--shard", sweep_shard, "Run every N-th seed from the K-th (K from 0 to N-1)")->type_name("K/N");
    std::vector<std::string> merge_dirs;
    std::string merge_out = "lbar-sweep";
    auto* merge = sweep->add_subcommand("merge", "Join the sweep.json files of shards into one");
    merge->add_option("DIR", merge_dirs, "The shards' output folders")->required()->type_name("DIR...");
    merge->add_option("--out", merge_out, "Folder for the joined sweep.json")->default_str("./lbar-sweep")->type_name("DIR");

    // This is the folder that a run with default options uses as well (lbar-out plus appdata), so
    // a session started without --data works on the data such a run left.
    std::string session_data = "lbar-out/appdata";
    std::string session_content;
    std::string session_seed;
    std::string session_setup;
    auto* session = app.add_subcommand(
        "session", "Drive a live module over standard input and output, one JSON line at a time (docs/embedding.md)");
    session->add_option("--data", session_data, "App data folder: settings.db and photos")
        ->default_str("./lbar-out/appdata")
        ->type_name("DIR");
    session->add_option("--content", session_content, "Content folder (default built-in)")->type_name("DIR");
    auto* session_seed_opt =
        session->add_option("--seed", session_seed, "Random seed, a whole number from 0 to " + std::to_string(kSeedMax))
            ->type_name("N");
    session->add_option("--setup", session_setup,
                        "A scenario file whose device, seed, fps, start_scene and settings the session takes "
                        "(its events are not played)")
        ->type_name("FILE");

    std::string report_dir;
    auto* report = app.add_subcommand("report", "Write OUT_DIR/report.html, a page that shows a run");
    report->add_option("OUT_DIR", report_dir, "The run's output folder (holds report.json and events.jsonl)")
        ->required()
        ->type_name("DIR");
    std::string site_content;
    auto* site = app.add_subcommand("site", "Print the content's geography as GeoJSON");
    site->add_option("--content", site_content, "Content folder (default built-in)")->type_name("DIR");
    std::string check_scenario;
    std::string check_content;
    auto* check = app.add_subcommand("check", "Check a scenario and the content as a run would, without running");
    check->add_option("scenario", check_scenario, "Scenario file (JSON; default the built-in demo scenario)");
    check->add_option("--content", check_content, "Content folder (default built-in)")->type_name("DIR");

    auto* prefs = app.add_subcommand("prefs", "List, get, set or delete entries of a data folder's settings store");
    prefs->require_subcommand(1);
    std::string prefs_data;
    prefs->add_option("--data", prefs_data, "App data folder (holds settings.db)")->required()->type_name("DIR");
    // The get, set and delete actions share these variables. That works because prefs accepts
    // exactly one action per call, so only one of them fills in key.
    std::string key;
    std::string type;
    std::string value;
    auto* list = prefs->add_subcommand("list", "Print every entry as JSON");
    auto* get = prefs->add_subcommand("get", "Print the value of KEY");
    get->add_option("KEY", key, "Settings key")->required();
    auto* set = prefs->add_subcommand("set", "Set KEY to VALUE of TYPE (int, float or text)");
    set->add_option("KEY", key, "Settings key")->required();
    // A TYPE outside the three is refused by the parser and ends with the usage status, so
    // prefs_set is called only with one of these words.
    set->add_option("TYPE", type, "int, float or text")->required()->check(CLI::IsMember({"int", "float", "text"}));
    set->add_option("VALUE", value, "The value")->required();
    auto* del = prefs->add_subcommand("delete", "Delete KEY");
    del->add_option("KEY", key, "Settings key")->required();
    // --data may stand before or after the action.
    for (auto* sub : {list, get, set, del}) sub->fallthrough();
    // Lets prefs hand options it does not know to the top-level app, which holds --version.
    prefs->fallthrough();

    if (const auto what = unknown_command(argc, argv)) return usage_error("lbar", *what);
    if (const auto what = unknown_prefs_action(argc, argv)) return usage_error("lbar prefs", *what);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints. CLI11 has an own number for each kind of error, and
        // that result is dropped so that every parse error ends with the same usage status.
        app.exit(e);
        return kExitUsage;
    }

    if (*run) {
        if (seed_opt->count() > 0) {
            const auto seed = whole_number(seed_text, 0, kSeedMax);
            if (!seed) return usage_error("lbar", not_a_whole_number("--seed", seed_text, 0, kSeedMax));
            // The seed is set only when the option was given. Otherwise it stays unset and the
            // scenario's own seed applies.
            options.seed = *seed;
        }
        options.frames_every = 1;
        if (every_opt->count() > 0) {
            const auto every = whole_number(every_text, 1, kEveryMax);
            if (!every) return usage_error("lbar", not_a_whole_number("--every", every_text, 1, kEveryMax));
            // The number is checked before this, so a bad --every is reported as such even when
            // --frames is missing too.
            if (frames_dir.empty())
                return usage_error("lbar", "--every: needs --frames (it says which of the written frames to keep)");
            options.frames_every = static_cast<int>(*every);
        }
        // The first entry spells out its type so that the bare braces after it can be read as the
        // same pair, and the strings are held by reference. The options are tried in this order
        // and only the first wrong one is reported.
        for (const auto& [option, path] : {std::pair<const char*, const std::string&>{"--out", out_dir},
                                           {"--data", data_dir},
                                           {"--content", content_dir},
                                           {"--frames", frames_dir}})
            if (const auto what = file_for_folder(option, path)) return usage_error("lbar", *what);
        options.out_dir = out_dir;
        // Folders that were not given must stay unset rather than become empty paths. An empty
        // path would count as a value, and the value_or in run_command would return it instead of
        // <out>/appdata.
        if (!data_dir.empty()) options.data_dir = data_dir;
        if (!content_dir.empty()) options.content_dir = content_dir;
        if (!frames_dir.empty()) options.frames_dir = frames_dir;
        return run_command(scenario, options, strict);
    }
    // Must be tested before the plain sweep, because "sweep merge" marks both commands as parsed.
    // In the other order it would be refused for having no scenario.
    if (*sweep && *merge) {
        if (const auto what = file_for_folder("--out", merge_out)) return usage_error("lbar sweep merge", *what);
        return sweep_merge_command(merge_dirs, merge_out);
    }
    if (*sweep) {
        lbar::sim::SweepOptions so;
        if (sweep_scenario.empty()) return usage_error("lbar sweep", "a scenario file is needed");
        if (sweep_seeds.empty()) return usage_error("lbar sweep", "--seeds is needed (1-200, 7, or a list 1-10,20)");
        std::string why;
        // On failure the result is empty and why holds the reason, which is put after the option's
        // name.
        const auto seeds = lbar::sim::parse_seed_list(sweep_seeds, why);
        if (!seeds) return usage_error("lbar sweep", "--seeds: " + why);
        so.seeds = *seeds;
        constexpr std::uint64_t kJobsMax = 4096;
        // hardware_concurrency may return 0 when the number of cores is not known, so at least one
        // job is used. The literal is 1u because std::max needs both arguments to have the same
        // type.
        so.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        if (!sweep_jobs.empty()) {
            const auto jobs = whole_number(sweep_jobs, 1, kJobsMax);
            if (!jobs) return usage_error("lbar sweep", not_a_whole_number("--jobs", sweep_jobs, 1, kJobsMax));
            so.jobs = static_cast<int>(*jobs);
        }
        if (!sweep_shard.empty()) {
            const auto slash = sweep_shard.find('/');
            // N is read first because it sets the limit for K, and its minimum of 1 keeps *n - 1
            // from wrapping below zero. "1/4" gives n = 4 and k = 1 within 0 to 3, while "4/4",
            // "/4", "3" and "1/2/3" are all refused.
            const auto n = slash == std::string::npos ? std::nullopt : whole_number(sweep_shard.substr(slash + 1), 1, 1'000'000);
            const auto k = n ? whole_number(sweep_shard.substr(0, slash), 0, *n - 1) : std::nullopt;
            if (!k) return usage_error("lbar sweep", "--shard: expected K/N, N from 1 and K from 0 to N - 1, got \"" + sweep_shard + "\"");
            so.shard = std::pair<int, int>(static_cast<int>(*k), static_cast<int>(*n));
            // From here on the seeds are only this shard's part of the list, and so.shard keeps
            // which part it is.
            so.seeds = lbar::sim::shard_seeds(so.seeds, so.shard->first, so.shard->second);
        }
        for (const auto& [option, path] : {std::pair<const char*, const std::string&>{"--out", sweep_out},
                                           {"--content", sweep_content}})
            if (const auto what = file_for_folder(option, path)) return usage_error("lbar sweep", *what);
        // The kernel's link gives the full path of the running program, however it was started: by
        // a relative name or through PATH.
        so.tool = std::filesystem::read_symlink("/proc/self/exe");
        so.scenario = sweep_scenario;
        // Resolved against the current folder now, so that the path still means the same place if
        // it is read from another folder.
        if (!sweep_content.empty()) so.content_dir = std::filesystem::absolute(sweep_content);
        so.out_dir = sweep_out;
        // Descriptor 2 is stderr, the stream that run_sweep is given. Progress is turned off when
        // stderr goes to a file or a pipe.
        so.progress = isatty(2) != 0;
        return sweep_command(so);
    }
    if (*session) {
        lbar::sim::SessionOptions so;
        if (session_seed_opt->count() > 0) {
            const auto seed = whole_number(session_seed, 0, kSeedMax);
            if (!seed) return usage_error("lbar", not_a_whole_number("--seed", session_seed, 0, kSeedMax));
            so.seed = *seed;
        }
        for (const auto& [option, path] : {std::pair<const char*, const std::string&>{"--data", session_data},
                                           {"--content", session_content}})
            if (const auto what = file_for_folder(option, path)) return usage_error("lbar", *what);
        so.data_dir = session_data;
        // Unlike in the run branch, the content folder is always filled in here, with the built-in
        // one when none is named.
        so.content_dir = session_content.empty() ? lbar::sim::builtin_content_dir() : std::filesystem::path(session_content);
        if (!session_setup.empty()) so.setup_file = session_setup;
        return session_command(so);
    }
    if (*report) return report_command(report_dir);
    if (*site) {
        if (const auto what = file_for_folder("--content", site_content)) return usage_error("lbar", *what);
        return site_command(site_content);
    }
    if (*check) {
        if (const auto what = file_for_folder("--content", check_content)) return usage_error("lbar", *what);
        return check_command(check_scenario, check_content);
    }
    // Only prefs is left at this point, since every other command has returned. Its --data is
    // required, so the parser has already made sure that it was given.
    if (const auto what = file_for_folder("--data", prefs_data)) return usage_error("lbar", *what);
    const std::filesystem::path data = prefs_data;
    if (*list) return lbar::prefs_list(data, std::cout, std::cerr);
    if (*get) return lbar::prefs_get(data, key, std::cout, std::cerr);
    // The value is still the text from the command line, and turning it into the given type is
    // left to prefs_set.
    if (*set) return lbar::prefs_set(data, key, type, value, std::cout, std::cerr);
    if (*del) return lbar::prefs_delete(data, key, std::cout, std::cerr);
    // Not reached as long as prefs requires one of the four actions. If an action is added above
    // without a branch here, this ends with the usage status, where falling off the end of main
    // would mean success.
    return kExitUsage;
}
