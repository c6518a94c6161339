// Saving a photo: the central square of the screen captured and encoded to PNG, against
// libpng at its default settings on the same pixels. The goal for our capture and encode
// is at least 5 times libpng's speed at no more than 1.5 times its file size, with the
// same pixels; the program checks that both files decode to the captured pixels, then
// prints the ratios and whether the goal is met.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_report.h"
#include "platform/png.h"
#include "platform/texture.h"

namespace {

using lbar::Color32;
using lbar::RectInt;
using lbar::Texture;
using lbar::TextureFormat;

constexpr int kScreenWidth = 1080;
constexpr int kScreenHeight = 2340;
constexpr int kPhotoSide = 1080;
// The square is centred vertically: y starts at (2340 - 1080) / 2 = 630, so the photo covers
// screen rows 630 to 1709.
constexpr RectInt kPhotoRect{0, (kScreenHeight - kPhotoSide) / 2, kPhotoSide, kPhotoSide};

// ---------------------------------------------------------------------------------
// A rendered scene on a phone screen (rows bottom up, as the renderer leaves them):
// sky gradient with a sun glow, a ground plane with a perspective grid and distance
// fog, flat-shaded boxes and map pins, labels of small glyphs, and a camera-picture
// billboard with sensor noise.

struct Canvas {
    Texture& t;
    // Writes four bytes per pixel, so the texture must be RGBA32. The coordinates are not checked
    // here: callers clip or place their shapes inside the screen.
    void put(int x, int y, Color32 c) const {
        std::uint8_t* p = t.row(y) + static_cast<std::size_t>(x) * 4;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
    Color32 get(int x, int y) const {
        const std::uint8_t* p = t.row(y) + static_cast<std::size_t>(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Alpha 0 keeps the old colour and 1 replaces it. With alpha 0.72, a channel of 255 under 20
    // becomes 255 - 235 * 0.72 = 85.8, stored as 86. The result is opaque whatever the alpha of c.
    void blend(int x, int y, Color32 c, float alpha) const {
        const Color32 d = get(x, y);
        auto mix = [alpha](std::uint8_t a, std::uint8_t b) {
            return static_cast<std::uint8_t>(std::lround(a + (b - a) * alpha));
        };
        put(x, y, {mix(d.r, c.r), mix(d.g, c.g), mix(d.b, c.b), 255});
    }
};

// Rounds first, then clamps, so noise or brightening that leaves 0 to 255 saturates instead of
// wrapping round. The bounds are long because lround returns long and std::clamp needs one type.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

Color32 lerp(Color32 a, Color32 b, float t) {
    return {to_byte(a.r + (b.r - a.r) * t), to_byte(a.g + (b.g - a.g) * t), to_byte(a.b + (b.b - a.b) * t), 255};
}

Color32 shade(Color32 c, float k) { return {to_byte(c.r * k), to_byte(c.g * k), to_byte(c.b * k), 255}; }

// Rows at or above this one are sky, those below are ground. It lies inside the photo's rows, so
// the photo gets both.
constexpr int kHorizon = 1330;
// Focal length in pixels: at distance z, one pixel spans z / 900 metres.
constexpr float kFocal = 900.0f;
constexpr float kEyeHeight = 1.6f;
constexpr Color32 kHorizonSky{188, 212, 232, 255};
constexpr Color32 kTopSky{38, 92, 178, 255};

void draw_sky_and_ground(const Canvas& c) {
    for (int y = 0; y < kScreenHeight; ++y) {
        if (y >= kHorizon) {
            // t runs from 0 at the horizon towards 1 at the top row. The exponent below 1 brings
            // the blue in early: halfway up, t is already about 0.62.
            const float t = std::pow(static_cast<float>(y - kHorizon) / static_cast<float>(kScreenHeight - kHorizon), 0.7f);
            const Color32 base = lerp(kHorizonSky, kTopSky, t);
            for (int x = 0; x < kScreenWidth; ++x) {
                const float dx = static_cast<float>(x - 820);
                const float dy = static_cast<float>(y - 1900);
                // A Gaussian around pixel (820, 1900) with a spread of 260 pixels: 1 at the
                // centre, about 0.61 at 260 pixels away.
                const float glow = std::exp(-(dx * dx + dy * dy) / (2.0f * 260.0f * 260.0f));
                c.put(x, y, lerp(base, {255, 244, 214, 255}, 0.85f * glow));
            }
            // Sky rows must stop here: the ground formula divides by kHorizon - y, which is at
            // least 1 only below the horizon.
            continue;
        }
        // Ground plane: world distance of this row, then grid lines in world metres.
        const float z = kEyeHeight * kFocal / static_cast<float>(kHorizon - y);
        // Row 1320 is 10 below the horizon, so z = 1.6 * 900 / 10 = 144 m and fog is about 0.91;
        // row 0 is about 1.08 m away and nearly clear.
        const float fog = 1.0f - std::exp(-z / 60.0f);
        // Lines are at least 0.03 m to each side, and never less than 0.8 of a pixel, so distant
        // ones do not break up. The pixel limit takes over beyond about 34 m.
        const float line_half_width = std::max(0.03f, z * 0.8f / kFocal);
        for (int x = 0; x < kScreenWidth; ++x) {
            const float wx = static_cast<float>(x - kScreenWidth / 2) * z / kFocal;
            // Distance in metres to the nearest multiple of 2, which puts a grid line every 2 m.
            // For wx = 4.5: |2.25 - 2| * 2 = 0.5.
            const float fx = std::abs(wx / 2.0f - std::round(wx / 2.0f)) * 2.0f;
            const float fz = std::abs(z / 2.0f - std::round(z / 2.0f)) * 2.0f;
            const bool line = fx < line_half_width || fz < line_half_width;
            const Color32 ground = line ? Color32{70, 82, 64, 255} : Color32{112, 128, 96, 255};
            c.put(x, y, lerp(ground, kHorizonSky, fog));
        }
    }
}

struct Vec {
    float x, y;
};

// The cross product is negative when the point lies to the right of an edge, which rules it out.
// Points exactly on an edge count as inside. Corners given clockwise would make the interior fail.
bool inside(const std::vector<Vec>& poly, float x, float y) {
    // Convex, counter-clockwise.
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec a = poly[i];
        const Vec b = poly[(i + 1) % poly.size()];
        if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0) return false;
    }
    return true;
}

// Tests the centre of each pixel in the polygon's bounding box. The box is clipped to the screen,
// so a polygon may reach past the edges.
void fill_polygon(const Canvas& c, const std::vector<Vec>& poly, Color32 colour) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto p : poly) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    for (int y = std::max(0, static_cast<int>(y0)); y <= std::min(kScreenHeight - 1, static_cast<int>(y1)); ++y)
        for (int x = std::max(0, static_cast<int>(x0)); x <= std::min(kScreenWidth - 1, static_cast<int>(x1)); ++x)
            if (inside(poly, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) c.put(x, y, colour);
}

// A box standing on the ground: front face, side face and top, each one flat colour.
void draw_box(const Canvas& c, float left, float base, float w, float h, float depth, Color32 colour) {
    // Depth is drawn as a shift to the right and up: a depth of 120 moves the back edges by 72 and
    // 42 pixels.
    const float dx = depth * 0.6f;
    const float dy = depth * 0.35f;
    // All three faces list their corners counter-clockwise, as inside() requires.
    fill_polygon(c, {{left, base}, {left + w, base}, {left + w, base + h}, {left, base + h}}, colour);
    fill_polygon(c, {{left + w, base}, {left + w + dx, base + dy}, {left + w + dx, base + h + dy}, {left + w, base + h}},
                 shade(colour, 0.7f));
    fill_polygon(c, {{left, base + h}, {left + w, base + h}, {left + w + dx, base + h + dy}, {left + dx, base + h + dy}},
                 shade(colour, 1.18f));
}

// Unlike fill_polygon, this does not clip, so the whole disc must lie on the screen.
void draw_disc(const Canvas& c, float cx, float cy, float r, Color32 colour) {
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
        for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x) {
            const float ddx = static_cast<float>(x) + 0.5f - cx;
            const float ddy = static_cast<float>(y) + 0.5f - cy;
            if (ddx * ddx + ddy * ddy <= r * r) c.put(x, y, colour);
        }
}

