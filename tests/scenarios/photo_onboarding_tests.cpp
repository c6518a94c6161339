// End-to-end: the photo card's zoom, the onboarding's way on into the experience and a
// phone with a single camera, run by the real lbar binary.
#include <gtest/gtest.h>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

RunResult run_photo_onb(const Workspace& ws, const std::string& name, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"run", scenario(name).string(), "--out", (ws.path() / "out").string(), "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_lbar(args, ws.path() / "out");
}

float scale_x(const Json& probe) { return probe["value"]["scale"][0].get<float>(); }

TEST(PhotoOnboarding, TheCardComesBackToItsSizeAfterAZoomInAndOut) {
    Workspace ws;
    const auto r = run_photo_onb(ws, "photo_onb_zoom.json");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.of_type("error").empty());
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    const auto card = r.probes("Canvas/Photo");
    ASSERT_EQ(card.size(), 4u);
    EXPECT_FLOAT_EQ(scale_x(card[0]), 1) << "the bounce-in has ended";
    EXPECT_GT(scale_x(card[1]), 1.2f) << "enlarged by the first tap";
    // The glide home covers all but a little of the way in its 2.6 s.
    EXPECT_NEAR(scale_x(card[2]), 1, 0.03f) << "shrunk back by the second tap";
    const Json polaroid = r.probes("Canvas/Photo:PolaroidScript").at(0)["value"];
    EXPECT_EQ(polaroid["startScale"], Json::parse("[1.0, 1.0, 1.0]"));
    EXPECT_EQ(polaroid["zoomed"], false);
    EXPECT_FLOAT_EQ(scale_x(card[3]), 1) << "the next photo's card bounces in to the same size";
}

}  // namespace
}  // namespace lbar::scenario_test
