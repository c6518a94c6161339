// End-to-end: the release experience after the quest, and the quest ended by showing
// its hidden finish trigger.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png.h"
#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

namespace fs = std::filesystem;

// The output folder is named after the scenario, so different scenarios in one workspace keep
// separate output, while the data folder is the caller's and carries saved progress from run to
// run. The extra arguments go after the standard ones.
RunResult play(const Workspace& ws, const std::string& name, const fs::path& data,
               const std::vector<std::string>& extra = {}) {
    const fs::path out = ws.path() / ("out-" + name);
    std::vector<std::string> args{"run", scenario(name).string(), "--out", out.string(), "--data", data.string(),
                                  "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_lbar(args, out);
}

// An ASSERT in a helper returns only from the helper: after a bad exit code the calling test still
// goes on to its own checks.
void expect_clean(const RunResult& r) {
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

// Takes the first probe of the target and ignores later ones. A missing probe throws, which fails
// the test with the target's name instead of reading past an empty list.
Json probe(const RunResult& r, const std::string& target) {
    const auto all = r.probes(target);
    if (all.empty()) throw std::runtime_error("no probe of " + target);
    return all[0]["value"];
}

// The names of the characters shown under "Animals" in a probe of the scene.
std::vector<std::string> shown_animals(const Json& scene) {
    // Looks for "Animals" among the top-level objects only and reads each child's own active flag.
    // The names keep the order of the scene, so the lists the tests compare with must be in that
    // order too.
    std::vector<std::string> out;
    for (const Json& top : scene["objects"])
        if (top["name"] == "Animals")
            for (const Json& c : top["children"])
                if (c["active"] == true) out.push_back(c["name"]);
    return out;
}

TEST(Release, AfterTheQuestTheReleaseExperienceShowsTheGhostsOfTheVisitedMarkers) {
    Workspace ws;
    const fs::path data = ws.path() / "data";
    // Must run before the release scenario: it leaves the progress in the data folder that the
    // second run reads.
    const auto quest = play(ws, "quest_first_marker.json", data);
    expect_clean(quest);

    const auto r = play(ws, "release_after_quest.json", data);
    expect_clean(r);
    EXPECT_EQ(r.scene_names(),
              (std::vector<std::string>{"Start", "IntroLBARScene", "InitLBARScene", "ReleaseTheAnimals"}));
    const Json scene = probe(r, "@scene");
    EXPECT_EQ(scene["name"], "ReleaseTheAnimals");
    EXPECT_EQ(shown_animals(scene), (std::vector<std::string>{"ghost01"}))
        << "the quest of three markers visited only ghost01";

    const Json release = probe(r, "#ReleaseAnimals:ReleaseAnimals");
    EXPECT_EQ(release["markerData"].size(), 14u) << "the site's own quest of fourteen ghosts";
    EXPECT_EQ(release["markerData"]["ghost01"]["isVisited"], true);
    EXPECT_EQ(release["markerData"]["ghost03"]["isVisited"], false);
    EXPECT_EQ(release["ghost00"], "ghost00");
    EXPECT_EQ(release["ghost13"], "ghost13");
    EXPECT_TRUE(r.logged("info", "ghost01 is found: True"));
    EXPECT_TRUE(r.logged("info", "ghost03 is found: False"));
    EXPECT_TRUE(r.logged("info", "ghost 1 is found: True"));
    // Compares the stored entry with the one in the first run's final report, so any rewrite by
    // the release, even of a single marker, would show up here.
    EXPECT_EQ(probe(r, "@settings")["GameMarkersState"], quest.report["settings"]["GameMarkersState"])
        << "the release only reads the progress";
}

TEST(Release, StoredProgressWithTwoVisitedGhostsShowsExactlyThoseTwoInTheFrame) {
    Workspace ws;
    const fs::path frames = ws.path() / "frames";
    // A frame is written every 120 frames, which is why frame-120.png can be loaded below.
    const auto r = play(ws, "release_seeded_progress.json", ws.path() / "data", {"--frames", frames.string(), "--every", "120"});
    expect_clean(r);
    EXPECT_EQ(shown_animals(probe(r, "@scene")), (std::vector<std::string>{"ghost03", "ghost11"}));
    EXPECT_EQ(probe(r, "Animals/ghost03")["activeInHierarchy"], true);
    EXPECT_TRUE(r.logged("info", "ghost05 is found: False"));

    // The middle of each character on the screen as the built-in scene stands them
    // (pixels from the top left): three rows before the camera. The characters are
    // drawn in strong colours; the sky and the ground behind them are pale or grey.
    const struct {
        const char* id;
        int x, y;
    } middles[] = {{"ghost00", 135, 1423}, {"ghost01", 337, 1423}, {"ghost02", 540, 1423}, {"ghost03", 743, 1423},
                   {"ghost04", 945, 1423}, {"ghost05", 151, 1089}, {"ghost06", 345, 1089}, {"ghost07", 540, 1089},
                   {"ghost08", 735, 1089}, {"ghost09", 929, 1089}, {"ghost10", 259, 780},  {"ghost11", 446, 780},
                   {"ghost12", 634, 780},  {"ghost13", 821, 780}};
    std::string why;
    const auto frame = load_png_file(frames / "frame-120.png", &why);
    ASSERT_TRUE(frame) << why;
    for (const auto& m : middles) {
        SCOPED_TRACE(m.id);
        // The table counts y from the top while get_pixel counts from the bottom, hence the flip:
        // in a frame 1920 high, y 1423 is read at row 496.
        const Color32 c = frame->get_pixel(m.x, frame->height() - 1 - m.y);
        const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        // A pixel counts as drawn when its channels spread over more than 45% of the brightest
        // one. For (200, 120, 80) that is 12000 against 9000, so drawn; for (200, 200, 180) it is
        // 2000 against 9000, so background. Black is never drawn.
        const bool drawn = hi > 0 && (hi - lo) * 100 > 45 * hi;
        // Checked both ways: the two visited ghosts must be there, and the other twelve places
        // must show background.
        EXPECT_EQ(drawn, std::string(m.id) == "ghost03" || std::string(m.id) == "ghost11")
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST(Release, FinishOnTheHiddenToolbarShowsTheFinishTriggerWhichEndsTheQuestAndOpensTheReview) {
    Workspace ws;
    const fs::path data = ws.path() / "data";
    // The data folder is new to this run, so no progress from an earlier quest can reach the
    // settings checked at the end.
    const auto r = play(ws, "release_finish_trigger.json", data);
    expect_clean(r);
    EXPECT_EQ(probe(r, "FinishQuestTrigger")["active"], false) << "created hidden";
    EXPECT_EQ(r.scene_names(),
              (std::vector<std::string>{"Start", "IntroLBARScene", "InitLBARScene", "ARGame", "EndGame"}));
    EXPECT_TRUE(r.logged("info", "completed!"));
    EXPECT_FALSE(probe(r, "@settings").contains("GameMarkersState")) << "finishing saves nothing of its own";
}

}  // namespace
}  // namespace lbar::scenario_test