// A map pin: flat-shaded head and point, with a darker left half for the light.
void draw_pin(const Canvas& c, float x, float tip_y, float size, Color32 colour) {
    // The triangle goes first so that the head, drawn next, covers its flat top edge. For size 60
    // that edge is 78 pixels above the tip, and the head is centred at 84 with a radius of about
    // 37.
    fill_polygon(c, {{x, tip_y}, {x + size * 0.55f, tip_y + size * 1.3f}, {x - size * 0.55f, tip_y + size * 1.3f}},
                 shade(colour, 0.8f));
    draw_disc(c, x, tip_y + size * 1.4f, size * 0.62f, colour);
    draw_disc(c, x, tip_y + size * 1.4f, size * 0.25f, {250, 250, 250, 255});
}

// A label: translucent dark panel with lines of 5x7 glyphs (random but fixed shapes).
void draw_label(const Canvas& c, std::mt19937& rng, int x, int y, int w, int lines, int scale) {
    // Seven glyph rows plus three of spacing, times scale. Three lines at scale 3 give a panel 3 *
    // 30 + 12 = 102 pixels high.
    const int line_height = 10 * scale;
    const int h = lines * line_height + 4 * scale;
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) c.blend(xx, yy, {20, 24, 32, 255}, 0.72f);
    // Each label draws its own 40 shapes from the shared generator. The mask 0x1F keeps five bits
    // per row, one for each glyph column.
    std::array<std::array<std::uint8_t, 7>, 40> glyphs{};
    for (auto& g : glyphs)
        for (auto& row : g) row = static_cast<std::uint8_t>(rng() & 0x1F);
    for (int line = 0; line < lines; ++line) {
        // Rows count upwards, so the first line gets the highest base. In the 102-pixel panel the
        // bases are y + 66, y + 36 and y + 6.
        const int base = y + h - 2 * scale - (line + 1) * line_height;
        int gx = x + 3 * scale;
        // The last line stops a third of the width early, like the end of a paragraph; the others
        // leave a margin of 6 * scale.
        const int end = x + w - (line == lines - 1 ? w / 3 : 6 * scale);
        while (gx + 6 * scale < end) {
            // About one draw in seven leaves a gap. The continue goes back to the width test, so a
            // gap near the end cannot push a glyph past it.
            if (rng() % 7 == 0) {  // a word break
                gx += 4 * scale;
                continue;
            }
            const auto& g = glyphs[rng() % glyphs.size()];
            // Bit 0 is the leftmost column and row 0 the top one, hence 6 - gy in bottom-up
            // coordinates. Each set bit becomes a block of scale by scale pixels.
            for (int gy = 0; gy < 7; ++gy)
                for (int bit = 0; bit < 5; ++bit)
                    if (g[static_cast<std::size_t>(gy)] & (1u << bit))
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx)
                                c.put(gx + bit * scale + sx, base + (6 - gy) * scale + sy, {236, 238, 242, 255});
            // Five columns of glyph and one of space.
            gx += 6 * scale;
        }
    }
}

