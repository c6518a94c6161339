/*
 * Checks the font renderer by its results: text is drawn on a small white canvas, and a scan of
 * the pixels gives the number, darkness and bounding box of the marks, which are compared with the
 * target rect and with the renderer's own measurements. Rows count upward, so row 0 is the bottom
 * and upper-anchored text has the largest y. Wrapping and UTF-8 decoding are checked on the
 * returned strings instead. The last tests cover renderers built from bad data or from a file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/font.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

constexpr Color32 kWhite{255, 255, 255, 255};

// Where a drawing left marks on a white canvas.
struct Ink {
    // The box starts inside out, so the first marked pixel sets all four sides. With no ink it
    // stays that way, so check count before using the sides.
    int count = 0, darkest = 255;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
};

Ink ink_of(const Texture& t) {
    Ink ink;
    for (int y = 0; y < t.height(); ++y) {
        for (int x = 0; x < t.width(); ++x) {
            const Color32 c = t.get_pixel(x, y);
            // Even the faintest grey counts as ink, so soft glyph edges widen the box.
            if (c == kWhite) continue;
            ++ink.count;
            ink.darkest = std::min<int>(ink.darkest, c.r);
            ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
            ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
        }
    }
    return ink;
}

// Everything not set here keeps its TextStyle default, including the wrapping that the wrap test's
// drawing relies on.
TextStyle style(float size, TextAnchor anchor = TextAnchor::UpperLeft) {
    TextStyle s;
    s.font_size = size;
    s.alignment = anchor;
    return s;
}

class Font : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a machine without a
        // usable font reports this line alone.
        ASSERT_TRUE(fonts.loaded());
        canvas.fill(kWhite);
    }
    // The clip is the whole canvas, not r, so ink that stays inside r does so through layout and
    // not through clipping.
    void draw(const Rect& r, std::string_view text, const TextStyle& s) {
        fonts.draw_text(canvas, r, text, s, {0, 0, canvas.width(), canvas.height()});
    }

    FontRenderer fonts;
    Texture canvas{200, 80};
};

TEST_F(Font, HelloDrawsDarkInkInsideItsRectOnly) {
    const Rect r{20, 10, 160, 50};
    draw(r, "Hello", style(24));
    const Ink ink = ink_of(canvas);
    ASSERT_GT(ink.count, 100);
    EXPECT_LT(ink.darkest, 40);
    EXPECT_GE(ink.x0, 20);
    // x1 is inclusive and the rect ends at 20 + 160 = 180, so the last column allowed is 179.
    EXPECT_LT(ink.x1, 180);
    EXPECT_GE(ink.y0, 10);
    EXPECT_LT(ink.y1, 60);
    // The ink spans about the measured advance.
    EXPECT_NEAR(ink.x1 + 1 - ink.x0, fonts.measure_width("Hello", 24), 4);
    EXPECT_GT(fonts.line_height(24), 24);
    EXPECT_LT(fonts.line_height(24), 32);
}

TEST_F(Font, MeasuredWidthGrowsWithTheTextAndTheSize) {
    const std::string word = "Hello";
    float previous = fonts.measure_width("", 20);
    // Exactly zero for empty text, so the loop's first pass also proves that a single letter has
    // width.
    EXPECT_EQ(previous, 0);
    for (std::size_t n = 1; n <= word.size(); ++n) {
        const float w = fonts.measure_width(word.substr(0, n), 20);
        EXPECT_GT(w, previous) << word.substr(0, n);
        previous = w;
    }
    EXPECT_NEAR(fonts.measure_width(word, 28), 2 * fonts.measure_width(word, 14), 0.5f);
    // Several lines measure as the widest.
    EXPECT_FLOAT_EQ(fonts.measure_width("a\nHello\nbb", 20), fonts.measure_width("Hello", 20));
}

TEST_F(Font, AnchorsPlaceTheTextInItsRect) {
    const Rect r{10, 10, 180, 60};
    const float size = 16;
    for (int i = 0; i < 9; ++i) {
        // Relies on TextAnchor running row by row from the upper left: i % 3 picks left, centre or
        // right and i / 3 upper, middle or lower, so 5 is middle right.
        const auto anchor = static_cast<TextAnchor>(i);
        SCOPED_TRACE(i);
        canvas.fill(kWhite);
        draw(r, "HH", style(size, anchor));
        const Ink ink = ink_of(canvas);
        ASSERT_GT(ink.count, 0);
        // The + 1 turns the inclusive last pixel into an outer edge comparable with r.x + r.width.
        const float left = static_cast<float>(ink.x0), right = static_cast<float>(ink.x1 + 1);
        const float bottom = static_cast<float>(ink.y0), top = static_cast<float>(ink.y1 + 1);
        switch (i % 3) {
            case 0: EXPECT_NEAR(left, r.x, 3); break;
            case 1: EXPECT_NEAR((left + right) / 2, r.x + r.width / 2, 2); break;
            default: EXPECT_NEAR(right, r.x + r.width, 3); break;
        }
        switch (i / 3) {
            case 0:
                EXPECT_LE(top, r.y + r.height);
                // A line is taller than its capitals, so the ink may start a little below the
                // rect's top: at size 16 the slack is 5.6, and top must lie between 64.4 and 70.
                EXPECT_GE(top, r.y + r.height - 0.35f * size);
                break;
            case 1: EXPECT_NEAR((bottom + top) / 2, r.y + r.height / 2, 0.25f * size); break;
            default:
                EXPECT_GE(bottom, r.y);
                EXPECT_LE(bottom, r.y + 0.35f * size);
                break;
        }
    }
}

TEST_F(Font, WrapsAtSpacesWithinTheWidth) {
    const std::string text = "the quick brown fox jumps over the lazy dog";
    const auto lines = fonts.wrap_lines(text, 16, 90, true);
    ASSERT_GT(lines.size(), 2u);
    std::u32string joined;
    for (const auto& line : lines) {
        // Narrowing each char32_t to char loses nothing here because the text is ASCII.
        std::string ascii(line.begin(), line.end());
        EXPECT_LE(fonts.measure_width(ascii, 16), 90) << ascii;
        EXPECT_FALSE(ascii.empty());
        EXPECT_NE(ascii.front(), ' ');
        EXPECT_NE(ascii.back(), ' ');
        // A break swallows the space it falls on, so putting one back between lines must restore
        // the text exactly.
        joined += (joined.empty() ? U"" : U" ") + line;
    }
    EXPECT_EQ(joined, decode_utf8(text));

    // With wrapping off the width is ignored, but line breaks still split: \r\n counts as one, and
    // an empty line is kept.
    EXPECT_EQ(fonts.wrap_lines(text, 16, 90, false).size(), 1u);
    EXPECT_EQ(fonts.wrap_lines("one\r\ntwo\n\nthree", 16, 1000, false),
              (std::vector<std::u32string>{U"one", U"two", U"", U"three"}));
    // A word wider than the box breaks between letters.
    const auto broken = fonts.wrap_lines("abcdefghijklmnopqrstuvwxyz", 16, 50, true);
    ASSERT_GT(broken.size(), 2u);
    std::u32string rejoined;
    for (const auto& line : broken) {
        EXPECT_LE(fonts.measure_width(std::string(line.begin(), line.end()), 16), 50);
        // Joined without spaces, since a break inside a word drops no character.
        rejoined += line;
    }
    EXPECT_EQ(rejoined, U"abcdefghijklmnopqrstuvwxyz");

    // Drawn wrapped, the text takes several lines' height.
    draw({0, 0, 90, 80}, text, style(16));
    const Ink ink = ink_of(canvas);
    // Two lines of ink span less than two line heights, so passing this takes at least three
    // lines.
    EXPECT_GT(ink.y1 - ink.y0, 2 * fonts.line_height(16));
    EXPECT_LT(ink.x1, 92);
}

TEST(Utf8, DecodesAndReplacesMalformedSequences) {
    struct Case {
        std::string in;
        std::u32string out;
    };
    // A bad sequence yields one U+FFFD per rejected byte, and decoding resumes at the next byte,
    // so the A after a cut-short sequence survives. Some literals are split because a hex escape
    // would otherwise take in the following letter.
    const Case cases[] = {
        {"", U""},
        {"A\u00e9\u20ac\U0001F600", U"A\u00e9\u20ac\U0001F600"},
        {"a\xff"
         "b",
         U"a\uFFFDb"},        // not a lead byte
        {"\xc3", U"\uFFFD"},  // cut short
        {"\xe2\x82"
         "A",
         U"\uFFFD\uFFFDA"},                       // cut short before ASCII
        {"\xc0\xaf", U"\uFFFD\uFFFD"},            // overlong
        {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(decode_utf8(c.in), c.out) << c.in;
}

TEST_F(Font, AccentedTextDraws) {
    draw({10, 10, 180, 60}, "\u00e9t\u00e9 \u20ac", style(24));
    EXPECT_GT(ink_of(canvas).count, 50);
    EXPECT_GT(fonts.measure_width("\u00e9", 24), fonts.measure_width("", 24));
}

TEST(FontLoading, MissingOrMalformedFontDrawsNothing) {
    EXPECT_FALSE(FontRenderer::from_file("/nonexistent/font.ttf"));
    // A hundred zero bytes are no font: construction still succeeds, and the unloaded renderer
    // measures 0 and leaves the canvas untouched.
    FontRenderer none(std::vector<std::uint8_t>(100, 0));
    EXPECT_FALSE(none.loaded());
    EXPECT_EQ(none.measure_width("Hello", 20), 0);
    Texture t(20, 20);
    t.fill(kWhite);
    none.draw_text(t, {0, 0, 20, 20}, "Hi", style(12), {0, 0, 20, 20});
    EXPECT_EQ(ink_of(t).count, 0);
}

TEST(FontLoading, AFolderOrAnEmptyFileIsNoFontAndARealOneReadsWhole) {
    const lbar::testing::TempDir temp;
    const auto& dir = temp.path();
    EXPECT_FALSE(FontRenderer::from_file(dir.string())) << "a folder";
    const auto empty = dir / "empty.ttf";
    { std::ofstream(empty.string()); }
    // The stream was a temporary, so the file already exists, closed and zero bytes long.
    EXPECT_FALSE(FontRenderer::from_file(empty.string()));
    // The system font read from its file measures as the default one does.
    const FontRenderer system;
    ASSERT_TRUE(system.loaded());
    // Needs this font installed at this path, and the exact match below needs the default renderer
    // to measure Latin text with the same face.
    const auto font = FontRenderer::from_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->measure_width("Hello, world", 20), system.measure_width("Hello, world", 20));
}

}  // namespace
}  // namespace lbar
