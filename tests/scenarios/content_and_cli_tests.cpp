// End-to-end: what the run checks in a content folder before its first frame, and
// how the command line answers wrong options.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

namespace fs = std::filesystem;

const char* kEmptyScene = R"({"objects": []})";
const char* kQuestConfig = R"({"ghost00": {"id": "ghost00", "type": "st-marker", "lonLat": [2.29, 48.85]}})";

// A small content folder in the workspace: the given files, by path inside it.
fs::path make_content(const Workspace& ws, const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, text] : files) ws.write("content/" + name, text);
    fs::create_directories(ws.path() / "content" / "scenes");
    return ws.path() / "content";
}

RunResult run_on(const Workspace& ws, const fs::path& content, const std::string& scenario_json,
                 std::vector<std::string> extra = {}) {
    const auto file = ws.write("scenario.json", scenario_json);
    std::vector<std::string> args = {"run", file.string(), "--content", content.string(), "--out",
                                     (ws.path() / "out").string(), "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_lbar(args, ws.path() / "out");
}

void expect_all_in(const std::string& text, const std::vector<std::string>& parts) {
    for (const auto& p : parts) EXPECT_NE(text.find(p), std::string::npos) << "want \"" << p << "\" in: " << text;
}

TEST(ContentChecks, AFolderWithoutTheQuestConfigurationStopsBeforeTheRun) {
    Workspace ws;
    const auto content = make_content(ws, {{"scenes/Start.json", kEmptyScene}});
    const auto r = run_on(ws, content, R"({"duration": 0.5})");
    EXPECT_EQ(r.exit_code, 1) << r.err;
    expect_all_in(r.err, {"the content cannot be used", "resource \"game_configs/full\"", "is missing",
                          "quest configuration"});
    EXPECT_FALSE(fs::exists(ws.path() / "out" / "events.jsonl")) << "nothing ran";
}

TEST(ContentChecks, AFolderWithScenesAndTheQuestConfigurationRuns) {
    Workspace ws;
    const auto content =
        make_content(ws, {{"scenes/Start.json", kEmptyScene}, {"resources/game_configs/full.json", kQuestConfig}});
    const auto r = run_on(ws, content, R"({"duration": 0.5, "events": [{"at": 0.1, "probe": "@globals"}]})");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

TEST(ContentChecks, ATemplateThatIncludesItselfStopsBeforeTheRunAndNamesTheTemplates) {
    Workspace ws;
    const auto content = make_content(ws, {{"scenes/Start.json", R"({"objects": [{"template": "Marker"}]})"},
                                           {"templates/Marker.json", R"({"name": "Marker", "children": [{"template": "Label"}]})"},
                                           {"templates/Label.json", R"({"name": "Label", "children": [{"template": "Marker"}]})"},
                                           {"resources/game_configs/full.json", kQuestConfig}});
    const auto r = run_on(ws, content, R"({"duration": 0.5})");
    EXPECT_EQ(r.exit_code, 1) << r.err;
    expect_all_in(r.err, {"templates/Label.json: template \"Label\" includes itself through \"Marker\" -> \"Label\""});
    EXPECT_EQ(r.err.find("Marker.json: template"), std::string::npos) << "one cycle, named once: " << r.err;
    EXPECT_FALSE(fs::exists(ws.path() / "out" / "events.jsonl")) << "nothing ran";
}

}  // namespace
}  // namespace lbar::scenario_test