// Smooth random field in [0, 1): bilinear value noise on a lattice of `cell` pixels.
struct ValueNoise {
    int cell;
    std::vector<float> lattice;
    int n;
    // The two extra points leave room for the right and upper neighbours that at() reads. For
    // extent 540 and cell 48, n = 11 + 2 = 13; pixel 539 falls in cell 11 and reads points 11 and
    // 12.
    ValueNoise(std::mt19937& rng, int cell_, int extent) : cell(cell_), n(extent / cell_ + 2) {
        std::uniform_real_distribution<float> u(0, 1);
        lattice.resize(static_cast<std::size_t>(n * n));
        for (auto& v : lattice) v = u(rng);
    }
    // Blends along x on the lattice rows below and above, then along y between the two results.
    // Coordinates must be from 0 up to, but not including, the extent given to the constructor.
    float at(int x, int y) const {
        const float fx = static_cast<float>(x) / static_cast<float>(cell);
        const float fy = static_cast<float>(y) / static_cast<float>(cell);
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
        auto l = [&](int i, int j) { return lattice[static_cast<std::size_t>(j * n + i)]; };
        const float a = l(ix, iy) + (l(ix + 1, iy) - l(ix, iy)) * tx;
        const float b = l(ix, iy + 1) + (l(ix + 1, iy + 1) - l(ix, iy + 1)) * tx;
        return a + (b - a) * ty;
    }
};

