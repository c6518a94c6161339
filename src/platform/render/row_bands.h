#pragma once
// Splits a full-screen pass into bands of rows run on a few threads. Every row is
// computed on its own, so the pixels come out the same whatever the split.
#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace lbar {

// Calls body(first_row, end_row) over [0, rows) in bands; returns when all are done.
template <class Body>
void for_row_bands(int rows, int row_width, Body&& body) {
    constexpr std::size_t kPixelsPerBand = 1 << 17;  // below this a thread costs more than it saves
    constexpr int kMaxBands = 8;
    const std::size_t pixels =
        static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(row_width, 0));
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int bands =
        std::clamp(static_cast<int>(pixels / kPixelsPerBand), 1, std::min({kMaxBands, hardware, std::max(rows, 1)}));
    if (bands == 1) {
        body(0, rows);
        return;
    }
    auto band = [rows, bands](int b) { return rows * b / bands; };
    std::vector<std::jthread> workers;
    workers.reserve(static_cast<std::size_t>(bands - 1));
    for (int b = 1; b < bands; ++b) {
        try {
            workers.emplace_back([&body, first = band(b), end = band(b + 1)] { body(first, end); });
        } catch (const std::system_error&) {
            body(band(b), band(b + 1));  // no thread to be had: do it here
        }
    }
    body(0, band(1));
}

}  // namespace lbar
