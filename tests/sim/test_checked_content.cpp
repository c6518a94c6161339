// Content opened and checked once, shared by runs one after another: each run must
// behave as one that opens the folder itself.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "api/api_module.h"
#include "lbar/lbar.h"
#include "sim/checked_content.h"
#include "sim/live_module.h"
#include "sim/session.h"
#include "support/engine_fixture.h"

namespace lbar::sim {
namespace {

namespace fs = std::filesystem;

// Host messages, a tap on the onboarding and steps: scenes change, settings are written.
constexpr const char* kLines = R"({"host": ["ARManager", "SetUseAsynch", "1"]}
{"host": ["ARManager", "SetDemoMode", "1"]}
{"host": ["ARManager", "StartAR", "StartContinue"]}
{"step": 0.5}
{"host": ["ARManager", "StartAR", "P16TaruvaleGeyser"]}
{"step": 1.0}
{"click": "Canvas/Play"}
{"step": 0.5}
{"probe": "@settings"}
)";

std::string session_lines(const std::shared_ptr<const CheckedContent>& content) {
    testing::TempDir dir;
    SessionOptions options;
    options.content_dir = LBAR_CONTENT_DIR;
    options.content = content;
    options.data_dir = dir.path() / "phone";
    std::istringstream in(kLines);
    std::ostringstream out;
    run_session(in, out, options);
    return out.str();
}

TEST(CheckedContent, EachSessionOnItWritesWhatASessionOnTheFolderWrites) {
    const std::string alone = session_lines(nullptr);
    ASSERT_NE(alone.find("P16TaruvaleGeyser"), std::string::npos) << alone;
    const auto checked = std::make_shared<const CheckedContent>(LBAR_CONTENT_DIR);
    EXPECT_TRUE(checked->problems().empty());
    EXPECT_EQ(session_lines(checked), alone);
    // The first left its scenes read and its names looked up in the content.
    EXPECT_EQ(session_lines(checked), alone) << "the second session starts afresh too";
}

// What a run refuses to start on, from the folder or from the content checked once.
std::string refusal(const fs::path& folder, const std::string& start_scene, bool checked_once) {
    testing::TempDir dir;
    Scenario setup;
    setup.start_scene = start_scene;
    LiveModuleOptions options;
    options.content_dir = folder;
    options.data_dir = dir.path() / "phone";
    try {
        if (checked_once) options.content = std::make_shared<const CheckedContent>(folder);
        LiveModule live(setup, options);
    } catch (const ScenarioError& e) {
        return e.what();
    }
    return "";
}

TEST(CheckedContent, ARunOnItRefusesWhatARunOnTheFolderRefuses) {
    testing::TempDir dir;
    testing::write_file(dir.path() / "broken" / "scenes" / "Start.json", R"({"name": "Start", "objects": [)");
    const struct {
        fs::path folder;
        const char* start_scene;
        const char* says;
    } cases[] = {
        {dir.path() / "broken", "Start", "Start.json:1:"},
        {dir.path() / "missing", "Start", "does not exist"},
        // Checked by each run: the set-up is the run's own.
        {LBAR_CONTENT_DIR, "Nowhere", "no scene \"Nowhere\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string() + " " + c.start_scene);
        const std::string alone = refusal(c.folder, c.start_scene, false);
        EXPECT_NE(alone.find(c.says), std::string::npos) << alone;
        EXPECT_EQ(refusal(c.folder, c.start_scene, true), alone);
    }
}

TEST(CheckedContent, TheCApiUsesItOnlyForTheFolderTheOptionsName) {
    testing::TempDir dir;
    testing::write_file(dir.path() / "broken" / "scenes" / "Start.json", "{");
    const auto checked = std::make_shared<const CheckedContent>(LBAR_CONTENT_DIR);
    const std::string data = (dir.path() / "phone").string();
    const std::string broken = (dir.path() / "broken").string();
    lbar_options options;
    lbar_options_init(&options);
    options.data_dir = data.c_str();
    options.content_dir = broken.c_str();
    EXPECT_EQ(api::create(&options, checked), nullptr);
    EXPECT_NE(std::string(lbar_last_error()).find("Start.json:1:"), std::string::npos) << lbar_last_error();

    options.content_dir = LBAR_CONTENT_DIR;
    lbar_module* module = api::create(&options, checked);
    ASSERT_NE(module, nullptr) << lbar_last_error();
    EXPECT_EQ(lbar_step(module, 2), LBAR_OK);
    EXPECT_STREQ(lbar_active_scene(module), "Start");
    lbar_destroy(module);
}

}  // namespace
}  // namespace lbar::sim