// A billboard showing a camera picture: foliage-like texture over a brick-like wall,
// with per-pixel sensor noise, as a photo from a phone camera has.
void draw_camera_picture(const Canvas& c, std::mt19937& rng, int x0, int y0, int w, int h) {
    // Both fields draw from the same generator, so swapping these two lines would change the
    // picture.
    const ValueNoise coarse(rng, 48, std::max(w, h));
    const ValueNoise fine(rng, 7, std::max(w, h));
    std::normal_distribution<float> sensor(0.0f, 4.5f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The weights add up to 1, which keeps the sum in the noise's own range.
            const float leaves = coarse.at(x, y) * 0.65f + fine.at(x, y) * 0.35f;
            // Courses are 22 rows high and bricks 48 wide, with 2 pixels of mortar; odd courses
            // shift by 24. At x = 24, row 30 is in course 1 and gives 48 % 48 = 0, mortar; row 10
            // is in course 0 and gives 24, brick.
            const bool mortar = (y % 22) < 2 || ((x + ((y / 22) % 2) * 24) % 48) < 2;
            Color32 base = mortar ? Color32{168, 160, 150, 255} : Color32{150, 82, 60, 255};
            // Foliage covers the wall where the field exceeds 0.52. A value of 0.77 gives t = 0.5,
            // midway between the two greens.
            if (leaves > 0.52f) base = lerp({40, 92, 36, 255}, {120, 170, 70, 255}, (leaves - 0.52f) * 2.0f);
            // Brightness rises from 0.75 at the bottom to almost 1.1 at the top.
            const float light = 0.75f + 0.35f * static_cast<float>(y) / static_cast<float>(h);
            // One sample is shared by all three channels, and each channel adds a weaker one of
            // its own, so the noise is mostly in brightness. The braces below fix the order of
            // those draws as red, green, blue.
            const float luma_noise = sensor(rng);
            c.put(x0 + x, y0 + y,
                  {to_byte(base.r * light + luma_noise + sensor(rng) * 0.4f),
                   to_byte(base.g * light + luma_noise + sensor(rng) * 0.4f),
                   to_byte(base.b * light + luma_noise + sensor(rng) * 0.4f), 255});
        }
    }
    // Frame of the billboard: flat.
    for (int y = y0 - 8; y < y0 + h + 8; ++y)
        for (int x = x0 - 8; x < x0 + w + 8; ++x)
            if (x < x0 || x >= x0 + w || y < y0 || y >= y0 + h) c.put(x, y, {52, 54, 60, 255});
}

// Later shapes paint over earlier ones, and the fixed-seed generator passes from call to call, so
// reordering the calls changes both overlaps and random details. That would change the sizes and
// times measured.
Texture make_screen() {
    Texture screen(kScreenWidth, kScreenHeight, TextureFormat::RGBA32);
    const Canvas c{screen};
    std::mt19937 rng(20240611);
    draw_sky_and_ground(c);
    draw_box(c, 40, 1180, 260, 420, 120, {196, 120, 84, 255});
    draw_box(c, 700, 1250, 200, 260, 90, {120, 140, 190, 255});
    draw_box(c, 930, 1290, 120, 150, 50, {210, 200, 170, 255});
    // Covers columns 340 to 879 and rows 1010 to 1509, wholly inside the photo, so the encoders
    // have to deal with its noise.
    draw_camera_picture(c, rng, 340, 1010, 540, 500);
    draw_pin(c, 200, 880, 60, {226, 64, 52, 255});
    draw_pin(c, 980, 1120, 36, {52, 140, 226, 255});
    draw_pin(c, 620, 760, 80, {250, 180, 30, 255});
    draw_label(c, rng, 60, 1560, 520, 3, 3);
    draw_label(c, rng, 600, 680, 440, 4, 2);
    draw_label(c, rng, 30, 1950, 1020, 2, 4);  // the app's bar, outside the photo
    return screen;
}

