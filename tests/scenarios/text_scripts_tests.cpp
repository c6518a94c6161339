// Texts in the scripts visitors' phones show, drawn on a rendered frame as a person
// would see them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/png.h"
#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

// The rows of the scene "Scripts", top to bottom: 160 px high, 200 px apart, from
// 100 px below the top, each text from 40 px in.
const std::vector<std::string> kRows = {"Japanese", "Chinese",         "Korean", "Arabic", "Hebrew",
                                        "Hindi",    "Thai",            "HebrewThenLatin", "Latin"};

struct Ink {
    std::set<std::pair<int, int>> pixels;  // (x, y) within the row
    int left = 1 << 30;
    int right = -1;
};

std::vector<Ink> ink_by_row(const Texture& frame) {
    std::vector<Ink> rows(kRows.size());
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const int top = 100 + 200 * static_cast<int>(i);
        for (int y = top; y < top + 160; ++y)
            for (int x = 0; x < frame.width(); ++x) {
                // Rows of the texture run bottom up, as the screen's coordinates do.
                if (frame.get_pixel(x, frame.height() - 1 - y).r < 128) continue;
                rows[i].pixels.insert({x, y - top});
                rows[i].left = std::min(rows[i].left, x);
                rows[i].right = std::max(rows[i].right, x);
            }
    }
    return rows;
}

TEST(TextScripts, EveryScriptDrawsItsOwnLettersAndRightToLeftReadsFromTheRight) {
    Workspace ws;
    const auto content = std::string(LBAR_SCENARIO_DIR) + "/content/ui";
    const auto frames = ws.path() / "frames";
    const auto r = run_in(ws, scenario("text_scripts.json"), {"--content", content, "--frames", frames.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string why;
    const auto frame = load_png_file(frames / "frame-0.png", &why);
    ASSERT_TRUE(frame) << why;
    const auto rows = ink_by_row(*frame);

    for (std::size_t i = 0; i < kRows.size(); ++i) {
        SCOPED_TRACE(kRows[i]);
        EXPECT_GT(rows[i].pixels.size(), 1000u) << "the text draws";
        EXPECT_GE(rows[i].left, 40);
        // Different letters, not the same missing-glyph boxes over and over.
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(rows[i].pixels, rows[j].pixels) << "same as " << kRows[j];
    }

    // "שלום abc" is a right-to-left paragraph: "abc" comes first from the left, drawn
    // as the Latin row draws it, and the Hebrew word after it, to the right.
    const Ink& latin = rows.back();
    const Ink& mixed = rows[rows.size() - 2];
    std::set<std::pair<int, int>> mixed_left;
    for (const auto& p : mixed.pixels)
        if (p.first <= latin.right) mixed_left.insert(p);
    EXPECT_EQ(mixed_left, latin.pixels);
    EXPECT_GT(mixed.right, latin.right + 100);
}

}  // namespace
}  // namespace lbar::scenario_test
