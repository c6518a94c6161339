/*
 * Plays an AR device frame by frame from settings and from what the scenario puts in view.
 * Requests such as a check, an install or a start set a state and a due frame, and advance_frame()
 * later completes what has come due. What the camera can see is kept apart from what the session
 * has found: the scenario edits the first, and each step carries it over into the second. A reset
 * clears only what was found, so whatever is still in view is found again in the next step.
 */
#include "platform/ar/simulated_ar_session.h"

#include <algorithm>

namespace lbar {

void SimulatedArSession::set_state(ArSessionState s) {
    if (s == state_) return;
    state_ = s;
    history_.push_back({frame_, s});
}

void SimulatedArSession::check_availability() {
    if (checking()) return;  // one check at a time, as a phone runs it
    // The timer of the state being left must go, or it would fire during the check and end it
    // early.
    settles_at_.reset();
    set_state(ArSessionState::CheckingAvailability);
    // A check begun in frame 10 with check_frames 1 finishes in frame 11; with 0 it finishes
    // within this call.
    check_done_ = frame_ + setup_.check_frames;
    if (setup_.check_frames <= 0) finish_check();
}

void SimulatedArSession::finish_check() {
    check_done_.reset();
    // Installing and initialising run on a timer from here; any other result simply stays until
    // something changes it.
    switch (found_) {
        case ArSessionState::Installing: enter_timed(found_, setup_.installing_frames); break;
        case ArSessionState::SessionInitializing: enter_timed(found_, setup_.initialising_frames); break;
        default: set_state(found_); break;
    }
}

void SimulatedArSession::install_provider() {
    if (installing_provider()) return;
    settles_at_.reset();
    set_state(ArSessionState::Installing);
    // With install_frames 3, an install begun in frame 10 shows as installing in frames 10, 11 and
    // 12 and ends in frame 13.
    install_done_ = frame_ + setup_.install_frames;
    if (setup_.install_frames <= 0) finish_install();
}

void SimulatedArSession::finish_install() {
    install_done_.reset();
    // The result is kept in found_ too, so that a later check reports it and not the availability
    // first configured.
    found_ = setup_.install_succeeds ? ArSessionState::Ready : ArSessionState::NeedsInstall;
    set_state(found_);
}

void SimulatedArSession::enter_timed(ArSessionState s, std::optional<int> frames) {
    set_state(s);
    // Without a length the state has no end, and an older timer must not end it.
    if (!frames) {
        settles_at_.reset();
        return;
    }
    settles_at_ = frame_ + *frames;
    if (*frames <= 0) settle();
}

void SimulatedArSession::settle() {
    settles_at_.reset();
    // Reads state_ before set_state() changes it: installing leads to ready, the other timed state
    // to tracking.
    found_ = state_ == ArSessionState::Installing ? ArSessionState::Ready : ArSessionState::SessionTracking;
    set_state(found_);
}

void SimulatedArSession::reset() {
    ++resets_;
    planes_.clear();
    images_.clear();
    // Emptied at once, so that readers later in this frame don't take up images that were just
    // dropped.
    report_ = {};
    // The listener runs on every reset, whatever the state, and before the state changes below. A
    // check or install in progress carries on.
    if (reset_listener_) reset_listener_();
    // Only a session that runs starts afresh; a device without one has nothing to reset.
    if (state_ != ArSessionState::Ready && state_ != ArSessionState::SessionInitializing &&
        state_ != ArSessionState::SessionTracking)
        return;
    found_ = ArSessionState::SessionInitializing;
    enter_timed(ArSessionState::SessionInitializing, setup_.initialising_frames);
}

void SimulatedArSession::start_session() {
    if (state_ != ArSessionState::Ready) return;
    found_ = ArSessionState::SessionInitializing;
    enter_timed(ArSessionState::SessionInitializing, setup_.initialising_frames);
}

void SimulatedArSession::advance_frame(long long frame) {
    // A smaller number than before leaves the clock where it is, but the steps below still run.
    if (frame > frame_) frame_ = frame;
    // A state entered here for one frame or more gets a due frame ahead of this one, so settle()
    // can't end it in the same step.
    if (check_done_ && frame_ >= *check_done_) finish_check();
    if (install_done_ && frame_ >= *install_done_) finish_install();
    if (settles_at_ && frame_ >= *settles_at_) settle();
    // Ray casts use this copy, so changes to the visible planes reach them only from the next
    // step.
    planes_ = seen_planes_;
    report_images();
}

void SimulatedArSession::report_images() {
    report_ = {};
    std::vector<ArTrackedImage> kept;
    for (auto& img : images_) {
        const auto seen = std::find_if(seen_images_.begin(), seen_images_.end(),
                                       [&](const SeenImage& s) { return s.name == img.name; });
        // The removed entry keeps the state and pose of the last report.
        if (seen == seen_images_.end()) {
            report_.removed.push_back(img);
            continue;
        }
        // A followed image shown with state None is still updated, not removed; only hiding it
        // takes it away.
        img.state = seen->state;
        img.pose = seen->pose;
        report_.updated.push_back(img);
        kept.push_back(img);
    }
    for (const auto& seen : seen_images_) {
        const bool followed =
            std::any_of(kept.begin(), kept.end(), [&](const ArTrackedImage& i) { return i.name == seen.name; });
        if (followed || seen.state == ArTrackingState::None) continue;
        Vec2 size{0, 0};
        // An image without a listed size keeps 0 by 0.
        for (const auto& [name, s] : image_sizes_)
            if (name == seen.name) size = s;
        // Ids count up and survive a reset: an image first found as 1, lost and found again might
        // come back as 2, never as 1.
        ArTrackedImage img{next_image_id_++, seen.name, seen.state, seen.pose, size};
        report_.added.push_back(img);
        kept.push_back(img);
    }
    images_ = std::move(kept);
}

// One entry per name: showing an image again changes its state and pose in place.
void SimulatedArSession::show_image(const std::string& name, ArTrackingState state, const ArPose& pose) {
    for (auto& s : seen_images_)
        if (s.name == name) {
            s.state = state;
            s.pose = pose;
            return;
        }
    seen_images_.push_back({name, state, pose});
}

void SimulatedArSession::hide_image(const std::string& name) {
    // Hidden and shown again between two steps, an image keeps its id, since only the steps
    // compare.
    std::erase_if(seen_images_, [&](const SeenImage& s) { return s.name == name; });
}

namespace {

auto find_plane(std::vector<ArPlane>& planes, const std::string& id) {
    return std::find_if(planes.begin(), planes.end(), [&](const ArPlane& p) { return p.id == id; });
}

}  // namespace

std::string SimulatedArSession::add_plane(const ArPlane& plane) {
    if (find_plane(seen_planes_, plane.id) != seen_planes_.end()) return "there is a plane \"" + plane.id + "\" already";
    seen_planes_.push_back(plane);
    return {};
}

// Only these three can change; the polygon and the estimated flag stay as they were added.
std::string SimulatedArSession::update_plane(const std::string& id, std::optional<Vec3> center,
                                             std::optional<Vec2> size, std::optional<Vec3> normal) {
    const auto it = find_plane(seen_planes_, id);
    if (it == seen_planes_.end()) return "there is no plane \"" + id + "\"";
    if (center) it->center = *center;
    if (size) it->size = *size;
    if (normal) it->normal = *normal;
    return {};
}

std::string SimulatedArSession::remove_plane(const std::string& id) {
    const auto it = find_plane(seen_planes_, id);
    if (it == seen_planes_.end()) return "there is no plane \"" + id + "\"";
    // The session's own copy still holds the plane until the next step.
    seen_planes_.erase(it);
    return {};
}

}  // namespace lbar
