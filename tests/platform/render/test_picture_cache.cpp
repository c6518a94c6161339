// Large opaque pictures drawn again from the cache must give what drawing them afresh
// gives, and only when nothing about them changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "platform/camera_device.h"
#include "platform/render/font.h"
#include "platform/render/row_bands.h"
#include "platform/render/software_painter.h"

namespace lbar {
namespace {

// Fills a texture with repeatable pseudo-random bytes: the same seed gives the same picture. The
// top byte of each state is used because the low bits of such a generator repeat quickly.
Texture noise(int w, int h, TextureFormat format, std::uint32_t seed) {
    Texture t(w, h, format);
    for (std::uint8_t& b : t.pixels()) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    // Every fourth byte is alpha in RGBA32. Setting it to 255 makes the picture opaque, which the
    // cache requires; RGB24 has no alpha to set.
    if (format == TextureFormat::RGBA32)
        for (std::size_t i = 3; i < t.pixels().size(); i += 4) t.pixels()[i] = 255;
    return t;
}

class PictureCacheTest : public ::testing::Test {
protected:
    using Draw = std::function<void(Painter&)>;
    // What the draw gives on a fresh screen without a cache.
    Texture fresh(const Draw& draw) {
        Texture out = background;
        SoftwarePainter painter(out, fonts, &bands);
        draw(painter);
        return out;
    }
    // The draw onto the kept screen through the cache; the screen is spoilt first, so
    // that only what the draw writes is left of the last frame.
    const Texture& cached(const Draw& draw) {
        screen = background;
        // The painter lives for one draw only, while the cache belongs to the fixture, so pictures
        // carry over from one call to the next.
        SoftwarePainter painter(screen, fonts, &bands, &cache);
        draw(painter);
        return screen;
    }
    // Draws once without and once with the cache and compares every byte. Both screens start from
    // the same noise, so a pixel that only one path writes shows up as a difference. It makes one
    // cached draw per call, which is what the redraws() counts in the tests rely on.
    void expect_same(const Draw& draw) {
        const Texture want = fresh(draw);
        const Texture& got = cached(draw);
        EXPECT_TRUE(std::equal(want.pixels().begin(), want.pixels().end(), got.pixels().begin()));
    }

