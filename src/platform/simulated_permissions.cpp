/*
 * Plays the user's side of permission dialogs on a frame clock. request() stamps a permission with
 * the frame its answer is due, and advance_frame() settles those that have come due and tells the
 * sink. set_reply() and request() create a record on first use, while the const queries read a
 * missing record as granted. The visible state is derived from the record's pending answer and
 * flags, not stored.
 */
#include "platform/simulated_permissions.h"

#include <algorithm>

namespace lbar {

std::string_view permission_reply_name(PermissionReply reply) {
    switch (reply) {
        case PermissionReply::Granted: return "granted";
        case PermissionReply::Grant: return "grant";
        case PermissionReply::Deny: return "deny";
    }
    return "granted";
}

// Searches through permission_reply_name(), so the spellings live in one place; a new reply must
// join this list to be parsed.
std::optional<PermissionReply> permission_reply_from_name(std::string_view name) {
    for (const auto r : {PermissionReply::Granted, PermissionReply::Grant, PermissionReply::Deny})
        if (permission_reply_name(r) == name) return r;
    return std::nullopt;
}

std::string_view permission_state_name(PermissionState state) {
    switch (state) {
        case PermissionState::NotAsked: return "not_asked";
        case PermissionState::Asking: return "asking";
        case PermissionState::Granted: return "granted";
        case PermissionState::Denied: return "denied";
    }
    return "not_asked";
}

SimulatedPermissions::Permission* SimulatedPermissions::find(std::string_view name) {
    const auto it = std::find_if(permissions_.begin(), permissions_.end(), [&](const auto& p) { return p.name == name; });
    return it == permissions_.end() ? nullptr : &*it;
}

const SimulatedPermissions::Permission* SimulatedPermissions::find(std::string_view name) const {
    const auto it = std::find_if(permissions_.begin(), permissions_.end(), [&](const auto& p) { return p.name == name; });
    return it == permissions_.end() ? nullptr : &*it;
}

// The reference holds only until another record is added, since permissions_ may then reallocate.
SimulatedPermissions::Permission& SimulatedPermissions::entry(std::string_view name) {
    if (Permission* p = find(name)) return *p;
    Permission p;
    p.name = name;
    permissions_.push_back(std::move(p));
    return permissions_.back();
}

// An open question keeps its due frame, but its answer follows the new reply.
void SimulatedPermissions::set_reply(std::string_view name, PermissionReply reply) {
    Permission& p = entry(name);
    p.reply = reply;
    p.granted = reply == PermissionReply::Granted;
    p.refused = false;
}

PermissionReply SimulatedPermissions::reply(std::string_view name) const {
    const Permission* p = find(name);
    return p ? p->reply : PermissionReply::Granted;
}

bool SimulatedPermissions::granted(std::string_view name) const {
    const Permission* p = find(name);
    return !p || p->granted;
}

PermissionState SimulatedPermissions::state_of(const Permission& p) {
    // A pending answer outranks both flags, which still hold the previous outcome while the user
    // is being asked again.
    if (p.answer_at) return PermissionState::Asking;
    if (p.granted) return PermissionState::Granted;
    return p.refused ? PermissionState::Denied : PermissionState::NotAsked;
}

PermissionState SimulatedPermissions::state(std::string_view name) const {
    const Permission* p = find(name);
    return p ? state_of(*p) : PermissionState::Granted;
}

void SimulatedPermissions::request(std::string_view name) {
    Permission& p = entry(name);
    if (p.answer_at) return;
    // Asked in frame 10, the answer is due in frame 13. A permission that is already granted goes
    // through the same wait.
    p.answer_at = frame_ + answer_frames;
    open_.push_back(p.name);
    requests_.push_back(p.name);
}

void SimulatedPermissions::advance_frame(long long frame) {
    // The clock never runs backwards; an older frame number leaves it unchanged.
    frame_ = std::max(frame_, frame);
    // The sink may ask again: the questions put from here on wait behind these.
    const std::vector<std::string> asked = std::move(open_);
    open_.clear();
    std::vector<std::string> still_open;
    for (const auto& name : asked) {
        Permission& p = entry(name);
        if (!p.answer_at || *p.answer_at > frame_) {
            still_open.push_back(name);
            continue;
        }
        // Cleared before the sink runs, so a request for the same permission from inside it opens
        // a new question instead of being dropped as a duplicate.
        p.answer_at.reset();
        // A refusal holds until the next request; a grant holds for the run.
        p.granted = p.reply != PermissionReply::Deny;
        p.refused = !p.granted;
        if (sink_) sink_(p.name, p.granted);
    }
    // Unanswered questions go in front of those the sink added: with B still waiting and C just
    // asked, the order is B, C.
    open_.insert(open_.begin(), still_open.begin(), still_open.end());
}

std::vector<SimulatedPermissions::Entry> SimulatedPermissions::states() const {
    std::vector<Entry> out;
    for (const auto& p : permissions_) out.push_back({p.name, state_of(p)});
    return out;
}

}  // namespace lbar
