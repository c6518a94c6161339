// Sharing: the share sheet gets the caption and the photo file, and the run records
// each share as a `share` event.
#include <gtest/gtest.h>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

TEST(ShareScenario, ThePhotoPointsShareButtonHandsTheCaptionAndThePhotoFileToTheShareSheet) {
    Workspace ws;
    const auto data = ws.path() / "data";
    const auto r = run_lbar({"run", scenario("share_photo_point.json").string(), "--out", (ws.path() / "out").string(),
                             "--data", data.string(), "--quiet"},
                            ws.path() / "out");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    const auto shares = r.of_type("share");
    ASSERT_EQ(shares.size(), 2u);
    const std::string file = (data / "release_best_image.png").string();
    for (const auto& s : shares) {
        EXPECT_EQ(s["title"], "AR photo at Champ de Mars");
        EXPECT_EQ(s["text"], "Captured using the Champ de Mars app. ");
        EXPECT_EQ(s["file"], file);
    }
    // Recorded in the frame of the click, after the photo was written.
    EXPECT_NEAR(shares[0]["time"].get<double>(), 1.5, 0.02);
    EXPECT_TRUE(r.logged("info", "Share: \"AR photo at Champ de Mars\" \"Captured using the Champ de Mars app. \" with " + file));
}

}  // namespace
}  // namespace lbar::scenario_test
