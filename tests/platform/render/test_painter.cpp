/*
 * Checks the software painter by drawing on small white textures and reading the pixels back.
 * Paint colours are floats from 0 to 1, while the texture holds bytes, so half-transparent results
 * are compared with a tolerance of one and opaque ones exactly. Clips and the texture filter are
 * painter state that lasts from call to call, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/font.h"
#include "platform/render/software_painter.h"

namespace lbar {
namespace {

constexpr Color32 kWhite{255, 255, 255, 255};

// One step of tolerance per channel accepts a blend of 127.5 rounded either way.
bool near(Color32 a, Color32 b, int tol = 1) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

class Painting : public ::testing::Test {
protected:
    void SetUp() override { screen.fill(kWhite); }
    int changed() const {
        int n = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) n += screen.get_pixel(x, y) != kWhite;
        return n;
    }

    FontRenderer fonts;
    Texture screen{40, 30};
    // Declared last because members are built in order and the painter is constructed from the
    // screen and the fonts.
    SoftwarePainter painter{screen, fonts};
};

TEST(Painter, FillRectBlendsOverEitherFormat) {
    FontRenderer fonts;
    for (TextureFormat format : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
        SCOPED_TRACE(format == TextureFormat::RGB24 ? "RGB24" : "RGBA32");
        Texture screen(10, 10, format);
        screen.fill(kWhite);
        SoftwarePainter painter(screen, fonts);
        painter.fill_rect({2, 2, 4, 4}, {1, 0, 0, 0.5f});
        // Half red over white keeps red at 255 and takes green and blue to 0.5 * 255 = 127.5.
        EXPECT_TRUE(near(screen.get_pixel(3, 3), {255, 128, 128, 255}));
        EXPECT_EQ(screen.get_pixel(0, 0), kWhite);
        EXPECT_EQ(screen.get_pixel(6, 3), kWhite);  // right edge out
        painter.fill_rect({0, 0, 1, 1}, {0, 0, 1, 1});
        EXPECT_EQ(screen.get_pixel(0, 0), (Color32{0, 0, 255, 255}));
    }
}

TEST_F(Painting, PixelCentresDecideCoverageSoNeighboursNeverOverlap) {
    // The rect spans x from 0.4 to 1.6, so pixel 2, with its centre at 2.5, stays white.
    painter.fill_rect({0.4f, 0, 1.2f, 1}, {0, 0, 0, 1});  // centres 0.5 and 1.5 inside
    EXPECT_EQ(screen.get_pixel(0, 0), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(screen.get_pixel(1, 0), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(screen.get_pixel(2, 0), kWhite);
    // Two half-transparent rects meeting at x = 4.7 cover each pixel once.
    painter.fill_rect({0, 10, 4.7f, 2}, {0, 0, 0, 0.5f});
    painter.fill_rect({4.7f, 10, 5.3f, 2}, {0, 0, 0, 0.5f});
    // Pixel 4 (centre 4.5) belongs to the first rect and pixel 5 (centre 5.5) to the second. A
    // pixel covered twice would drop to about 64, and one missed would stay at 255.
    for (int x = 0; x < 10; ++x) EXPECT_TRUE(near(screen.get_pixel(x, 10), {128, 128, 128, 255})) << x;
    EXPECT_EQ(screen.get_pixel(10, 10), kWhite);
}

TEST_F(Painting, ClipsNestAndPop) {
    const Rect all{0, 0, 40, 30};
    painter.push_clip({10, 10, 20, 10});
    painter.fill_rect(all, {0, 0, 0, 1});
    EXPECT_EQ(changed(), 20 * 10);
    EXPECT_EQ(screen.get_pixel(9, 15), kWhite);
    EXPECT_EQ(screen.get_pixel(10, 15), (Color32{0, 0, 0, 255}));

    screen.fill(kWhite);
    painter.push_clip({25, 0, 40, 30});  // intersects with the first
    // The new clip spans x 25 to 65 and the first x 10 to 30, leaving 25 to 30; in y the first
    // clip's 10 to 20 remains.
    EXPECT_EQ(painter.clip(), (RectInt{25, 10, 5, 10}));
    painter.fill_rect(all, {0, 0, 0, 1});
    EXPECT_EQ(changed(), 5 * 10);
    painter.pop_clip();
    EXPECT_EQ(painter.clip(), (RectInt{10, 10, 20, 10}));
    painter.pop_clip();
    painter.pop_clip();  // one too many: ignored
    EXPECT_EQ(painter.clip(), (RectInt{0, 0, 40, 30}));
    painter.fill_rect(all, {0, 0, 0, 1});
    EXPECT_EQ(changed(), 40 * 30);
}

TEST_F(Painting, DrawTextureScalesSelectsTintsAndBlends) {
    Texture tex(2, 2);
    tex.set_pixel(0, 0, {255, 0, 0, 255});
    tex.set_pixel(1, 0, {0, 255, 0, 255});
    tex.set_pixel(0, 1, {0, 0, 255, 255});
    tex.set_pixel(1, 1, {0, 0, 0, 0});  // transparent
    painter.set_filter(TextureFilter::Nearest);
    // Each texel covers 10 by 10 pixels, so coordinate 2 falls in the first texel and 17 in the
    // second.
    painter.draw_texture({0, 0, 20, 20}, tex, {0, 0, 1, 1}, {1, 1, 1, 1});
    EXPECT_EQ(screen.get_pixel(2, 2), tex.get_pixel(0, 0));
    EXPECT_EQ(screen.get_pixel(17, 2), tex.get_pixel(1, 0));
    EXPECT_EQ(screen.get_pixel(2, 17), tex.get_pixel(0, 1));
    EXPECT_EQ(screen.get_pixel(17, 17), kWhite);
    EXPECT_EQ(screen.get_pixel(20, 2), kWhite);

    // A uv rect picks one texel; the tint multiplies and its alpha blends.
    painter.draw_texture({20, 0, 10, 10}, tex, {0.5f, 0, 0.5f, 0.5f}, {1, 1, 1, 0.5f});
    // The uv rect selects the green texel (1, 0). At half alpha over white, red and blue become
    // 127.5, and both corners agree because no neighbouring texel bleeds in.
    EXPECT_TRUE(near(screen.get_pixel(21, 1), {128, 255, 128, 255}));
    EXPECT_TRUE(near(screen.get_pixel(29, 9), {128, 255, 128, 255}));
    painter.draw_texture({30, 0, 10, 10}, tex, {0, 0, 0.5f, 0.5f}, {0.5f, 1, 1, 1});
    EXPECT_TRUE(near(screen.get_pixel(35, 5), {128, 0, 0, 255}));

    // Bilinear blends between texels across the middle.
    screen.fill(kWhite);
    painter.set_filter(TextureFilter::Bilinear);
    painter.draw_texture({0, 0, 20, 20}, tex, {0, 0, 1, 1}, {1, 1, 1, 1});
    // The centre 10.5 lies at 1.05 in texel units, between the texel centres 0.5 and 1.5, so red
    // and green mix about 45 to 55.
    const Color32 mid = screen.get_pixel(10, 2);
    EXPECT_GT(mid.r, 60);
    EXPECT_GT(mid.g, 60);
    // The corner pixel lies outside the first texel's centre, so the edge colour must be held
    // there, not mixed with the opposite side.
    EXPECT_EQ(screen.get_pixel(0, 0), tex.get_pixel(0, 0));
}

TEST_F(Painting, TextStaysInsideTheClip) {
    TextStyle style;
    style.font_size = 14;
    painter.push_clip({0, 0, 12, 30});
    painter.draw_text({2, 2, 36, 26}, "Hello", style);
    int inside = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (screen.get_pixel(x, y) == kWhite) continue;
            EXPECT_LT(x, 12) << x << "," << y;
            ++inside;
        }
    }
    // Without this the test would also pass if no text were drawn.
    EXPECT_GT(inside, 10);
}

}  // namespace
}  // namespace lbar
