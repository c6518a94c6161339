// End-to-end: the photo card's zoom, the onboarding's way on into the experience and a
// phone with a single camera, run by the real lbar binary.
#include <gtest/gtest.h>

#include "platform/png.h"
#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {



float scale_x(const Json& probe) { return probe["value"]["scale"][0].get<float>(); }

TEST(PhotoOnboarding, TheCardComesBackToItsSizeAfterAZoomInAndOut) {
    Workspace ws;
    const auto r = run_in(ws, scenario("photo_onb_zoom.json"));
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

TEST(PhotoOnboarding, AfterTheOnboardingPlayLeadsIntoTheExperience) {
    Workspace ws;
    const auto r = run_in(ws, scenario("photo_onb_onboarding.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.of_type("error").empty()) << r.of_type("error").at(0).dump();
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    // The slides end on "LBARIntro"; its Play goes on the way the intro's does.
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"StartContinue", "Onboarding", "LBARIntro", "InitLBARScene",
                                                        "ARGame"}));
    const Json play = r.probes("Canvas/Play").at(0)["value"];
    EXPECT_EQ(play["activeInHierarchy"], true);
    EXPECT_EQ(play["interactable"], true);
    EXPECT_EQ(r.report["settings"]["onboardingfinished"]["value"], 1);
    EXPECT_EQ(r.report["settings"]["LBARScene"]["value"], "ARGame");
}

TEST(PhotoOnboarding, SwitchOnAOneCameraPhoneKeepsThePicture) {
    Workspace ws;
    const auto data = ws.path() / "data";
    const auto r = run_in(ws, scenario("photo_onb_one_camera.json"), {"--data", data.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.of_type("error").empty());
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    const auto feed = r.probes("FeedCanvas/CameraFeed:ARVideoFeedController");
    ASSERT_EQ(feed.size(), 2u);
    EXPECT_EQ(feed[0]["value"]["activeCameraTexture"]["width"], 1280);
    const Json after = feed[1]["value"];
    EXPECT_EQ(after["activeCameraDevice"]["name"], "Back Camera");
    EXPECT_EQ(after["activeCameraTexture"], feed[0]["value"]["activeCameraTexture"]) << "not restarted";
    // The photo taken right after the tap shows the camera's colour bars, not the
    // placeholder grey of a camera that is starting again.
    std::string why;
    const auto photo = load_png_file(data / "release_best_image.png", &why);
    ASSERT_TRUE(photo) << why;
    int cyan = 0;
    for (int y = 0; y < photo->height(); ++y)
        for (int x = 0; x < photo->width(); ++x) {
            const Color32 c = photo->get_pixel(x, y);
            cyan += c.r < 60 && c.g > 200 && c.b > 200;
        }
    EXPECT_GT(cyan, 10000);

    // With two cameras the same button shows the other one.
    const auto two = ws.write("two.json", R"({"start_scene": "A00VisitorCentreImageOverlay", "duration": 1.0,
        "events": [{"at": 0.5, "click": "Canvas/SwitchCameraButton"},
                   {"at": 0.6, "probe": "FeedCanvas/CameraFeed:ARVideoFeedController"}]})");
    const auto r2 = run_lbar({"run", two.string(), "--out", (ws.path() / "out2").string(), "--quiet"},
                             ws.path() / "out2");
    ASSERT_EQ(r2.exit_code, 0) << r2.err;
    EXPECT_TRUE(r2.of_type("error").empty());
    EXPECT_EQ(r2.probes("FeedCanvas/CameraFeed:ARVideoFeedController").at(0)["value"]["activeCameraDevice"]["name"],
              "Front Camera");
}

}  // namespace
}  // namespace lbar::scenario_test
