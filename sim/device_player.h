#pragma once
// The simulated device and host: carries out scenario events when they are due, in the
// first step of a frame, and replays walks and GPX tracks fix by fix.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/engine.h"
#include "sim/gps_receiver.h"
#include "sim/recorder.h"
#include "sim/scenario.h"
#include "sim/track.h"

namespace lbar::sim {

class DevicePlayer {
public:
    // start: where the phone is from the start (device.location), if it is known; gps
    // and seed: its receiver's quality model and noise seed. The first fix goes to the
    // provider at once.
    DevicePlayer(Engine& engine, Recorder& rec, SimulatedLocationProvider& location, SimulatedDeviceSensors& device,
                 std::optional<LatLon> start, const std::optional<GpsSetup>& gps, std::uint64_t seed);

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
    // The walk's or replay's fixes and the receiver's own, in time order, to `time`
    // (its own fixes at `time` too when `inclusive`).
    void play_receiver(double time, bool inclusive);
    void move_to(double lat, double lon, const char* source);
    void deliver(const std::optional<GpsFix>& fix);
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
    GpsReceiver receiver_;
    const char* truth_source_ = "device";  // where the true position last came from
};

}  // namespace lbar::sim