    FontRenderer fonts;
    RowBands bands;
    PictureCache cache;
    Texture background = noise(540, 1170, TextureFormat::RGBA32, 1);
    Texture screen;
};

TEST_F(PictureCacheTest, TheSamePictureAtTheSamePlaceIsCopiedTheSame) {
    const Texture picture = camera_test_pattern(640, 360);
    // The rect is 1170 * 16 / 9 = 2080 wide and starts at -300, so it covers the whole 540 wide
    // screen and runs off both sides.
    const Draw draw = [&](Painter& p) { p.draw_texture({-300, 0, 1170 * 16 / 9.0f, 1170}, picture, {0, 0, 1, 1}, {1, 1, 1, 1}); };
    expect_same(draw);
    // The first draw finds nothing kept, so redraws() counts only draws answered from the cache.
    EXPECT_EQ(cache.redraws(), 0);
    expect_same(draw);
    expect_same(draw);
    EXPECT_EQ(cache.redraws(), 2);
}

TEST_F(PictureCacheTest, ATurnedCameraPictureIsCopiedTheSame) {
    const Texture picture = camera_test_pattern(1280, 720);
    // The negative uv height reads the picture upside down, so the cached copy must reproduce both
    // the flip and the turn.
    const Draw draw = [&](Painter& p) { p.draw_turned_texture({-400, 100, 1400, 800}, picture, {0, 1, 1, -1}, {1, 1, 1, 1}, 1); };
    expect_same(draw);
    expect_same(draw);
    EXPECT_EQ(cache.redraws(), 1);
    // The same pixels turned the other way are drawn afresh.
    const Draw other = [&](Painter& p) { p.draw_turned_texture({-400, 100, 1400, 800}, picture, {0, 1, 1, -1}, {1, 1, 1, 1}, 3); };
    expect_same(other);
    EXPECT_EQ(cache.redraws(), 1);
    expect_same(draw);
    // The draw with the other turn did not push out the first picture, so returning to it is a
    // hit.
    EXPECT_EQ(cache.redraws(), 2) << "both kept";
}

TEST_F(PictureCacheTest, APictureWhosePixelsChangedIsDrawnAfresh) {
    // The same texture object, edited between frames: its address tells nothing.
    Texture picture = noise(320, 240, TextureFormat::RGB24, 5);
    const Draw draw = [&](Painter& p) { p.draw_texture({0, 0, 540, 1170}, picture, {0, 0, 1, 1}, {1, 1, 1, 1}); };
    expect_same(draw);
    // One changed pixel out of 320 * 240 must be enough to miss the cache, although object, size
    // and place are the same.
    picture.set_pixel(160, 120, {1, 2, 3, 255});
    expect_same(draw);
    EXPECT_EQ(cache.redraws(), 0);
    expect_same(draw);
    // The edited picture was kept by the draw that missed, so repeating it now hits.
    EXPECT_EQ(cache.redraws(), 1);
}

TEST_F(PictureCacheTest, OnlyBigOpaqueUntintedDrawsAtTheSamePlaceAreKept) {
    const Texture picture = noise(320, 240, TextureFormat::RGBA32, 7);
    Texture holes = picture;
    // Byte 3 is the alpha of the first pixel; a single see-through pixel keeps the whole picture
    // out of the cache.
    holes.pixels()[3] = 10;
    struct Case {
        const char* name;
        Draw first, second;
    };
    // The first three cases change something between the two draws: the place, the uv rect or the
    // clip. The last three repeat the same draw, which must never be kept because of its tint, its
    // transparency or its small size.
    const Case cases[] = {
        {"moved", [&](Painter& p) { p.draw_texture({0, 0, 540, 1170}, picture, {0, 0, 1, 1}, {1, 1, 1, 1}); },
         [&](Painter& p) { p.draw_texture({1, 0, 540, 1170}, picture, {0, 0, 1, 1}, {1, 1, 1, 1}); }},
        {"another part", [&](Painter& p) { p.draw_texture({0, 0, 540, 1170}, picture, {0, 0, 1, 1}, {1, 1, 1, 1}); },
         [&](Painter& p) { p.draw_texture({0, 0, 540, 1170}, picture, {0, 0, 0.5f, 1}, {1, 1, 1, 1}); }},
        {"clipped", [&](Painter& p) { p.draw_texture({0, 0, 540, 1170}, picture, {0, 0, 1, 1}, {1, 1, 1, 1}); },
         [&](Painter& p) {
             // The clip needs no pop, since each draw gets a painter of its own.
             p.push_clip({0, 0, 500, 1170});
             p.draw_texture({0, 0, 540, 1170}, picture, {0, 0, 1, 1}, {1, 1, 1, 1});
         }},
        {"tinted", [&](Painter& p) { p.draw_texture({0, 0, 540, 1170}, picture, {0, 0, 1, 1}, {1, 0.5f, 1, 1}); },
         [&](Painter& p) { p.draw_texture({0, 0, 540, 1170}, picture, {0, 0, 1, 1}, {1, 0.5f, 1, 1}); }},
        {"see-through", [&](Painter& p) { p.draw_texture({0, 0, 540, 1170}, holes, {0, 0, 1, 1}, {1, 1, 1, 1}); },
         [&](Painter& p) { p.draw_texture({0, 0, 540, 1170}, holes, {0, 0, 1, 1}, {1, 1, 1, 1}); }},
        {"small", [&](Painter& p) { p.draw_texture({0, 0, 100, 100}, picture, {0, 0, 1, 1}, {1, 1, 1, 1}); },
         [&](Painter& p) { p.draw_texture({0, 0, 100, 100}, picture, {0, 0, 1, 1}, {1, 1, 1, 1}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new cache drops the kept pictures and sets the count back to zero. Without it, the
        // first draw of "another part" would hit the identical picture kept by "moved".
        cache = PictureCache();
        expect_same(c.first);
        expect_same(c.second);
        // Zero shows that the second draw was painted afresh, while expect_same has already
        // checked that its pixels are right.
        EXPECT_EQ(cache.redraws(), 0);
    }
}

}  // namespace
}  // namespace lbar
