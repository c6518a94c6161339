#pragma once
// Writes a run's frames as PNG files behind its back: the next frame is simulated and
// drawn while the last ones are encoded and written, each file in the order given.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/texture.h"

namespace lbar::sim {

class FrameWriter {
public:
    // At most `depth` frames wait or are being written; a further one waits for room.
    explicit FrameWriter(std::size_t depth = 3);
    // Writes what is queued, then stops; errors found on the way are dropped, as the
    // run is ending by another error already (a normal end calls finish()).
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Creates `file` at once, so that a folder that cannot take it is reported at this
    // frame, and queues a copy of `picture` for it. Throws std::runtime_error naming
    // the file when it cannot be written: this one or an earlier one.
    void write(const std::filesystem::path& file, const Texture& picture);

    // Returns when every queued file is complete; throws as write() does.
    void finish();

private:
    struct Job {
        std::filesystem::path file;
        std::ofstream out;
        Texture picture;
    };

    void run(std::stop_token stop);
    void throw_if_failed();

    const std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Job> queue_;          // waiting, in order
    std::size_t busy_ = 0;           // being written: 0 or 1
    std::vector<Texture> spare_;     // pictures written, kept to be filled again
    std::optional<std::string> error_;
    std::jthread worker_;            // last: it uses all the above
};

}  // namespace lbar::sim
