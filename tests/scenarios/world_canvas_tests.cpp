// End-to-end: world-space canvases as a run's frame dump shows them, and taps and
// clicks that do not reach them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/png.h"
#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

constexpr int kWidth = 540, kHeight = 960;

// The screen pixel row and column of a world point for the scene's camera: at the
// origin, looking along +Z, 60 degrees high.
struct Pixel {
    int x, y;
};
Pixel project(float x, float y, float z) {
    const float ty = std::tan(30.0f * 3.14159265f / 180.0f);
    const float tx = ty * static_cast<float>(kWidth) / static_cast<float>(kHeight);
    return {static_cast<int>((0.5f + 0.5f * x / (z * tx)) * kWidth), static_cast<int>((0.5f + 0.5f * y / (z * ty)) * kHeight)};
}

bool is_white(Color32 c) { return c.r > 200 && c.g > 200 && c.b > 200; }

int white_in_rows(const Texture& t, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < t.width(); ++x) n += is_white(t.get_pixel(x, y)) ? 1 : 0;
    return n;
}

TEST(WorldCanvas, AMarkersTitleAndDistanceShowInTheFrameAndTapsPassItsCanvasesBy) {
    Workspace ws;
    const auto content = std::string(LBAR_SCENARIO_DIR) + "/content/world_canvas";
    const auto frames = ws.path() / "frames";
    const auto r = run_in(ws, scenario("world_canvas_sign.json"),
                          {"--content", content, "--frames", frames.string(), "--every", "10"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.log_texts("error").empty()) << ::testing::PrintToString(r.log_texts("error"));

    // The tap on the sign's picture and the click on its toggle do not reach it.
    ASSERT_EQ(r.error_texts().size(), 1u) << ::testing::PrintToString(r.error_texts());
    EXPECT_NE(r.error_texts()[0].find("click \"#Toggle\": it is hidden"), std::string::npos);
    EXPECT_EQ(r.probes("Sign").at(0)["value"]["isOn"], true) << "the tap went past the canvas";

    std::string why;
    const auto frame = load_png_file(frames / "frame-20.png", &why);
    ASSERT_TRUE(frame) << why;
    ASSERT_EQ(frame->width(), kWidth);

    const Pixel sign = project(-4, -8, 30);
    EXPECT_EQ(frame->get_pixel(sign.x, sign.y), (Color32{204, 51, 51, 255})) << "the sign's image, where it stands";

    // The marker (a plain white picture, 6 x 8 at [0, 2, 30]) has its title's canvas
    // 5 above its centre and its distance's 4.8 below, 1.6 and 1.4 high.
    const Pixel title = project(0, 7, 30);
    const Pixel distance = project(0, -2.8f, 30);
    const Pixel sprite_top = project(0, 6, 30);
    const Pixel sprite_bottom = project(0, -2, 30);
    const int half_title = (project(0, 0.8f, 30).y - project(0, 0, 30).y);
    EXPECT_GT(white_in_rows(*frame, sprite_top.y + 8, title.y + half_title), 150) << "the title's letters";
    EXPECT_GT(white_in_rows(*frame, distance.y - half_title, sprite_bottom.y - 8), 80) << "the distance's letters";
    EXPECT_EQ(white_in_rows(*frame, title.y + half_title + 4, kHeight - 1), 0) << "nothing above the title";
    EXPECT_EQ(white_in_rows(*frame, sign.y + 30, distance.y - half_title - 4), 0) << "nothing between";
}

}  // namespace
}  // namespace lbar::scenario_test
