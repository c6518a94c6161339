/*
 * Checks the Texture pixel store: its byte layout, bounds handling, refilling and the rectangle
 * copy read_pixels(). The copy tests fill a source with marker(), whose value encodes the pixel's
 * coordinates, so a pixel copied from the wrong place shows up as a wrong colour. Expected results
 * come from get_pixel() and marker() instead of stored images. Formats matter throughout, since
 * RGB24 has no alpha byte and reads back as 255.
 */
#include "platform/texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lbar {
namespace {

constexpr Color32 kClear{0, 0, 0, 0};

// A pixel value that tells where it came from.
Color32 marker(int x, int y) {
    // For example (2, 1) gives {12, 101, 7, 203}. Alpha starts at 200, so a marker can't be
    // mistaken for kClear, and the sizes used here, up to 6 x 6, stay well below 255 in every
    // channel.
    return {static_cast<std::uint8_t>(10 + x), static_cast<std::uint8_t>(100 + y), 7, static_cast<std::uint8_t>(200 + x + y)};
}

Texture marked(int w, int h, TextureFormat format) {
    Texture t(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t.set_pixel(x, y, marker(x, y));
    return t;
}

TEST(Texture, NewTextureIsTransparentBlackOfItsSize) {
    for (auto format : {TextureFormat::RGB24, TextureFormat::RGBA32}) {
        Texture t(3, 7, format);
        EXPECT_EQ(t.width(), 3);
        EXPECT_EQ(t.height(), 7);
        // Rows are packed without padding: 3 pixels take 3 * 3 = 9 bytes or 3 * 4 = 12.
        EXPECT_EQ(t.stride(), format == TextureFormat::RGB24 ? 9u : 12u);
        EXPECT_EQ(t.pixels().size(), t.stride() * 7);
        for (auto b : t.pixels()) ASSERT_EQ(b, 0);
    }
    EXPECT_TRUE(Texture().empty());
    EXPECT_TRUE(Texture(0, 5).empty());
    Texture negative(-4, 3);
    EXPECT_TRUE(negative.empty());
    EXPECT_TRUE(negative.pixels().empty());
}

TEST(Texture, RowZeroIsTheBottomRow) {
    Texture t(2, 3, TextureFormat::RGBA32);
    t.set_pixel(0, 0, {1, 2, 3, 4});
    t.set_pixel(1, 2, {5, 6, 7, 8});
    // Bottom-left pixel is the first in memory, top-right the last.
    EXPECT_EQ(t.pixels()[0], 1);
    EXPECT_EQ(t.row(0)[3], 4);
    // Pixel x = 1 starts at byte 4 of its row, so this is its red channel.
    EXPECT_EQ(t.row(2)[4], 5);
    EXPECT_EQ(t.pixels().back(), 8);
    EXPECT_EQ(t.get_pixel(1, 2), (Color32{5, 6, 7, 8}));
}

TEST(Texture, Rgb24ReadsOpaqueAndDropsAlphaOnWrite) {
    Texture t(2, 2, TextureFormat::RGB24);
    t.set_pixel(1, 1, {9, 8, 7, 3});
    EXPECT_EQ(t.get_pixel(1, 1), (Color32{9, 8, 7, 255}));
    EXPECT_EQ(t.get_pixel(0, 0), (Color32{0, 0, 0, 255}));
}

TEST(Texture, OutOfRangeReadsAreClearAndWritesAreDropped) {
    Texture t(3, 2, TextureFormat::RGBA32);
    t.fill({1, 1, 1, 1});
    const std::vector<std::uint8_t> before(t.pixels().begin(), t.pixels().end());
    // {3, 0} and {0, 2} are the first positions past each edge. With an unchecked index, x = 3 in
    // row 0 would land on the first pixel of row 1, which the byte comparison after the loop would
    // reveal.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}, {-100000, 100000}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(t.get_pixel(x, y), kClear);
        t.set_pixel(x, y, {9, 9, 9, 9});
    }
    EXPECT_EQ(std::vector<std::uint8_t>(t.pixels().begin(), t.pixels().end()), before);
}

TEST(Texture, FillAndReinitialize) {
    Texture t(3, 7, TextureFormat::RGB24);
    t.fill({4, 5, 6, 7});
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 3; ++x) ASSERT_EQ(t.get_pixel(x, y), (Color32{4, 5, 6, 255}));

