// Text in the scripts phones show: shaped, in bidi order, broken where each script
// breaks lines, and drawn with a font that has its letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/render/font.h"

namespace lbar {
namespace {

constexpr Color32 kWhite{255, 255, 255, 255};

TextStyle style(float size, TextAnchor anchor = TextAnchor::UpperLeft) {
    TextStyle s;
    s.font_size = size;
    s.alignment = anchor;
    return s;
}

Texture drawn(FontRenderer& fonts, std::string_view text, TextAnchor anchor = TextAnchor::UpperLeft) {
    Texture t(240, 60);
    t.fill(kWhite);
    fonts.draw_text(t, {10, 5, 220, 50}, text, style(32, anchor), {0, 0, t.width(), t.height()});
    return t;
}

// Which pixels hold ink, row by row.
std::vector<bool> ink(const Texture& t) {
    std::vector<bool> out;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) out.push_back(t.get_pixel(x, y) != kWhite);
    return out;
}

int ink_count(const Texture& t) {
    int n = 0;
    for (const bool b : ink(t)) n += b;
    return n;
}

// Columns inside the ink's left and right ends that have no ink at all.
int blank_columns_inside(const Texture& t) {
    std::vector<bool> column(static_cast<std::size_t>(t.width()), false);
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if (t.get_pixel(x, y) != kWhite) column[static_cast<std::size_t>(x)] = true;
    int first = -1, last = -1;
    for (int x = 0; x < t.width(); ++x)
        if (column[static_cast<std::size_t>(x)]) (first < 0 ? first : last) = x, last = x;
    int blank = 0;
    for (int x = first; x >= 0 && x <= last; ++x) blank += !column[static_cast<std::size_t>(x)];
    return blank;
}

bool same_pixels(const Texture& a, const Texture& b) { return std::ranges::equal(a.pixels(), b.pixels()); }

TEST(FontScripts, EveryScriptDrawsItsOwnLettersNotMissingGlyphBoxes) {
    struct Case {
        const char* script;
        const char* text;
        const char* boxes;  // as many characters no font has
    };
    const Case cases[] = {
        {"Japanese", "\u65E5\u672C\u8A9E", "\U0010FFFD\U0010FFFD\U0010FFFD"},
        {"Chinese", "\u4E2D\u6587", "\U0010FFFD\U0010FFFD"},
        {"Korean", "\uD55C\uAD6D\uC5B4", "\U0010FFFD\U0010FFFD\U0010FFFD"},
        {"Arabic", "\u0645\u0631\u062D\u0628\u0627", "\U0010FFFD\U0010FFFD\U0010FFFD\U0010FFFD\U0010FFFD"},
        {"Hebrew", "\u05E9\u05DC\u05D5\u05DD", "\U0010FFFD\U0010FFFD\U0010FFFD\U0010FFFD"},
        {"Hindi", "\u0928\u092E\u0938\u094D\u0924\u0947", "\U0010FFFD\U0010FFFD\U0010FFFD\U0010FFFD"},
        {"Thai", "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", "\U0010FFFD\U0010FFFD\U0010FFFD\U0010FFFD"},
    };
    FontRenderer fonts;
    ASSERT_TRUE(fonts.loaded());
    for (const auto& c : cases) {
        const Texture text = drawn(fonts, c.text);
        EXPECT_GT(ink_count(text), 50) << c.script;
        EXPECT_FALSE(same_pixels(text, drawn(fonts, c.boxes))) << c.script << " drew boxes";
    }
}

TEST(FontScripts, TwoDifferentCjkCharactersDrawDifferently) {
    FontRenderer fonts;
    const char* const chars[] = {"\u65E5", "\u672C", "\u4E2D", "\u3042", "\uD55C"};  // 日 本 中 あ 한
    std::vector<Texture> drawings;
    for (const char* c : chars) drawings.push_back(drawn(fonts, c));
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        EXPECT_GT(ink_count(drawings[i]), 50) << chars[i];
        for (std::size_t j = i + 1; j < drawings.size(); ++j)
            EXPECT_FALSE(same_pixels(drawings[i], drawings[j])) << chars[i] << " and " << chars[j];
    }
}

