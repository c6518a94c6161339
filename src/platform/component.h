#pragma once
// Components: the behaviour attached to scene objects. The engine calls the hooks in
// the frame order of Engine::step; routines and delayed calls belong to the
// component and end with it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/object.h"
#include "platform/routine.h"
#include "platform/value.h"

namespace lbar {

struct TypeInfo;
class Log;

// The per-frame hooks of a component type, a bit each: the frame calls a component's
// hook only when its type overrides it.
enum FrameHook : unsigned {
    kUpdateHook = 1u,
    kLateUpdateHook = 2u,
    kFixedUpdateHook = 4u,
};
inline constexpr unsigned kAllFrameHooks = kUpdateHook | kLateUpdateHook | kFixedUpdateHook;
inline constexpr std::size_t kFrameHookCount = 3;

// Its address names a component type, for look-ups by type without walking the class
// hierarchy.
template <class T>
inline constexpr char component_type_key = 0;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& game_object() const { return *owner_; }
    Engine& engine() const { return owner_->engine(); }
    const TypeInfo& type() const { return *type_; }
    // &component_type_key<T> of the registered type this component was made as.
    const void* type_key() const { return type_key_; }
    const std::string& type_name() const;
    bool destroyed() const { return destroyed_; }
    bool started() const { return started_; }

    // A disabled component gets no per-frame, after-frame or fixed-step calls.
    bool enabled() const { return enabled_; }
    void set_enabled(bool e) {
        if (enabled_ == e) return;
        enabled_ = e;
        frame_state_changed();
    }
    bool is_active_and_enabled() const { return enabled_ && !destroyed_ && owner_active_; }

    // Hooks.
    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void fixed_update() {}
    virtual void on_app_pause(bool /*paused*/) {}
    virtual void on_destroy() {}

    // Runs the routine at once up to its first wait, then from the engine's frame loop.
    void start_routine(Routine r);
    void stop_all_routines();
    // Calls the operation of that name on this component after `delay` seconds of
    // game time (at the earliest next frame).
    void invoke(std::string operation, double delay);
    void cancel_invoke();

protected:
    Log& log() const;

private:
    friend class GameObject;
    friend class Engine;
    friend class FrameList;
    static constexpr std::uint32_t kNoFrameSlot = UINT32_MAX;
    void bind_type(const TypeInfo& info);
    void set_owner_active(bool active) {
        if (owner_active_ == active) return;
        owner_active_ = active;
        frame_state_changed();
    }
    // Tells the frame's lists that started, enabled, active or destroyed changed.
    void frame_state_changed();
    GameObject* owner_ = nullptr;  // the owner holds this component
    const TypeInfo* type_ = nullptr;
    const void* type_key_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    // The owner's active_in_hierarchy, kept here by the owner: the frame's checks read
    // the component alone.
    bool owner_active_ = false;
    // This component's entry in each per-frame hook's list, when it has one.
    std::array<std::uint32_t, kFrameHookCount> frame_slots_{kNoFrameSlot, kNoFrameSlot, kNoFrameSlot};
    // The per-frame hooks that failed the last time they ran, with their texts: a hook
    // that fails the same way every frame is logged once, not once a frame. Made on
    // the first failure: few components ever have one, and every component is smaller
    // without the list.
    std::unique_ptr<std::vector<std::pair<std::string_view, std::string>>> failing_hooks_;
    // Whether this failure of the hook is news (not the text it failed with last time).
    bool note_hook_failure(std::string_view hook, std::string_view text);
    void note_hook_success(std::string_view hook);
};

// The per-frame hooks T overrides. A hook whose member cannot be named plainly (an
// overload, a private override) counts as overridden: calling it costs a call, skipping
// it would lose one.
template <class T>
constexpr unsigned frame_hooks_of() {
    unsigned hooks = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::update), void (Component::*)()>; })
        hooks |= kUpdateHook;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::late_update), void (Component::*)()>; })
        hooks |= kLateUpdateHook;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>; })
        hooks |= kFixedUpdateHook;
    return hooks;
}

template <class T>
T* GameObject::get_component() const {
    for (const auto& c : components_) {
        // The exact type first: most look-ups name the type a component was made as.
        if (c->type_key() == &component_type_key<T>) return static_cast<T*>(c.get());
        if constexpr (!std::is_final_v<T>)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
T& GameObject::add_component() {
    return dynamic_cast<T&>(add_component(std::type_index(typeid(T))));
}

}  // namespace lbar
