#pragma once
// The simulated AR session: a device whose availability check, provider install and
// session start take the frames the scenario gives them. The simulator advances it
// once a frame, before the frame's scripts run, so that a routine that looks once a
// frame sees every state for as many frames as it lasts.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ar/ar_session.h"

namespace lbar {

// What the simulated device can do, as the scenario's `device.ar` says.
struct SimulatedArSetup {
    ArSessionState availability = ArSessionState::Ready;  // what the check finds
    int check_frames = 1;                                 // frames a check takes
    bool install_succeeds = true;
    int install_frames = 3;
    // With availability "installing": frames in that state, from the one in which the
    // check finishes; the next frame is "ready".
    int installing_frames = 3;
    // Frames "initialising" lasts before "tracking" (after a check that finds it, or a
    // reset); none: for ever.
    std::optional<int> initialising_frames = 5;
};

struct ArStateChange {
    long long frame = 0;
    ArSessionState state = ArSessionState::None;
    friend bool operator==(const ArStateChange&, const ArStateChange&) = default;
};

class SimulatedArSession final : public ArSession {
public:
    explicit SimulatedArSession(SimulatedArSetup setup = {}) : setup_(setup), found_(setup.availability) {}

    // Before the first frame: what the device can do.
    void configure(const SimulatedArSetup& setup) {
        setup_ = setup;
        found_ = setup.availability;
    }
    const SimulatedArSetup& setup() const { return setup_; }

    ArSessionState state() const override { return state_; }
    void check_availability() override;
    bool checking() const override { return check_done_.has_value(); }
    void install_provider() override;
    bool installing_provider() const override { return install_done_.has_value(); }
    void reset() override;
    void start_session() override;
    const std::vector<ArPlane>& planes() const override { return planes_; }

    // The surfaces the camera can see, as the scenario sets them. The session finds
    // them in the next frame's step; a reset drops what it found, and what is still
    // there is found again in the frame after. Each returns an error text, empty when
    // it went through: an add of an id there is already, an update or a remove of an
    // id that is not.
    std::string add_plane(const ArPlane& plane);
    // Fields left none keep their value.
    std::string update_plane(const std::string& id, std::optional<Vec3> center, std::optional<Vec2> size,
                             std::optional<Vec3> normal);
    std::string remove_plane(const std::string& id);

    const std::vector<ArTrackedImage>& tracked_images() const override { return images_; }
    const ArTrackedImagesChanged& tracked_images_changed() const override { return report_; }
    // A reference image in view, as the scenario sets it. The next frame's step
    // reports it: added when the session does not follow it yet (and it is tracked or
    // limited), updated when it does. A remove takes it out of view: the next report
    // has it as removed.
    void show_image(const std::string& name, ArTrackingState state, const ArPose& pose);
    void hide_image(const std::string& name);
    // The printed sizes by reference image name, for the images the session reports.
    void set_image_sizes(std::vector<std::pair<std::string, Vec2>> sizes) { image_sizes_ = std::move(sizes); }

    // Step 1 of frame `frame`: what is due by then finishes. Frames only go forward.
    void advance_frame(long long frame);

    // The state at the start and every change since, with the frame it came in.
    const std::vector<ArStateChange>& history() const { return history_; }
    int resets() const { return resets_; }
    // Called by each reset: whatever tracks images and planes drops them here.
    void set_reset_listener(std::function<void()> listener) { reset_listener_ = std::move(listener); }

private:
    void set_state(ArSessionState s);
    void finish_check();
    void finish_install();
    // Enters a state that lasts `frames` (none: for ever) before it settles.
    void enter_timed(ArSessionState s, std::optional<int> frames);
    void settle();

    SimulatedArSetup setup_;
    ArSessionState state_ = ArSessionState::None;
    // What a check finds now: the scenario's availability until an install or the
    // session's start changes what the device is.
    ArSessionState found_;
    long long frame_ = 0;
    std::optional<long long> check_done_;    // the frame the running check finishes in
    std::optional<long long> install_done_;  // the frame the running install finishes in
    std::optional<long long> settles_at_;    // installing -> ready, initialising -> tracking
    std::vector<ArStateChange> history_{{0, ArSessionState::None}};
    int resets_ = 0;
    std::function<void()> reset_listener_;
    std::vector<ArPlane> seen_planes_;  // what the camera can see
    std::vector<ArPlane> planes_;       // what the session has found
    struct SeenImage {
        std::string name;
        ArTrackingState state;
        ArPose pose;
    };
    void report_images();
    std::vector<SeenImage> seen_images_;
    std::vector<ArTrackedImage> images_;
    ArTrackedImagesChanged report_;
    std::vector<std::pair<std::string, Vec2>> image_sizes_;
    int next_image_id_ = 1;
};

}  // namespace lbar