// Beh joins on both sides: three of them are one stroke. With zero-width non-joiners
// between them they stand apart, each in its isolated form.
TEST(FontScripts, ArabicLettersJoin) {
    FontRenderer fonts;
    const Texture joined = drawn(fonts, "\u0628\u0628\u0628");
    const Texture apart = drawn(fonts, "\u0628\u200C\u0628\u200C\u0628");
    EXPECT_EQ(blank_columns_inside(joined), 0);
    EXPECT_GT(blank_columns_inside(apart), 0);
    EXPECT_FALSE(same_pixels(joined, apart));
}

// Right aligned, the first letter of a right-to-left word is the rightmost one and
// stands where it stands alone; the first letter of a left-to-right word is not.
TEST(FontScripts, RightToLeftRunsStartAtTheRight) {
    struct Case {
        const char* name;
        const char* first;
        const char* word;
        bool starts_right;
    };
    const Case cases[] = {
        {"Hebrew", "\u05D0", "\u05D0\u05D1\u05D2\u05D3", true},
        {"Arabic", "\u0627", "\u0627\u0644\u0644\u0627", true},  // alef joins nothing after it
        {"Latin", "a", "abcd", false},
    };
    FontRenderer fonts;
    for (const auto& c : cases) {
        const Texture alone = drawn(fonts, c.first, TextAnchor::UpperRight);
        const Texture word = drawn(fonts, c.word, TextAnchor::UpperRight);
        // The lone letter's ink is the word's ink in the right half of the letter's
        // columns (its left edge may touch the next letter's).
        const std::vector<bool> a = ink(alone), w = ink(word);
        int first_col = alone.width(), last_col = -1;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x)
                if (a[static_cast<std::size_t>(y * alone.width() + x)]) first_col = std::min(first_col, x), last_col = std::max(last_col, x);
        ASSERT_LT(first_col, last_col) << c.name;
        // Pens round to whole pixels from the line's start, so a pixel either way.
        bool same = false;
        for (int shift = -1; shift <= 1; ++shift) {
            bool here = true;
            for (int y = 0; y < alone.height(); ++y)
                for (int x = (first_col + last_col) / 2; x <= last_col; ++x)
                    here = here && a[static_cast<std::size_t>(y * alone.width() + x)] ==
                                       w[static_cast<std::size_t>(y * alone.width() + x + shift)];
            same = same || here;
        }
        EXPECT_EQ(same, c.starts_right) << c.name;
    }
}

TEST(FontScripts, LinesBreakWhereEachScriptBreaksThem) {
    FontRenderer fonts;
    struct Case {
        const char* script;
        const char* text;
        float width;
        std::vector<std::u32string> lines;
    };
    const Case cases[] = {
        // Between any two ideographs or kana, none at the start of a line a small kana.
        {"Japanese", "\u65E5\u672C\u8A9E\u306E\u6587", 70,
         {U"\u65E5\u672C", U"\u8A9E\u306E", U"\u6587"}},
        // Thai has no spaces: words come from ICU's dictionary.
        {"Thai", "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A", 90,
         {U"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", U"\u0E04\u0E23\u0E31\u0E1A"}},
        {"Latin", "one two three", 140, {U"one two", U"three"}},
    };
    for (const auto& c : cases) {
        const auto lines = fonts.wrap_lines(c.text, 32, c.width, true);
        EXPECT_EQ(lines, c.lines) << c.script;
    }
}

// Fallback fonts load in the order texts need them; what a text draws does not depend on it.
TEST(FontScripts, TheSamePixelsWhateverWasDrawnBefore) {
    const char* const mixed = "Tokyo \u6771\u4EAC \u0627\u0644\u0642\u0627\u0647\u0631\u0629 \u05E9\u05DC\u05D5\u05DD";
    FontRenderer first;
    const Texture a = drawn(first, mixed);
    FontRenderer second;
    drawn(second, "\u05E9\u05DC\u05D5\u05DD \u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35");
    drawn(second, "\uD55C\uAD6D\uC5B4");
    const Texture b = drawn(second, mixed);
    EXPECT_TRUE(same_pixels(a, b));
    EXPECT_TRUE(same_pixels(a, drawn(first, mixed)));
}

}  // namespace
}  // namespace lbar
