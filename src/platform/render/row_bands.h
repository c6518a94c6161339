#pragma once
// Splits a full-screen pass into bands of rows run on a few threads. Every row is
// computed on its own, so the pixels come out the same whatever the split.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace lbar {

// Worker threads kept for the life of their owner (a render target), so that a pass
// costs a wake-up instead of a thread start. Passes are run one at a time; a pass
// asked for while another runs (from a band, or another thread) runs on its caller.
class RowBands {
public:
    RowBands() = default;
    ~RowBands();
    RowBands(const RowBands&) = delete;
    RowBands& operator=(const RowBands&) = delete;

    // Calls body(first_row, end_row) over [0, rows) in bands; returns when all are done.
    template <class Body>
    void run(int rows, int row_width, Body&& body) {
        using B = std::remove_reference_t<Body>;
        run_bands(rows, row_width, const_cast<void*>(static_cast<const void*>(&body)),
                  [](void* b, int first, int end) { (*static_cast<B*>(b))(first, end); });
    }

    // How many bands a pass of this size is split into.
    static int band_count(int rows, int row_width);
    // Threads started so far.
    int workers() const;

private:
    using Call = void (*)(void*, int, int);
    void run_bands(int rows, int row_width, void* body, Call call);
    void start_workers(int wanted);
    void work(int index, unsigned long long seen);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
    bool busy_ = false;
    unsigned long long generation_ = 0;  // one per pass handed to the workers
    // The pass in hand: band b of `bands_` covers rows [rows_ * b / bands_, rows_ * (b + 1) / bands_).
    void* body_ = nullptr;
    Call call_ = nullptr;
    int rows_ = 0;
    int bands_ = 0;
    int helpers_ = 0;  // workers that take a band of this pass: worker i takes band i + 1
    int pending_ = 0;  // their bands not finished yet
};

}  // namespace lbar
