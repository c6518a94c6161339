// End-to-end: what the run checks in a content folder before its first frame, and
// how the command line answers wrong options.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

namespace fs = std::filesystem;

// The smallest scene used here: a valid list without objects, so a failure can't come from the
// scene's contents.
const char* kEmptyScene = R"({"objects": []})";
const char* kQuestConfig = R"({"ghost00": {"id": "ghost00", "type": "st-marker", "lonLat": [2.29, 48.85]}})";

// A small content folder in the workspace: the given files, by path inside it.
fs::path make_content(const Workspace& ws, const std::vector<std::pair<std::string, std::string>>& files) {
    // Names are relative to the content folder and may hold sub folders, such as
    // "resources/game_configs/full.json".
    for (const auto& [name, text] : files) ws.write("content/" + name, text);
    // Makes `scenes` even when no given file lies in it; if it is already there, this does
    // nothing.
    fs::create_directories(ws.path() / "content" / "scenes");
    return ws.path() / "content";
}

// Writes the scenario into the workspace and runs it on the given content. The output goes to the
// workspace's `out`, which is where the tests look for events.jsonl to tell whether a run began.
// `extra` options come after the fixed ones.
RunResult run_on(const Workspace& ws, const fs::path& content, const std::string& scenario_json,
                 std::vector<std::string> extra = {}) {
    const auto file = ws.write("scenario.json", scenario_json);
    std::vector<std::string> args = {"run", file.string(), "--content", content.string(), "--out",
                                     (ws.path() / "out").string(), "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_lbar(args, ws.path() / "out");
}

// The parts may stand in any order. Each is checked on its own, so one failure lists every missing
// part together with the full text.
void expect_all_in(const std::string& text, const std::vector<std::string>& parts) {
    for (const auto& p : parts) EXPECT_NE(text.find(p), std::string::npos) << "want \"" << p << "\" in: " << text;
}

TEST(ContentChecks, AFolderWithoutTheQuestConfigurationStopsBeforeTheRun) {
    Workspace ws;
    // The scene is there and the quest configuration is not, so only the configuration can stop
    // the run.
    const auto content = make_content(ws, {{"scenes/Start.json", kEmptyScene}});
    const auto r = run_on(ws, content, R"({"duration": 0.5})");
    EXPECT_EQ(r.exit_code, 1) << r.err;
    // The message names the resource by its path under `resources`, without the .json ending that
    // the file in the next test has.
    expect_all_in(r.err, {"the content cannot be used", "resource \"game_configs/full\"", "is missing",
                          "quest configuration"});
    EXPECT_FALSE(fs::exists(ws.path() / "out" / "events.jsonl")) << "nothing ran";
}

// The counterpart of the test above: the same scene plus the configuration runs without errors, so
// the missing file alone made the difference.
TEST(ContentChecks, AFolderWithScenesAndTheQuestConfigurationRuns) {
    Workspace ws;
    const auto content =
        make_content(ws, {{"scenes/Start.json", kEmptyScene}, {"resources/game_configs/full.json", kQuestConfig}});
    // The probe at 0.1 s falls inside the 0.5 s run, so the run has to get past its first frame
    // and handle an event.
    const auto r = run_on(ws, content, R"({"duration": 0.5, "events": [{"at": 0.1, "probe": "@globals"}]})");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

TEST(ContentChecks, ATemplateThatIncludesItselfStopsBeforeTheRunAndNamesTheTemplates) {
    Workspace ws;
    // The scene uses Marker, Marker has Label as a child, and Label has Marker again. The quest
    // configuration is present, so the cycle is the only fault in this folder.
    const auto content = make_content(ws, {{"scenes/Start.json", R"({"objects": [{"template": "Marker"}]})"},
                                           {"templates/Marker.json", R"({"name": "Marker", "children": [{"template": "Label"}]})"},
                                           {"templates/Label.json", R"({"name": "Label", "children": [{"template": "Marker"}]})"},
                                           {"resources/game_configs/full.json", kQuestConfig}});
    const auto r = run_on(ws, content, R"({"duration": 0.5})");
    EXPECT_EQ(r.exit_code, 1) << r.err;
    // The chain is told from the file that closes the cycle: Label includes Marker, which leads
    // back to Label.
    expect_all_in(r.err, {"templates/Label.json: template \"Label\" includes itself through \"Marker\" -> \"Label\""});
    EXPECT_EQ(r.err.find("Marker.json: template"), std::string::npos) << "one cycle, named once: " << r.err;
    EXPECT_FALSE(fs::exists(ws.path() / "out" / "events.jsonl")) << "nothing ran";
}

// One wrong command line and the texts its error must hold. The arguments are kept as a pattern
// because each case gets a new workspace, whose path is not known when the table is built.
struct Usage {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the workspace folder
    std::vector<std::string> message;  // all of these in stderr
};

// Works on its own copy, so the table stays unchanged. Only the first "@" of each argument is
// replaced, which is enough for forms like "@/ok.json".
std::vector<std::string> in_workspace(const Workspace& ws, std::vector<std::string> args) {
    for (auto& a : args)
        if (const auto at = a.find('@'); at != std::string::npos) a.replace(at, 1, ws.path().string());
    return args;
}

// Every case must end with exit code 2, name the option or word at fault, point to the help, and
// leave no trace of a run. A new case needs only a row in the table, with at least one argument,
// since the loop reads the first.
TEST(CommandLine, WrongWordsAndValuesAreUsageErrorsThatNameTheOption) {
    // The number cases sit right at the bounds: 18446744073709551616 is one more than the largest
    // unsigned 64-bit value, and 2147483648 one more than the largest signed 32-bit value. Signs,
    // hex, fractions and empty text must be refused whole, not read up to the first odd character.
    const Usage cases[] = {
        {"unknown command", {"frob"}, {"lbar: unknown command \"frob\"; the commands are: run, sweep, session, prefs, check, report, site"}},
        {"unknown prefs action", {"prefs", "frob", "--data", "@/data"},
         {"lbar prefs: unknown action \"frob\"; the actions are: list, get, set, delete"}},
        {"negative seed", {"run", "@/ok.json", "--seed", "-1"},
         {"lbar: --seed: \"-1\" is not a whole number from 0 to 18446744073709551615"}},
        {"negative seed joined", {"run", "@/ok.json", "--seed=-5"}, {"--seed: \"-5\" is not a whole number"}},
        {"seed beyond 64 bits", {"run", "@/ok.json", "--seed", "18446744073709551616"},
         {"--seed: \"18446744073709551616\" is not a whole number from 0 to 18446744073709551615"}},
        {"seed with a sign", {"run", "@/ok.json", "--seed", "+3"}, {"--seed: \"+3\""}},
        {"seed in hex", {"run", "@/ok.json", "--seed", "0x10"}, {"--seed: \"0x10\""}},
        {"seed empty", {"run", "@/ok.json", "--seed", ""}, {"--seed: \"\""}},
        {"every zero", {"run", "@/ok.json", "--frames", "@/frames", "--every", "0"},
         {"lbar: --every: \"0\" is not a whole number from 1 to 2147483647"}},
        {"every fraction", {"run", "@/ok.json", "--frames", "@/frames", "--every", "1.5"}, {"--every: \"1.5\""}},
        {"every too large", {"run", "@/ok.json", "--frames", "@/frames", "--every", "2147483648"},
         {"--every: \"2147483648\""}},
        {"every without frames", {"run", "@/ok.json", "--every", "3"}, {"lbar: --every: needs --frames"}},
        {"out is a file", {"run", "@/ok.json", "--out", "@/ok.json"}, {"lbar: --out: \"", "ok.json\" is a file, not a folder"}},
        {"data is a file", {"run", "@/ok.json", "--data", "@/ok.json"}, {"lbar: --data: \"", "is a file, not a folder"}},
        {"frames is a file", {"run", "@/ok.json", "--frames", "@/ok.json"}, {"lbar: --frames: \"", "is a file, not a folder"}},
        {"prefs data is a file", {"prefs", "list", "--data", "@/ok.json"}, {"lbar: --data: \"", "is a file, not a folder"}},
        {"prefs set data is a file", {"prefs", "set", "K", "int", "1", "--data", "@/ok.json"},
         {"lbar: --data: \"", "is a file, not a folder"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        // A scenario that is valid, so the option is the only thing wrong; it also serves as the
        // plain file in the "is a file, not a folder" cases.
        ws.write("ok.json", R"({"duration": 0.1})");
        auto args = in_workspace(ws, c.args);
        // Only `run` gets the extra options; given to the other commands, they could cause an
        // error of their own and hide the one under test.
        if (args[0] == "run") args.insert(args.end(), {"--quiet"});
        // A case that brings its own `--out` keeps it, as that is the value being tested. The
        // others write to the workspace's `out`, so the check for events.jsonl looks in the right
        // place.
        if (args[0] == "run" && std::find(args.begin(), args.end(), "--out") == args.end())
            args.insert(args.end(), {"--out", (ws.path() / "out").string()});
        const auto r = run_lbar(args);
        // Code 2 sets a wrong command line apart from the 1 that unusable content gives in the
        // tests above.
        EXPECT_EQ(r.exit_code, 2) << r.err;
        expect_all_in(r.err, c.message);
        EXPECT_NE(r.err.find("--help"), std::string::npos) << "points to the help: " << r.err;
        EXPECT_FALSE(fs::exists(ws.path() / "out" / "events.jsonl")) << "nothing ran";
        // Covers the unknown prefs action, which names a data folder that doesn't exist: the
        // action has to be refused before the folder is created.
        EXPECT_FALSE(fs::exists(ws.path() / "data")) << "nothing was made";
    }
}

TEST(CommandLine, WholeNumbersAreReadInDecimalUpToTheirBounds) {
    // Both ends of the seed's range, and a leading zero that must be accepted as decimal.
    for (const char* seed : {"0", "010", "18446744073709551615"}) {
        SCOPED_TRACE(seed);
        Workspace ws;
        ws.write("ok.json", R"({"duration": 0.2})");
        // `--frames` has to be given as well, because `--every` is refused without it.
        const auto r = run_lbar({"run", (ws.path() / "ok.json").string(), "--seed", seed, "--quiet", "--out",
                                 (ws.path() / "out").string(), "--frames", (ws.path() / "frames").string(),
                                 "--every", "010"},
                                ws.path() / "out");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        // Of the twelve frames, 0 and 10 are written: "010" is ten, not octal eight.
        EXPECT_TRUE(fs::exists(ws.path() / "frames" / "frame-10.png"));
        EXPECT_FALSE(fs::exists(ws.path() / "frames" / "frame-8.png"));
    }
}

// The help must go to standard output with exit code 0, unlike the usage errors above, which go to
// standard error with 2.
TEST(CommandLine, HelpNamesEveryOptionWithItsBounds) {
    const auto run_help = run_lbar({"run", "--help"});
    EXPECT_EQ(run_help.exit_code, 0);
    // The last two parts are the seed's upper bound and the rule for `--every`, worded as in the
    // error messages, so help and errors can't drift apart unnoticed.
    for (const char* part : {"--out", "--data", "--content", "--seed", "--quiet", "--frames", "--every",
                             "18446744073709551615", "needs --frames"})
        EXPECT_NE(run_help.out.find(part), std::string::npos) << part << " in: " << run_help.out;
    const auto prefs_help = run_lbar({"prefs", "--help"});
    EXPECT_EQ(prefs_help.exit_code, 0);
    for (const char* part : {"--data", "list", "get", "set", "delete"})
        EXPECT_NE(prefs_help.out.find(part), std::string::npos) << part << " in: " << prefs_help.out;
}

}  // namespace
}  // namespace lbar::scenario_test
