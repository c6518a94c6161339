/*
 * Encodes and writes pictures on one worker thread while the caller goes on. write() opens the
 * file and queues a copy, run() takes jobs from the front, and finish() waits until none is left.
 * The queue, busy count, spare pictures and first error are shared under one mutex. A failure in
 * the worker is kept as text and thrown from a later write() or finish().
 */
#include "sim/frame_writer.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <stdexcept>

#include "platform/png.h"

namespace lbar::sim {

namespace {

std::string errno_text(int e) { return std::error_code(e, std::generic_category()).message(); }

}  // namespace

FrameWriter::FrameWriter(std::size_t depth)
    : depth_(std::max<std::size_t>(1, depth)), worker_([this](std::stop_token stop) { run(std::move(stop)); }) {}

FrameWriter::~FrameWriter() {
    worker_.request_stop();
    changed_.notify_all();
}

void FrameWriter::write(const std::filesystem::path& file, const Texture& picture) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(file.string() + ": cannot be written: " + errno_text(errno));
    std::unique_lock lock(mutex_);
    // With a depth of 3, two queued and one being written make 3 < 3 false, so the caller waits.
    // An error ends the wait too.
    changed_.wait(lock, [&] { return error_ || queue_.size() + busy_ < depth_; });
    throw_if_failed();
    Texture copy;
    if (!spare_.empty()) {
        copy = std::move(spare_.back());
        spare_.pop_back();
    }
    // The room found above stays free while unlocked as long as one thread calls write(), since
    // the worker never adds to the count.
    lock.unlock();
    // Assigning into a picture of the same size reuses its memory.
    copy = picture;
    lock.lock();
    queue_.push_back(Job{file, std::move(out), std::move(copy)});
    changed_.notify_all();
}

void FrameWriter::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
    throw_if_failed();
}

void FrameWriter::throw_if_failed() {
    if (error_) throw std::runtime_error(*error_);
}

void FrameWriter::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (true) {
        // Asked to stop, it still writes what is queued: those frames were drawn.
        changed_.wait(lock, stop, [&] { return !queue_.empty(); });
        if (queue_.empty()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // Set under the same lock as the pop, or finish() could see no work left while this file
        // is still unwritten.
        busy_ = 1;
        lock.unlock();

        const auto png = encode_png(job.picture);
        std::optional<std::string> why;
        if (png.empty()) {
            why = "out of memory to encode it";
        } else {
            job.out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            job.out.close();
            // errno is this thread's: it says why the write or the close just failed.
            if (job.out.fail()) why = errno_text(errno);
        }

        lock.lock();
        busy_ = 0;
        // The first failure is kept, and later jobs are still tried.
        if (why && !error_) error_ = job.file.string() + ": cannot be written: " + *why;
        spare_.push_back(std::move(job.picture));
        changed_.notify_all();
    }
}

}  // namespace lbar::sim
