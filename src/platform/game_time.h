#pragma once
// Simulated time. Nothing reads the machine's clock during a run.
#include <cstdint>

namespace lbar {

struct GameTime {
    double time = 0;             // game time: advances by frame time x time scale
    double unscaled_time = 0;    // advances by frame time
    double delta_time = 0;       // game seconds of the current frame
    double unscaled_delta_time = 0;
    double time_scale = 1;
    double fixed_delta_time = 0.02;
    double fixed_time = 0;
    long long frame_count = 0;
    int target_frame_rate = 60;
    // Simulated wall clock: milliseconds since the Unix epoch.
    std::int64_t wall_clock_start_ms = 1767225600000;  // 2026-01-01T00:00:00Z
    std::int64_t wall_clock_ms() const {
        return wall_clock_start_ms + static_cast<std::int64_t>(unscaled_time * 1000.0);
    }
    double frame_time() const { return 1.0 / (target_frame_rate > 0 ? target_frame_rate : 60); }
};

}  // namespace lbar
