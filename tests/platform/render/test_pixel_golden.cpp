// Pixel-exact records of the 2D drawing paths: the camera picture behind the scene,
// the painter's pictures and fills, and the cameras' test pattern. Each case's pixels
// are hashed and checked against the hash the drawing gave when the case was written,
// so a faster way of drawing must give the very same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/camera_device.h"
#include "platform/render/background.h"
#include "platform/render/font.h"
#include "platform/render/software_painter.h"

namespace lbar {
namespace {

// FNV-1a over the size, the format and the bytes.
std::uint64_t pixel_hash(const Texture& t) {
    // The three integers go in before the pixels, each as four bytes with the lowest first, so the
    // result doesn't depend on the machine's byte order. Two pictures with the same bytes but a
    // different shape or channel count feed the hash different input, and a picture without pixels
    // still hashes its size.
    std::uint64_t h = 14695981039346656037ull;
    auto add = [&h](std::uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    for (int v : {t.width(), t.height(), t.channels()})
        for (int k = 0; k < 4; ++k) add(static_cast<std::uint8_t>(v >> (8 * k)));
    // Pixels enter in storage order, so changing the row order or the channel order changes the
    // hash even when the picture would look the same.
    for (std::uint8_t b : t.pixels()) add(b);
    return h;
}

// Sixteen digits with leading zeros, so a failed comparison prints a value of the same length as
// the constants in the tables. The cast matches %llx on platforms where the 64-bit type is
// unsigned long.
std::string hex(std::uint64_t h) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// Seeded noise, so every texel differs from its neighbours.
Texture noise(int w, int h, TextureFormat format, std::uint32_t seed, bool opaque = true) {
    // The recorded hashes depend on this exact byte sequence: changing the multiplier, the
    // increment, the shift or a seed changes the input of every case that uses noise.
    Texture t(w, h, format);
    std::uint32_t s = seed;
    for (std::uint8_t& b : t.pixels()) {
        // The state wraps at 32 bits. With seed 3 the first state is 3 * 1664525 + 1013904223 =
        // 1018897798, whose top byte is 60.
        s = s * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly; its
        // lowest bit merely alternates.
        b = static_cast<std::uint8_t>(s >> 24);
    }
    // Alpha is overwritten after the whole sequence has been drawn, so the colour bytes for a seed
    // are the same with and without opaque. RGB24 has no alpha and ignores the flag.
    if (format == TextureFormat::RGBA32 && opaque)
        for (std::size_t i = 3; i < t.pixels().size(); i += 4) t.pixels()[i] = 255;
    return t;
}

// One row of a table. The drawing is held as a function and runs inside check(), under the trace
// that names the case.
struct GoldenCase {
    const char* name;
    std::uint64_t hash;
    // The lambdas capture the test's textures by reference, which works because check() calls them
    // before the test body ends.
    std::function<Texture()> draw;
};

// Draws and compares the cases one after another. A mismatch is an EXPECT, so the remaining cases
// still run and one run lists every hash that changed.
void check(const std::vector<GoldenCase>& cases) {
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Texture t = c.draw();
        EXPECT_EQ(hex(pixel_hash(t)), hex(c.hash));
    }
}

// Draws one camera picture onto a fresh sw x sh target and returns its colour pixels as a texture
// of their own, since the target ends with this function.
Texture camera_picture(int sw, int sh, const Texture& picture, int degrees, bool mirror) {
    RenderTarget target(sw, sh);
    // The clear colour has four different channel values and is part of the hash, so a pixel the
    // drawing leaves alone shows up as a change.
    target.clear({1, 2, 3, 4});
    draw_camera_picture(target, picture, degrees, mirror);
    return target.color();
}

// Covers one-to-one, shrinking and enlarging draws, with quarter turns, mirroring, a negative
// angle and 45, which is no quarter turn. For the one-to-one case at 90 degrees the screen is 720
// x 1280, because a quarter turn swaps the picture's sides.
TEST(PixelGolden, CameraPictureBehindTheScene) {
    const Texture pattern = camera_test_pattern(1280, 720);
    // The false keeps the random alpha, so these cases also record what the drawing does with a
    // picture that is not opaque.
    const Texture small = noise(37, 23, TextureFormat::RGBA32, 7, false);
    const Texture rgb = noise(64, 48, TextureFormat::RGB24, 11);
    check({
        {"pattern on a phone, 90", 0xdf45a8dbc7288ed7ull, [&] { return camera_picture(1080, 2340, pattern, 90, false); }},
        {"pattern on a phone, 270 mirrored", 0x3e5e00bc3ff18957ull, [&] { return camera_picture(1080, 2340, pattern, 270, true); }},
        {"pattern one to one, 0", 0xbed3a35ac450569cull, [&] { return camera_picture(1280, 720, pattern, 0, false); }},
        {"pattern one to one, 90", 0xa6e201e644451a4cull, [&] { return camera_picture(720, 1280, pattern, 90, false); }},
        {"pattern one to one, 180 mirrored", 0x768aae285514c59cull, [&] { return camera_picture(1280, 720, pattern, 180, true); }},
        {"pattern halved, 0", 0x128137b92849eeb8ull, [&] { return camera_picture(640, 360, pattern, 0, false); }},
        {"pattern on a small phone, 0", 0xb667e36e3444d46dull, [&] { return camera_picture(270, 585, pattern, 0, false); }},
        {"pattern on a small phone, -90", 0xc35b8c8887656971ull, [&] { return camera_picture(270, 585, pattern, -90, false); }},
        {"pattern on a small phone, 45 mirrored", 0x5d21036a87980bb1ull, [&] { return camera_picture(270, 585, pattern, 45, true); }},
        {"noise with alpha, 0", 0x4b9297c0c7024e74ull, [&] { return camera_picture(200, 120, small, 0, false); }},
        {"noise with alpha, 90 mirrored", 0x4f6a4024affd965full, [&] { return camera_picture(200, 120, small, 90, true); }},
        {"noise, 180", 0x922bd4d6a40de973ull, [&] { return camera_picture(150, 301, rgb, 180, false); }},
        {"noise, 270", 0x89a68e5079232777ull, [&] { return camera_picture(150, 301, rgb, 270, false); }},
        {"noise one to one, 0", 0x0be09f018418b4a6ull, [&] { return camera_picture(64, 48, rgb, 0, false); }},
    });
}

// The painter's calls onto a noisy screen, so that what shows through tells too.
Texture painted(TextureFormat screen_format, const std::function<void(SoftwarePainter&)>& paint) {
    // One font renderer serves all calls; none of the cases here draws text, but the painter's
    // constructor needs one.
    static FontRenderer fonts;
    // The same seed gives each case the same starting screen for its format, so differences
    // between cases come from the paint calls. The painter is new as well, so a filter or clip set
    // in one case doesn't reach the next.
    Texture screen = noise(300, 200, screen_format, 3);
    SoftwarePainter painter(screen, fonts);
    paint(painter);
    return screen;
}

// Each row varies one thing against a plain draw: position, scale, part of the texture, clip,
// filter, alpha, tint or screen format. Destination rectangles are x, y, width, height in pixels,
// and texture rectangles use fractions of the texture.
TEST(PixelGolden, PainterPicturesAndFills) {
    const Texture rgb = noise(120, 80, TextureFormat::RGB24, 5);
    const Texture rgba = noise(120, 80, TextureFormat::RGBA32, 9);
    const Texture holes = noise(50, 30, TextureFormat::RGBA32, 13, false);
    const Texture tall = noise(40, 500, TextureFormat::RGB24, 17);
    const Rect whole{0, 0, 1, 1};
    const Color white{1, 1, 1, 1};
    using P = SoftwarePainter;
    constexpr auto RGBA = TextureFormat::RGBA32;
    constexpr auto RGB = TextureFormat::RGB24;
    check({
        {"one to one", 0x965a09d6c66fc1c3ull, [&] { return painted(RGBA, [&](P& p) { p.draw_texture({10, 20, 120, 80}, rgb, whole, white); }); }},
        {"one to one, half a pixel off", 0xadc29167aa350ec5ull,
         [&] { return painted(RGBA, [&](P& p) { p.draw_texture({10.5f, 20.25f, 120, 80}, rgb, whole, white); }); }},
        {"one to one, RGBA opaque", 0x6b954a8450c817cfull,
         [&] { return painted(RGBA, [&](P& p) { p.draw_texture({30, 40, 120, 80}, rgba, whole, white); }); }},
        {"one to one onto RGB", 0x5abb0f0ccac79023ull,
         [&] { return painted(RGB, [&](P& p) { p.draw_texture({10, 20, 120, 80}, rgba, whole, white); }); }},
        {"scaled up", 0x3e8e921ddb0c48b7ull,
         [&] { return painted(RGBA, [&](P& p) { p.draw_texture({-13.3f, 5.7f, 284.4f, 189.6f}, rgb, whole, white); }); }},
        {"scaled down", 0xbf2c6f59a3dc5506ull,
         [&] { return painted(RGBA, [&](P& p) { p.draw_texture({100, 50, 47.5f, 31.2f}, rgba, whole, white); }); }},
        {"part, mirrored", 0xb51b84b87d8fb8c6ull,
         [&] {
             // The negative height runs v from 0.9 down to 0.3, which flips the part vertically,
             // while u runs from 0.1 to 0.8.
             return painted(RGBA, [&](P& p) { p.draw_texture({0, 0, 300, 200}, rgb, {0.1f, 0.9f, 0.7f, -0.6f}, white); });
         }},
        {"part, turned uv", 0xe5540fe571ed9ba0ull,
         [&] {
             // This part takes u from 0.25 to 0.75 and the full range of v.
             return painted(RGBA, [&](P& p) { p.draw_texture({20, 10, 250, 170}, rgb, {0.25f, 0.0f, 0.5f, 1.0f}, white); });
         }},
        {"tall, covering and cropped", 0x82b2e320dba43c5cull,
         [&] { return painted(RGBA, [&](P& p) { p.draw_texture({-200, -1200, 700, 2600}, tall, whole, white); }); }},
        {"clipped", 0x68bc779a2b5d6151ull,
         [&] {
             return painted(RGBA, [&](P& p) {
                 // The clip has fractional edges, from 50.4 to 150.4 across and 30.6 to 108.3 in
                 // y, so the hash also pins how they are rounded.
                 p.push_clip({50.4f, 30.6f, 100, 77.7f});
                 p.draw_texture({0, 0, 300, 200}, rgb, whole, white);
                 p.pop_clip();
             });
         }},
        {"nearest", 0x22b39873236d3977ull,
         [&] {
             return painted(RGBA, [&](P& p) {
                 p.set_filter(TextureFilter::Nearest);
                 p.draw_texture({3, 7, 290.5f, 180.25f}, rgb, whole, white);
             });
         }},
        {"see-through texels", 0x653a1d43e570113bull,
         [&] { return painted(RGBA, [&](P& p) { p.draw_texture({5, 5, 250, 150}, holes, whole, white); }); }},
        {"see-through texels onto RGB", 0x02c425e4e548d511ull,
         [&] { return painted(RGB, [&](P& p) { p.draw_texture({5, 5, 250, 150}, holes, whole, white); }); }},
        {"tinted", 0x1a0b8a19cdc7c072ull,
         [&] { return painted(RGBA, [&](P& p) { p.draw_texture({10, 20, 120, 80}, rgb, whole, {1, 0.5f, 0.25f, 1}); }); }},
        {"half transparent", 0xd3242d0479408700ull,
         [&] { return painted(RGBA, [&](P& p) { p.draw_texture({10, 20, 120, 80}, rgb, whole, {1, 1, 1, 0.5f}); }); }},
        {"fills", 0x024829359ccf3ffdull,
         [&] {
             return painted(RGBA, [&](P& p) {
                 p.fill_rect({-5, -5, 100, 60}, {0.2f, 0.4f, 0.6f, 1});
                 // Half transparent and drawn second, so it blends over the first fill where they
                 // overlap, at x 50.5 to 95 and y 40.5 to 55. Swapping the two calls would change
                 // the hash. Its right edge, 310.5, lies past the 300-pixel screen.
                 p.fill_rect({50.5f, 40.5f, 260, 100}, {1, 0, 0.5f, 0.5f});
                 p.fill_rect({200, 150, 1000, 1000}, {0, 1, 0, 1});
                 // Zero alpha in an area the other three fills don't touch, so the hash records
                 // what such a fill does to bare noise.
                 p.fill_rect({10, 180, 30, 10}, {0, 0, 1, 0});
             });
         }},
        {"fills onto RGB", 0xd59abca54e654a5cull,
         [&] {
             return painted(RGB, [&](P& p) {
                 p.fill_rect({-5, -5, 100, 60}, {0.2f, 0.4f, 0.6f, 1});
                 p.fill_rect({50.5f, 40.5f, 260, 100}, {1, 0, 0.5f, 0.5f});
             });
         }},
    });
}

// The pattern itself is input to the camera picture cases, so a change here changes those hashes
// too. A 0 x 5 texture has no pixel bytes; only its size and channel count are hashed.
TEST(PixelGolden, CameraTestPatterns) {
    check({
        {"1280 x 720", 0xecd33cfdd822480bull, [] { return camera_test_pattern(1280, 720); }},
        {"640 x 480", 0x5357804b95501ef7ull, [] { return camera_test_pattern(640, 480); }},
        {"80 x 40", 0x19a7080e7838d540ull, [] { return camera_test_pattern(80, 40); }},
        {"7 x 3", 0xf5317f92f381cfcdull, [] { return camera_test_pattern(7, 3); }},
        {"1 x 1", 0x2ac726398d3b2a7dull, [] { return camera_test_pattern(1, 1); }},
        {"0 x 5", 0x9971d1c5e90527a3ull, [] { return camera_test_pattern(0, 5); }},
    });
}

}  // namespace
}  // namespace lbar
