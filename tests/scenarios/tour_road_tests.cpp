// End-to-end: the tour entered the way a host app enters it, without the continue
// screen that sets the start coordinate, in demo mode and live.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/png.h"
#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

constexpr double kRadToDeg = 180 / 3.141592653589793;



double at(const Json& v, int i) { return v[i].get<double>(); }

// The camera's pitch in degrees up, from its probed Euler x in [0, 360).
double pitch_up(const Json& camera) {
    const double x = at(camera["rotation"], 0);
    return x > 180 ? 360 - x : -x;
}

double horizontal(const Json& from, const Json& to) {
    return std::hypot(at(to["position"], 0) - at(from["position"], 0), at(to["position"], 2) - at(from["position"], 2));
}

// The screen's middle shows the object, not the sky: the sky is clearly blue, the
// built-in models grey.
void expect_object_in_the_middle(const std::filesystem::path& frame) {
    std::string why;
    const auto png = load_png_file(frame, &why);
    ASSERT_TRUE(png) << frame << ": " << why;
    const Color32 c = png->get_pixel(png->width() / 2, png->height() / 2);
    EXPECT_LT(std::abs(int(c.b) - int(c.r)), 24) << frame << " rgb " << int(c.r) << " " << int(c.g) << " " << int(c.b);
}

TEST(TourRoad, InDemoModeStartARTourOpensTheFirstSceneAroundThePhoneAndGoesOn) {
    Workspace ws;
    const auto frames = ws.path() / "frames";
    const auto r = run_in(ws, scenario("tour_road_demo.json"), {"--frames", frames.string(), "--every", "30"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto names = r.scene_names();
    EXPECT_EQ(names, (std::vector<std::string>{"Start", "IntroLBARScene", "InitLBARScene", "P03Panorama"}))
        << "the tour does not stop";
    EXPECT_EQ(r.report["scene"], "P03Panorama");

    // The launcher moved the demo start to the chart's viewing point, and the tracker
    // made the phone's first fix the start coordinate.
    const Json globals = r.probes("@globals").at(0)["value"];
    EXPECT_EQ(globals["demoStartLat"], 48.857319);
    EXPECT_EQ(globals["demoStartLon"], 2.295663);
    EXPECT_EQ(globals["startCoordinateSet"], true);
    EXPECT_EQ(globals["startCoordinateRaw"], Json::parse("[40.416775, -3.70379]"));
    EXPECT_TRUE(r.logged("info", "no start coordinate was set; it is the device position 40.416775, -3.70379"));

    // The chart stands a few units from the phone, far from its real site.
    const Json chart = r.probes("ComparisonChart1").at(0)["value"];
    const Json camera = r.probes("ARCamera").at(0)["value"];
    EXPECT_LT(horizontal(camera, chart), 15.0);

    // Aimed at the chart, the phone looks up at the middle of its post and board, not
    // down at its pivot 7 units underground.
    const Json post = r.probes("ComparisonChart1/Model/Post").at(0)["value"];
    const Json board = r.probes("ComparisonChart1/Model/Board").at(0)["value"];
    const double root_y = at(chart["position"], 1), scale = at(chart["scale"], 1);
    auto bottom = [](const Json& o) { return at(o["localPosition"], 1) - at(o["scale"], 1) / 2; };
    auto top = [](const Json& o) { return at(o["localPosition"], 1) + at(o["scale"], 1) / 2; };
    const double middle = root_y + scale * (std::min(bottom(post), bottom(board)) + std::max(top(post), top(board))) / 2;
    EXPECT_NEAR(pitch_up(camera), std::atan2(middle - 1, horizontal(camera, chart)) * kRadToDeg, 0.05);
    EXPECT_GT(pitch_up(camera), 0);
    expect_object_in_the_middle(frames / "frame-210.png");
}

TEST(TourRoad, LiveWithoutTheContinueScreenTheFirstFixIsTheOriginAndAimSeesTheGeyser) {
    Workspace ws;
    const auto frames = ws.path() / "frames";
    const auto r = run_in(ws, scenario("tour_road_live.json"), {"--frames", frames.string(), "--every", "30"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.scene_names().back(), "P16TaruvaleGeyser");
    EXPECT_EQ(r.report["scene"], "P16TaruvaleGeyser");

    const Json globals = r.probes("@globals").at(0)["value"];
    EXPECT_EQ(globals["runInDemoMode"], false);
    EXPECT_EQ(globals["startCoordinateRaw"], Json::parse("[48.85589, 2.29711]"));
    EXPECT_EQ(globals["startCoordinate"], Json::parse("[255713, 6250444]"));

    // Small local coordinates: the phone at the viewing point next to the origin, the
    // geyser about 20 units south.
    const auto cameras = r.probes("ARCamera");
    ASSERT_EQ(cameras.size(), 3u);
    const Json geyser = r.probes("TaruvaleGeyser1").at(0)["value"];
    for (int i : {0, 2}) EXPECT_LT(std::abs(at(geyser["position"], i)), 25.0);
    EXPECT_LT(std::abs(at(cameras[0]["value"]["position"], 0)), 1.0);
    EXPECT_LT(std::abs(at(cameras[0]["value"]["position"], 2)), 1.0);
    // After a walk of about 2.7 m the camera stands where the fix is, to a fraction of
    // a unit (absolute Web Mercator floats would step by half a unit).
    const double r_half = 20037508.34;
    const double x = 2.29713 * r_half / 180 - 255713;
    const double z = std::log(std::tan((48.85591 + 90) * 3.141592653589793 / 360)) * kRadToDeg * r_half / 180 - 6250444;
    const Json walked = cameras[2]["value"]["position"];
    EXPECT_NEAR(at(walked, 0), x, 0.001);
    EXPECT_NEAR(at(walked, 2), z, 0.001);

    // Aimed at the geyser: up at its column and plume, not down at its pivot 10 under.
    const Json aimed = cameras[1]["value"];
    EXPECT_GT(pitch_up(aimed), 15);
    double yaw = std::atan2(at(geyser["position"], 0) - at(aimed["position"], 0),
                            at(geyser["position"], 2) - at(aimed["position"], 2)) * kRadToDeg;
    if (yaw < 0) yaw += 360;
    EXPECT_NEAR(at(aimed["rotation"], 1), yaw, 0.01);
    expect_object_in_the_middle(frames / "frame-210.png");
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

TEST(TourRoad, ReplayAfterStartAnySceneLaunchesWhatLBARSceneHolds) {
    Workspace ws;
    const auto r = run_in(ws, scenario("tour_road_replay_any_scene.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"Start", "P16TaruvaleGeyser", "StopLBARScene",
                                                        "InitLBARScene", "P13Stomatalites"}));
    EXPECT_EQ(r.report["settings"]["LBARScene"]["value"], "P13Stomatalites") << "StartAnyScene recorded nothing";
}

}  // namespace
}  // namespace lbar::scenario_test