// ---------------------------------------------------------------------------------

struct Fixture {
    // Must be declared before capture, whose initializer reads it.
    Texture screen = make_screen();
    Texture capture = capture_photo(screen);

    // Shared by the fixture, the timed loop and the output check, so all of them take the same
    // square. The screen is RGBA32 and the photo RGB24.
    static Texture capture_photo(const Texture& s) {
        Texture photo(kPhotoSide, kPhotoSide, TextureFormat::RGB24);
        photo.read_pixels(s, kPhotoRect, 0, 0);
        return photo;
    }
};

// Built on the first call and then kept. check_outputs() makes that call before the benchmarks
// run, so drawing the scene is not timed.
const Fixture& fixture() {
    static const Fixture f;
    return f;
}

// libpng calls this for each piece of output; the io pointer is the vector handed to
// png_set_write_fn.
void append_to_vector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing needs flushing in memory, but a null flush callback would make libpng use its default
// one, meant for a FILE*.
void no_flush(png_structp) {}

// libpng with nothing but the required calls: its default zlib level and adaptive row
// filters. Top-down rows, as a PNG file has them.
bool libpng_encode(const Texture& photo, std::vector<std::uint8_t>& out) {
    // Clearing keeps the capacity, so repeated calls with the same vector seldom allocate.
    out.clear();
    // Entry 0 points at the texture's last row, 1079 for a photo 1080 high, because the texture
    // stores its bottom row first. Only pointers are reordered; no pixels are copied.
    std::vector<png_bytep> rows(static_cast<std::size_t>(photo.height()));
    for (int i = 0; i < photo.height(); ++i)
        rows[static_cast<std::size_t>(i)] = const_cast<png_bytep>(photo.row(photo.height() - 1 - i));

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Only trivially destructible locals live between here and a libpng error jump.
    if (!info || setjmp(png_jmpbuf(png))) {
        // Reached when the info struct could not be made, or when a libpng call below failed and
        // jumped back to setjmp. In the second case out may already hold part of a file.
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_to_vector, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(photo.width()), static_cast<png_uint_32>(photo.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    // Writes header, rows and end in one call, so rows must stay alive until it returns.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// libpng's own reader, bottom row first (a negative stride), as RGB.
std::vector<std::uint8_t> libpng_decode_bottom_up(const std::vector<std::uint8_t>& file, int& width, int& height) {
    png_image image{};
    // The simplified libpng API requires the version to be set and the other fields zero before
    // reading starts.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    // Set after the header is read, which fills in the file's own format, and before the size and
    // stride macros, which depend on it. For the photo they give 1080 * 1080 * 3 = 3,499,200
    // bytes.
    image.format = PNG_FORMAT_RGB;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    const auto stride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    // With a negative stride the top row of the image goes to the end of the buffer, matching the
    // texture's row order. A failure returns an empty vector, which same_pixels() reports as
    // different.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), -stride, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return pixels;
}

void BM_OursCaptureAndEncode(benchmark::State& state) {
    const Fixture& f = fixture();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The capture is timed here too, while the libpng benchmark starts from a photo already
        // captured.
        Texture photo = Fixture::capture_photo(f.screen);
        const std::vector<std::uint8_t> png = lbar::encode_png(photo);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
    // Throughput counts raw RGB bytes going in, not PNG bytes coming out.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.capture.pixels().size()));
}
// Wall-clock time also includes any work done on other threads.
BENCHMARK(BM_OursCaptureAndEncode)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibpngDefaultEncode(benchmark::State& state) {
    const Fixture& f = fixture();
    std::vector<std::uint8_t> png;
    for (auto _ : state) {
        if (!libpng_encode(f.capture, png)) {
            state.SkipWithError("libpng failed");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(png.size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.capture.pixels().size()));
}
BENCHMARK(BM_LibpngDefaultEncode)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->UseRealTime();

// The size is compared before std::equal, which takes no end for its second range and would
// otherwise read past it. Both sides must have the bottom row first.
bool same_pixels(const char* what, std::span<const std::uint8_t> got, int w, int h, const Texture& want) {
    const bool ok = w == want.width() && h == want.height() && got.size() == want.pixels().size() &&
                    std::equal(got.begin(), got.end(), want.pixels().begin());
    std::printf("  %-44s %s\n", what, ok ? "identical" : "DIFFERENT");
    return ok;
}

bool check_outputs() {
    const Fixture& f = fixture();
    const Texture photo = Fixture::capture_photo(f.screen);
    const std::vector<std::uint8_t> ours = lbar::encode_png(photo);
    std::vector<std::uint8_t> theirs;
    if (!libpng_encode(photo, theirs)) {
        std::printf("libpng could not encode the photo\n");
        return false;
    }
    std::printf("Photo %dx%d RGB24 from a %dx%d screen; PNG bytes: ours %zu, libpng %zu\n", photo.width(),
                photo.height(), kScreenWidth, kScreenHeight, ours.size(), theirs.size());
    std::printf("Decode check against the captured pixels:\n");
    bool ok = true;
    std::string error;
    // A const view makes both pairs below the same type, which the braced list needs.
    const std::vector<std::uint8_t>& theirs_file = theirs;
    for (auto [name, file] : {std::pair{"ours", &ours}, std::pair{"libpng's", &theirs_file}}) {
        // Each file goes through two independent decoders, so a mistake shared by our encoder and
        // our decoder still shows up in libpng's reader.
        const auto decoded = lbar::decode_png(*file, &error);
        if (!decoded || decoded->format() != TextureFormat::RGB24) {
            std::printf("  %s file: decode_png failed: %s\n", name, error.c_str());
            ok = false;
        } else {
            ok &= same_pixels((std::string(name) + " file, decode_png").c_str(), decoded->pixels(), decoded->width(),
                              decoded->height(), photo);
        }
        // Zero sizes make the comparison fail if the decoder returns early without setting them.
        int w = 0, h = 0;
        const auto pixels = libpng_decode_bottom_up(*file, w, h);
        ok &= same_pixels((std::string(name) + " file, libpng reader").c_str(), pixels, w, h, photo);
    }
    std::printf("Decode check: %s\n\n", ok ? "PASSED" : "FAILED");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // A failed check does not stop the benchmarks: the figures are still printed, marked as
    // different and as missing the goal, and the exit code becomes 1.
    const bool check_ok = check_outputs();

    lbar::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // These names must match the benchmark functions. If a filter on the command line leaves one
    // out, no figures are printed.
    const auto* ours = reporter.find("BM_OursCaptureAndEncode");
    const auto* theirs = reporter.find("BM_LibpngDefaultEncode");
    if (ours && theirs && ours->seconds > 0) {
        using lbar::bench::format_number;
        using lbar::bench::format_seconds;
        // Speed is their time over ours, so 100 ms against 20 ms is 5x; size is our bytes over
        // theirs, so there lower is better.
        const double speedup = theirs->seconds / ours->seconds;
        const double size_ratio = ours->counters.at("png_bytes") / theirs->counters.at("png_bytes");
        const char* pixels = check_ok ? "same pixels" : "DIFFERENT pixels";
        lbar::bench::print_figure({"photo_time", std::string("photo capture + PNG encode, 1080 x 1080: time (") + pixels + ")",
                                   format_seconds(ours->seconds), "libpng's defaults (encode only)",
                                   format_seconds(theirs->seconds), format_number(speedup, "x libpng's speed"),
                                   ">= 5x, same pixels", check_ok && speedup >= 5});
        lbar::bench::print_figure({"photo_bytes", std::string("photo capture + PNG encode, 1080 x 1080: bytes (") + pixels + ")",
                                   format_number(ours->counters.at("png_bytes"), " bytes"), "libpng's defaults",
                                   format_number(theirs->counters.at("png_bytes"), " bytes"),
                                   format_number(size_ratio, "x libpng's bytes"), "<= 1.5x, same pixels",
                                   check_ok && size_ratio <= 1.5});
    }
    return check_ok ? 0 : 1;
}
