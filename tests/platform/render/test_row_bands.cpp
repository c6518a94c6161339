/*
 * Checks that RowBands::run splits rows into half-open ranges covering each row exactly once, and
 * that its threads persist between passes. The helper visits() runs one pass over a set of atomic
 * counters and returns the tally, so a test compares a whole pass with a vector of ones. Expected
 * thread and row counts are derived from band_count() rather than written as constants. The
 * remaining tests start a pass inside a band and throw from one, then look at what the other bands
 * did.
 */
#include "platform/render/row_bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lbar {
namespace {

// How many times each row was visited.
std::vector<int> visits(RowBands& bands, int rows, int width) {
    // Atomic because bands may run on different threads. The clamp keeps a negative row count from
    // becoming a huge size_t.
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(std::max(rows, 0)));
    bands.run(rows, width, [&](int first, int end) {
        for (int y = first; y < end; ++y) seen[static_cast<std::size_t>(y)]++;
    });
    std::vector<int> out;
    for (const auto& s : seen) out.push_back(s.load());
    return out;
}

TEST(RowBands, EveryRowOnceWhateverTheSize) {
    RowBands bands;
    struct Case {
        int rows, width;
    };
    // Zero rows must give an empty tally, while width 0 must still visit all 1000 rows.
    for (const Case& c : {Case{0, 100}, Case{1, 1}, Case{3, 1 << 20}, Case{2340, 1080}, Case{7, 1 << 18},
                          Case{1000, 0}, Case{2341, 1081}}) {
        SCOPED_TRACE(::testing::Message() << c.rows << " x " << c.width);
        EXPECT_EQ(visits(bands, c.rows, c.width), std::vector<int>(static_cast<std::size_t>(c.rows), 1));
    }
}

TEST(RowBands, ThreadsAreStartedOnceAndKept) {
    RowBands bands;
    EXPECT_EQ(bands.workers(), 0) << "none before a pass needs them";
    visits(bands, 10, 10);
    EXPECT_EQ(bands.workers(), 0) << "a small pass runs on its caller";
    visits(bands, 2340, 1080);
    const int started = bands.workers();
    // The caller works on one band itself, so a pass of n bands needs n - 1 threads.
    EXPECT_EQ(started, RowBands::band_count(2340, 1080) - 1);
    EXPECT_LE(started, 7);
    for (int i = 0; i < 20; ++i) visits(bands, 2340, 1080);
    EXPECT_EQ(bands.workers(), started);
}

TEST(RowBands, APassFromInsideABandRunsOnItsCaller) {
    RowBands bands;
    std::atomic<int> inner_rows{0};
    std::vector<std::atomic<int>> seen(2340);
    bands.run(2340, 1080, [&](int first, int end) {
        for (int y = first; y < end; ++y) seen[static_cast<std::size_t>(y)]++;
        bands.run(500, 1080, [&](int f, int e) { inner_rows += e - f; });
    });
    for (const auto& s : seen) ASSERT_EQ(s.load(), 1);
    // Each outer band adds one full inner pass: with 4 bands, 4 * 500 = 2000.
    EXPECT_EQ(inner_rows.load(), 500 * RowBands::band_count(2340, 1080));
}

TEST(RowBands, WhatTheCallersBandThrowsComesOutAfterTheOthersAreDone) {
    RowBands bands;
    std::atomic<int> rows{0};
    EXPECT_THROW(bands.run(2340, 1080,
                           [&](int first, int end) {
                               if (first == 0) throw std::runtime_error("band");
                               rows += end - first;
                           }),
                 std::runtime_error);
    const int bands_n = RowBands::band_count(2340, 1080);
    // The throwing band holds the first 2340 / n rows: with 8 bands that is 292, leaving 2048.
    // With a single band nothing is added before the throw.
    EXPECT_EQ(rows.load(), bands_n == 1 ? 0 : 2340 - 2340 / bands_n) << "every other band ran to its end";
    EXPECT_EQ(visits(bands, 2340, 1080), std::vector<int>(2340, 1)) << "and the threads still serve";
}

}  // namespace
}  // namespace lbar
