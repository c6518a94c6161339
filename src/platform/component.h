#pragma once
// Components: the behaviour attached to scene objects. The engine calls the hooks in
// the frame order of Engine::step; routines and delayed calls belong to the
// component and end with it.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/object.h"
#include "platform/routine.h"
#include "platform/value.h"

namespace lbar {

struct TypeInfo;
class Log;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& game_object() const { return *owner_; }
    Engine& engine() const { return owner_->engine(); }
    const TypeInfo& type() const { return *type_; }
    const std::string& type_name() const;
    bool destroyed() const { return destroyed_; }
    bool started() const { return started_; }

    // A disabled component gets no per-frame, after-frame or fixed-step calls.
    bool enabled() const { return enabled_; }
    void set_enabled(bool e) { enabled_ = e; }
    bool is_active_and_enabled() const {
        return enabled_ && !destroyed_ && owner_->active_in_hierarchy();
    }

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
    GameObject* owner_ = nullptr;  // the owner holds this component
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    // The per-frame hooks that failed the last time they ran, with their texts: a hook
    // that fails the same way every frame is logged once, not once a frame.
    std::vector<std::pair<std::string_view, std::string>> failing_hooks_;
    // Whether this failure of the hook is news (not the text it failed with last time).
    bool note_hook_failure(std::string_view hook, std::string_view text);
    void note_hook_success(std::string_view hook);
};

template <class T>
T& GameObject::add_component() {
    return dynamic_cast<T&>(add_component(std::type_index(typeid(T))));
}

}  // namespace lbar
