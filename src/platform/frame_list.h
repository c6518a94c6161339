#pragma once
// The components one per-frame hook (update, late update, fixed update) is called on,
// in creation order, each with a copy of what the frame checks before the call
// (started, enabled, active), kept up to date by the events that change it: a frame
// reads contiguous arrays instead of every component's flags, and while every entry
// is ready, the array of components alone. Runs of two or more components of one type
// are called through that type's own loop, which calls the hook directly (inlined
// where the compiler can); components between such runs, each alone of its type,
// through one loop of virtual calls. Each loop keeps one try block for its whole run.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <vector>

#include "platform/component.h"

namespace lbar {

class Engine;
class FrameList;

// Runs entries [begin, end) of a list: their components and what the frame checks
// before calling each (FrameList::StateBit).
using FrameStretchRun = void (*)(FrameList& list, Component* const* components, const std::uint8_t* states,
                                 std::size_t begin, std::size_t end);

constexpr std::size_t frame_hook_index(FrameHook hook) {
    return hook == kUpdateHook ? 0 : hook == kLateUpdateHook ? 1 : 2;
}

class FrameList {
public:
    enum StateBit : std::uint8_t { kStarted = 1, kEnabled = 2, kActive = 4, kFailing = 8 };
    // Called without a second look: started, enabled, active, and its last call went through.
    static constexpr std::uint8_t kReady = kStarted | kEnabled | kActive;

    FrameList(Engine& engine, FrameHook hook, const char* hook_name);

    // Appends c, which is newer than every component in the list. It joins the entries
    // when the list next runs, so that they never move during a run.
    void add(Component& c);
    // Copies c's checked state into its entry, when it has one.
    void refresh(const Component& c);
    // One frame's calls, in creation order. Components added meanwhile wait for the next.
    // (Frames are not stepped from inside a hook.)
    void run() {
        if (!incoming_.empty()) take_incoming();
        Component* const* components = components_.data();
        const std::uint8_t* states = states_.data();
        for (std::size_t s = 0, count = stretches_.size(); s < count; ++s)
            stretches_[s].run(*this, components, states, stretches_[s].begin, stretches_[s].end);
    }
    // Drops the entries of destroyed components (at the end of a frame).
    void drop_destroyed();
    std::size_t size() const { return components_.size() + incoming_.size(); }

    // Whether every entry is ready (kReady): the loops call without looking at each.
    bool all_ready() const { return unready_ == 0; }
    // For the stretch loops: the hook of entry i threw (logged unless it failed the
    // same way last time), or ran through after failing.
    void failed(std::size_t i, const std::exception& e);
    void recovered(std::size_t i);

private:
    struct Stretch {
        std::uint32_t begin;
        std::uint32_t end;
        FrameStretchRun run;  // a type's own loop, or mixed_run_
    };
    struct Incoming {
        Component* component;
        std::uint8_t state;
    };
    static unsigned state_of(const Component& c);
    FrameStretchRun run_of(const Component& c) const;
    void add_to_stretches(std::uint32_t slot, FrameStretchRun type_run);
    void take_incoming();
    std::uint8_t& state_at(std::uint32_t slot);
    void set_state(std::uint8_t& state, unsigned to) {
        unready_ += static_cast<std::size_t>(to != kReady) - static_cast<std::size_t>(state != kReady);
        state = static_cast<std::uint8_t>(to);
    }

    Engine* engine_;
    std::size_t hook_;
    const char* hook_name_;
    // The loop of virtual calls, for components alone of their type in a row.
    FrameStretchRun mixed_run_;
    // The loop of the newest entry's type.
    FrameStretchRun last_run_ = nullptr;
    // The entries, in two arrays: while all are ready the loops read the first alone.
    std::vector<Component*> components_;
    std::vector<std::uint8_t> states_;
    std::vector<Stretch> stretches_;
    // Added since the list last ran, in order: size() before it was added is the slot
    // of each, which it keeps when it joins the entries.
    std::vector<Incoming> incoming_;
    // Entries (incoming ones too) whose state is not kReady.
    std::size_t unready_ = 0;
};

// The hook called on a T. A T is what its type's entries were made as, so a qualified
// call reaches the override a virtual one would, without the virtual call; a hook that
// cannot be named from here (a private override), or a T of Component, goes through
// the virtual call.
template <FrameHook H, class T>
inline void call_frame_hook(T& c) {
    if constexpr (H == kUpdateHook) {
        if constexpr (!std::is_same_v<T, Component> && requires(T& t) { t.T::update(); })
            c.T::update();
        else
            static_cast<Component&>(c).update();
    } else if constexpr (H == kLateUpdateHook) {
        if constexpr (!std::is_same_v<T, Component> && requires(T& t) { t.T::late_update(); })
            c.T::late_update();
        else
            static_cast<Component&>(c).late_update();
    } else {
        if constexpr (!std::is_same_v<T, Component> && requires(T& t) { t.T::fixed_update(); })
            c.T::fixed_update();
        else
            static_cast<Component&>(c).fixed_update();
    }
}

// The loop over a stretch of components made as T (as Component: of any type, through
// virtual calls). A throw ends the try block: it is reported for the component that
// threw and the loop resumes after it.
template <class T, FrameHook H>
void run_frame_stretch(FrameList& list, Component* const* components, const std::uint8_t* states,
                       std::size_t begin, std::size_t end) {
    std::size_t i = begin;
    while (i < end) {
        try {
            // While every entry of the list is ready, none needs a look of its own; a
            // hook that changes that is seen before the next call.
            for (; i < end && list.all_ready(); ++i) call_frame_hook<H>(static_cast<T&>(*components[i]));
            for (; i < end; ++i) {
                if (states[i] == FrameList::kReady) [[likely]] {
                    call_frame_hook<H>(static_cast<T&>(*components[i]));
                } else if (states[i] == (FrameList::kReady | FrameList::kFailing)) {
                    call_frame_hook<H>(static_cast<T&>(*components[i]));
                    list.recovered(i);
                }
            }
        } catch (const std::exception& ex) {
            list.failed(i, ex);
            ++i;
        }
    }
}

}  // namespace lbar