    t.reinitialize(2, 5, TextureFormat::RGBA32);
    EXPECT_EQ(t.width(), 2);
    EXPECT_EQ(t.height(), 5);
    EXPECT_EQ(t.format(), TextureFormat::RGBA32);
    // 2 * 5 pixels of 4 bytes each. Nothing of the earlier fill may survive the new size and
    // format.
    EXPECT_EQ(t.pixels().size(), 40u);
    EXPECT_EQ(t.get_pixel(1, 4), kClear);
}

// One copy request: the source rectangle and where its origin lands in the destination. Both may
// lie partly or wholly out of range.
struct ReadCase {
    std::string name;
    RectInt rect;
    int dest_x, dest_y;
};

// Source 4x3 marked pixels into a 3x3 destination: each copied pixel must sit at
// dest + (source - rect origin) and nothing else may change.
TEST(TextureReadPixels, CopiesTheClippedRectangleInPlace) {
    const Texture source = marked(4, 3, TextureFormat::RGBA32);
    const std::vector<ReadCase> cases = {
        {"whole fits", {1, 1, 2, 2}, 0, 0},
        {"offset destination", {0, 0, 2, 2}, 1, 1},
        {"rect past source right and top", {2, 1, 5, 5}, 0, 0},
        {"rect before source origin", {-2, -1, 4, 3}, 0, 0},
        {"destination past right and top", {0, 0, 4, 3}, 2, 2},
        {"negative destination", {0, 0, 4, 3}, -2, -1},
        {"entirely outside source", {10, 10, 2, 2}, 0, 0},
        {"entirely outside destination", {0, 0, 2, 2}, 5, 0},
        {"empty rect", {0, 0, 0, 3}, 0, 0},
        {"negative size rect", {2, 2, -2, -2}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Texture dest(3, 3, TextureFormat::RGBA32);
        dest.read_pixels(source, c.rect, c.dest_x, c.dest_y);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Works backwards from the destination pixel to its source. With rect origin (-2,
                // -1) and destination (0, 0), pixel (2, 1) comes from source (0, 0), so clipping
                // the rectangle's left and bottom must shift the destination by the same amount.
                const int sx = x - c.dest_x + c.rect.x;
                const int sy = y - c.dest_y + c.rect.y;
                // A pixel counts as copied only if it lies both in the rectangle and in the 4 x 3
                // source. For a size of -2 the range 2 <= sx < 0 is empty, so a negative size
                // copies nothing.
                const bool copied = sx >= c.rect.x && sx < c.rect.x + c.rect.width && sy >= c.rect.y &&
                                    sy < c.rect.y + c.rect.height && sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
                ASSERT_EQ(dest.get_pixel(x, y), copied ? marker(sx, sy) : kClear) << "at " << x << "," << y;
            }
        }
    }
}

TEST(TextureReadPixels, ConvertsBetweenFormats) {
    const Texture rgba = marked(3, 2, TextureFormat::RGBA32);
    Texture rgb(3, 2, TextureFormat::RGB24);
    rgb.read_pixels(rgba, {0, 0, 3, 2}, 0, 0);
    Texture back(3, 2, TextureFormat::RGBA32);
    back.read_pixels(rgb, {0, 0, 3, 2}, 0, 0);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            Color32 opaque = marker(x, y);
            // The RGB24 step loses the marker's alpha, and converting back can't restore it.
            opaque.a = 255;
            EXPECT_EQ(rgb.get_pixel(x, y), opaque);
            EXPECT_EQ(back.get_pixel(x, y), opaque);
        }
    }
}

TEST(TextureReadPixels, OverlappingCopyWithinOneTexture) {
    // The 3 x 3 block moves in each diagonal direction and along each axis, so no single fixed
    // copy order would suit all cases. {2, 0} overlaps within the rows themselves.
    for (auto [dx, dy] : std::vector<std::pair<int, int>>{{1, 1}, {-1, -1}, {1, -1}, {-1, 1}, {0, 2}, {2, 0}}) {
        SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
        Texture t = marked(6, 6, TextureFormat::RGB24);
        // The expected values need a copy taken beforehand, as the call overwrites part of its own
        // source.
        const Texture original = t;
        t.read_pixels(t, {1, 1, 3, 3}, 1 + dx, 1 + dy);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(t.get_pixel(1 + dx + x, 1 + dy + y), original.get_pixel(1 + x, 1 + y));
    }
}

}  // namespace
}  // namespace lbar
