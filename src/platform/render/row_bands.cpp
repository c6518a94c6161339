/*
 * Runs one pass as consecutive bands of rows, the first on the caller's thread and the others on
 * workers that sleep between passes. run_bands publishes the pass under mutex_, raises generation_
 * and wakes the workers, which run their bands unlocked and count pending_ down. The caller waits
 * for zero before returning, since the workers hold a bare pointer to its body.
 */
#include "platform/render/row_bands.h"

#include <algorithm>
#include <system_error>

namespace lbar {

namespace {

constexpr std::size_t kPixelsPerBand = 1 << 17;  // below this a band costs more than it saves
constexpr int kMaxBands = 8;

}  // namespace

RowBands::~RowBands() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

int RowBands::band_count(int rows, int row_width) {
    const std::size_t pixels =
        static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(row_width, 0));
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // 640 x 480 is 307200 pixels, which over 131072 gives 2 bands; tiny or empty passes still get
    // 1.
    return std::clamp(static_cast<int>(pixels / kPixelsPerBand), 1,
                      std::min({kMaxBands, hardware, std::max(rows, 1)}));
}

int RowBands::workers() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(threads_.size());
}

void RowBands::start_workers(int wanted) {
    while (static_cast<int>(threads_.size()) < wanted) {
        try {
            // The new worker counts the current generation as seen; run_bands raises it under the
            // same lock, so that pass is its first.
            threads_.emplace_back(&RowBands::work, this, static_cast<int>(threads_.size()), generation_);
        } catch (const std::system_error&) {
            return;  // no more threads to be had: the caller does the remaining bands
        }
    }
}

void RowBands::work(int index, unsigned long long seen) {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        // A smaller pass needs fewer helpers; the workers beyond them go back to sleep without
        // touching pending_.
        if (index >= helpers_) continue;
        void* const body = body_;
        const Call call = call_;
        const int rows = rows_, bands = bands_;
        lock.unlock();
        call(body, rows * (index + 1) / bands, rows * (index + 2) / bands);
        lock.lock();
        if (--pending_ == 0) done_.notify_one();
    }
}

void RowBands::run_bands(int rows, int row_width, void* body, Call call) {
    const int bands = band_count(rows, row_width);
    std::unique_lock lock(mutex_);
    if (bands == 1 || busy_) {
        lock.unlock();
        call(body, 0, rows);
        return;
    }
    start_workers(bands - 1);
    const int helpers = std::min(bands - 1, static_cast<int>(threads_.size()));
    busy_ = true;
    body_ = body;
    call_ = call;
    rows_ = rows;
    bands_ = bands;
    helpers_ = helpers;
    pending_ = helpers;
    ++generation_;
    lock.unlock();
    wake_.notify_all();

    auto finish = [&] {
        std::unique_lock relock(mutex_);
        done_.wait(relock, [&] { return pending_ == 0; });
        busy_ = false;
    };
    try {
        call(body, 0, rows / bands);
        // Bands that found no worker run here, so every row is covered even when threads could not
        // be started.
        for (int b = helpers + 1; b < bands; ++b) call(body, rows * b / bands, rows * (b + 1) / bands);
    } catch (...) {
        finish();  // the workers still read the body: it must outlive them
        throw;
    }
    finish();
}

}  // namespace lbar
