/*
 * Keeps the components of one frame hook in slot order and splits them into stretches, each run by
 * a single loop. New components queue up until take_incoming moves them into the arrays, before a
 * run or a drop. Each component stores its slot for this hook, so refresh finds its state without
 * a search. State changes pass through set_state, which keeps the unready count right;
 * drop_destroyed recounts it while closing the gaps.
 */
#include "platform/frame_list.h"

#include "platform/engine.h"
#include "platform/registry.h"

namespace lbar {

namespace {
FrameStretchRun mixed_run_for(FrameHook hook) {
    switch (hook) {
        case kUpdateHook: return &run_frame_stretch<Component, kUpdateHook>;
        case kLateUpdateHook: return &run_frame_stretch<Component, kLateUpdateHook>;
        case kFixedUpdateHook: break;
    }
    return &run_frame_stretch<Component, kFixedUpdateHook>;
}
}  // namespace

FrameList::FrameList(Engine& engine, FrameHook hook, const char* hook_name)
    : engine_(&engine), hook_(frame_hook_index(hook)), hook_name_(hook_name), mixed_run_(mixed_run_for(hook)) {}

unsigned FrameList::state_of(const Component& c) {
    return (c.started_ ? unsigned{kStarted} : 0u) | (c.enabled_ ? unsigned{kEnabled} : 0u) |
           (c.owner_active_ && !c.destroyed_ ? unsigned{kActive} : 0u);
}

FrameStretchRun FrameList::run_of(const Component& c) const {
    const FrameStretchRun own = c.type().frame_runs[hook_];
    return own ? own : mixed_run_;
}

void FrameList::add(Component& c) {
    c.frame_slots_[hook_] = static_cast<std::uint32_t>(size());
    // Starts as kReady, which unready_ does not count, so set_state adds one exactly when the real
    // state differs.
    incoming_.push_back({&c, kReady});
    set_state(incoming_.back().state, state_of(c));
}

void FrameList::take_incoming() {
    for (const Incoming& e : incoming_) {
        components_.push_back(e.component);
        states_.push_back(e.state);
        add_to_stretches(static_cast<std::uint32_t>(components_.size() - 1), run_of(*e.component));
    }
    incoming_.clear();
}

std::uint8_t& FrameList::state_at(std::uint32_t slot) {
    // Slots run on from the entries into the queue: with 5 entries, slot 6 is incoming_[1].
    return slot < states_.size() ? states_[slot] : incoming_[slot - states_.size()].state;
}

// Extends the stretches by the entry at `slot`, the newest: a second component of a
// type in a row takes the first out of the mixed stretch into a stretch of their own.
void FrameList::add_to_stretches(std::uint32_t slot, FrameStretchRun type_run) {
    const bool same_type = type_run == last_run_ && type_run != mixed_run_;
    last_run_ = type_run;
    if (!stretches_.empty() && stretches_.back().end == slot) {
        Stretch& last = stretches_.back();
        if (last.run == type_run || (last.run == mixed_run_ && !same_type)) {
            last.end = slot + 1;
            return;
        }
        if (last.run == mixed_run_ && same_type) {
            // For types A, B, B the mixed stretch [0,2) shrinks to [0,1) and B gets [1,3); a mixed
            // stretch left empty is removed.
            if (--last.end == last.begin) stretches_.pop_back();
            stretches_.push_back({slot - 1, slot + 1, type_run});
            return;
        }
    }
    stretches_.push_back({slot, slot + 1, mixed_run_});
}

void FrameList::refresh(const Component& c) {
    const std::uint32_t slot = c.frame_slots_[hook_];
    if (slot == Component::kNoFrameSlot) return;
    std::uint8_t& state = state_at(slot);
    // state_of never yields kFailing, so it is carried over; otherwise the next good call would
    // not reach recovered.
    set_state(state, state_of(c) | (state & kFailing));
}

void FrameList::drop_destroyed() {
    take_incoming();
    const std::size_t n = components_.size();
    std::size_t out = 0;
    // Rebuilt from nothing, since a removal can bring one type together: A, B, A without B becomes
    // one stretch of A.
    stretches_.clear();
    last_run_ = nullptr;
    unready_ = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Component& c = *components_[i];
        if (c.destroyed_) {
            c.frame_slots_[hook_] = Component::kNoFrameSlot;
            continue;
        }
        const auto slot = static_cast<std::uint32_t>(out++);
        c.frame_slots_[hook_] = slot;
        // out never passes i, so this overwrites only entries already read.
        components_[slot] = &c;
        states_[slot] = states_[i];
        unready_ += states_[slot] != kReady;
        add_to_stretches(slot, run_of(c));
    }
    components_.resize(out);
    states_.resize(out);
}

void FrameList::failed(std::size_t i, const std::exception& e) {
    // Makes all_ready() false, so the loops look at each state until recovered clears the bit.
    set_state(states_[i], states_[i] | kFailing);
    Component& c = *components_[i];
    if (c.note_hook_failure(hook_name_, e.what())) engine_->report_exception(c.type_name() + "." + hook_name_, e.what());
}

void FrameList::recovered(std::size_t i) {
    set_state(states_[i], states_[i] & ~unsigned{kFailing});
    components_[i]->note_hook_success(hook_name_);
}

}  // namespace lbar
