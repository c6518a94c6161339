/*
 * Passes a component's routines, delayed calls and state changes on to the engine, reached through
 * its owner, and remembers which hooks are failing so that repeats can be told from news.
 */
#include "platform/component.h"

#include "platform/engine.h"
#include "platform/registry.h"

namespace lbar {

const std::string& Component::type_name() const { return type_->name; }

void Component::frame_state_changed() {
    // Only components the engine has taken in (awoken) have entries.
    if (frame_slots_ == decltype(frame_slots_){kNoFrameSlot, kNoFrameSlot, kNoFrameSlot}) return;
    engine().refresh_frame_state(*this);
}

// Keeps only the address of info, which must therefore outlive the component.
void Component::bind_type(const TypeInfo& info) {
    type_ = &info;
    type_key_ = info.key;
}

void Component::start_routine(Routine r) { engine().start_routine(*this, std::move(r)); }

void Component::stop_all_routines() { engine().stop_routines(*this); }

void Component::invoke(std::string operation, double delay) {
    engine().add_invoke(*this, std::move(operation), delay);
}

void Component::cancel_invoke() { engine().cancel_invokes(*this); }

Log& Component::log() const { return engine().log(); }

// Texts "a", "a", "b" from one hook return true, false, true.
bool Component::note_hook_failure(std::string_view hook, std::string_view text) {
    if (!failing_hooks_) failing_hooks_ = std::make_unique<std::vector<std::pair<std::string_view, std::string>>>();
    for (auto& [h, t] : *failing_hooks_) {
        if (h != hook) continue;
        if (t == text) return false;
        t = text;
        return true;
    }
    // The text is copied but the hook name stays a view, so its characters must outlive the entry.
    failing_hooks_->emplace_back(hook, text);
    return true;
}

void Component::note_hook_success(std::string_view hook) {
    if (!failing_hooks_) return;
    std::erase_if(*failing_hooks_, [&](const auto& f) { return f.first == hook; });
    // Back to null, so later successes return at the first test.
    if (failing_hooks_->empty()) failing_hooks_.reset();
}

}  // namespace lbar
