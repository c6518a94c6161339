#pragma once
// The simulated device and host: carries out scenario events when they are due, in the
// first step of a frame, and replays walks and GPX tracks fix by fix.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/engine.h"
#include "sim/recorder.h"
#include "sim/scenario.h"
#include "sim/track.h"

namespace lbar::sim {

class DevicePlayer {
public:
    // has_fix: the phone knows where it is from the start.
    DevicePlayer(Engine& engine, Recorder& rec, SimulatedLocationProvider& location, SimulatedDeviceSensors& device,
                 bool has_fix);

    // Carried out in the first frame that starts at or after its time; equal times keep
    // the order they were added in.
    void add(ScenarioEvent ev);

    // Step 1 of a frame: touches age, then every event and track fix due by this
    // frame's start, in the order of their times.
    void apply_due();

    bool all_applied() const { return events_.empty(); }

private:
    // A touch that stays down until `until`, sliding from `from` to `to`.
    struct Hold {
        int finger;
        double since;
        double until;
        Vec2 from;
        Vec2 to;
    };

    void age_touch(Touch& t, double now);
    void play_track(double time);
    void give_fix(double lat, double lon, const char* source);
    void apply(const ScenarioEvent& ev);
    void set_attitude(const Quat& q, const char* source, std::optional<Vec2> view);

    Engine& engine_;
    Recorder& rec_;
    SimulatedLocationProvider& location_;
    SimulatedDeviceSensors& device_;
    std::map<std::string, ArPose> image_poses_;  // where each image was last put
    std::deque<ScenarioEvent> events_;             // not yet carried out, by time
    int next_finger_ = 0;
    std::vector<Hold> holds_;
    Track track_;  // the walk or GPX replay in progress
    const char* track_source_ = "walk";
    bool has_fix_;
};

}  // namespace lbar::sim
