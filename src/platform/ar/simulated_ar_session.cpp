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
    settles_at_.reset();
    set_state(ArSessionState::CheckingAvailability);
    check_done_ = frame_ + setup_.check_frames;
    if (setup_.check_frames <= 0) finish_check();
}

void SimulatedArSession::finish_check() {
    check_done_.reset();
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
    install_done_ = frame_ + setup_.install_frames;
    if (setup_.install_frames <= 0) finish_install();
}

void SimulatedArSession::finish_install() {
    install_done_.reset();
    found_ = setup_.install_succeeds ? ArSessionState::Ready : ArSessionState::NeedsInstall;
    set_state(found_);
}

void SimulatedArSession::enter_timed(ArSessionState s, std::optional<int> frames) {
    set_state(s);
    if (!frames) {
        settles_at_.reset();
        return;
    }
    settles_at_ = frame_ + *frames;
    if (*frames <= 0) settle();
}

void SimulatedArSession::settle() {
    settles_at_.reset();
    found_ = state_ == ArSessionState::Installing ? ArSessionState::Ready : ArSessionState::SessionTracking;
    set_state(found_);
}

void SimulatedArSession::reset() {
    ++resets_;
    planes_.clear();
    if (reset_listener_) reset_listener_();
    // Only a session that runs starts afresh; a device without one has nothing to reset.
    if (state_ != ArSessionState::Ready && state_ != ArSessionState::SessionInitializing &&
        state_ != ArSessionState::SessionTracking)
        return;
    found_ = ArSessionState::SessionInitializing;
    enter_timed(ArSessionState::SessionInitializing, setup_.initialising_frames);
}

void SimulatedArSession::advance_frame(long long frame) {
    if (frame > frame_) frame_ = frame;
    if (check_done_ && frame_ >= *check_done_) finish_check();
    if (install_done_ && frame_ >= *install_done_) finish_install();
    if (settles_at_ && frame_ >= *settles_at_) settle();
    planes_ = seen_planes_;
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
    seen_planes_.erase(it);
    return {};
}

}  // namespace lbar
