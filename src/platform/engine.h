#pragma once
// The engine: scenes, objects, components, time, routines and the services the
// components reach the outside world through. One call of step() is one frame.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/component.h"
#include "platform/content.h"
#include "platform/device.h"
#include "platform/frame_list.h"
#include "platform/game_time.h"
#include "platform/host_bridge.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/routine.h"

namespace lbar {

class AppDataFolder;
class FrameRenderer;
class SettingsStore;
class Texture;

// A background scene load: loaded a few frames after it starts, activated at the
// end of the frame once loaded and allowed.
class SceneLoad {
public:
    explicit SceneLoad(std::string scene, bool found) : scene_(std::move(scene)), failed_(!found) {}
    const std::string& scene() const { return scene_; }
    bool is_done() const { return done_; }
    bool failed() const { return failed_; }
    float progress() const { return done_ ? 1.0f : loaded_ ? 0.9f : 0.9f * frames_ / kFrames; }
    bool allow_scene_activation = true;

private:
    friend class Engine;
    static constexpr int kFrames = 3;
    std::string scene_;
    bool failed_;
    int frames_ = 0;
    bool loaded_ = false;
    bool done_ = false;
};

// A service that keeps its own list of what it serves (animators, ...), made on first
// use and owned by the engine, so that no system walks the whole tree in a frame.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
};

// The services an engine runs with; the owner keeps them alive longer than the engine.
// While the engine lives, the settings store's warnings (a damaged entry) go to its log.
struct EngineServices {
    Log& log;
    const Content& content;
    SettingsStore& settings;
    AppDataFolder& app_data;
    HostBridge& host;
    LocationProvider& location;
    DeviceSensors& device;
};

struct EngineOptions {
    std::uint64_t seed = 1;
    int target_frame_rate = 60;
};

class Engine {
public:
    Engine(EngineServices services, EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    TypeRegistry& types() { return types_; }
    const TypeRegistry& types() const { return types_; }

    // Services.
    Log& log() const { return services_.log; }
    const Content& content() const { return services_.content; }
    SettingsStore& settings() const { return services_.settings; }
    AppDataFolder& app_data() const { return services_.app_data; }
    HostBridge& host() const { return services_.host; }
    LocationProvider& location() const { return services_.location; }
    DeviceSensors& device() const { return services_.device; }
    const Culture& culture() const { return services_.device.culture(); }
    Random& random() { return random_; }
    const GameTime& time() const { return time_; }
    void set_time_scale(double s) { time_.time_scale = s; }
    void set_target_frame_rate(int fps) { time_.target_frame_rate = fps > 0 ? fps : 60; }

    // Application: unload and quit as asked by the module or the host.
    using AppEvent = std::function<void(std::string_view what)>;
    void set_app_event_sink(AppEvent sink) { app_event_ = std::move(sink); }
    void unload_player();
    void quit();
    bool quit_requested() const { return quit_requested_; }

    // Scenes. A load "at once" replaces the active scene at the end of this frame.
    void load_scene(std::string_view name);
    std::shared_ptr<SceneLoad> load_scene_async(std::string_view name);
    const std::string& active_scene_name() const { return active_scene_; }
    using SceneListener = std::function<void(const std::string& name)>;
    void set_scene_listener(SceneListener l) { scene_listener_ = std::move(l); }
    // Replaces the active scene now (start-up, tests).
    void activate_scene_now(std::string_view name);

    // Objects.
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
    // Active objects only; "A/B/C" walks down from a top object named A.
    GameObject* find(std::string_view name_or_path) const;
    // Inactive objects too: a top object's path, or else any object of that name.
    GameObject* find_any(std::string_view name_or_path) const;
    // An object path as a person or a tool outside the module writes one: a name or
    // path as find (active objects) or, with include_inactive, find_any takes it; or
    // "#Type", the first active object in creation order that carries a component of
    // that type, which "#Type/Child/..." walks down from. No object: `missing` says
    // what is not there.
    struct PathLookup {
        GameObject* object = nullptr;
        std::string missing;
    };
    PathLookup find_by_path(std::string_view path, bool include_inactive) const;
    GameObject* find_with_tag(std::string_view tag) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
    Component* find_component(std::string_view type_name, bool include_inactive = false) const;
    template <class T>
    T* find_object_of_type(bool include_inactive = false) const {
        T* found = nullptr;
        search_objects(include_inactive, [&](GameObject& o) { return (found = o.get_component<T>()) != nullptr; });
        return found;
    }
    // Every object in scene order, a parent before its children, inactive ones too.
    void visit_objects(const std::function<void(GameObject&)>& fn) const;
    // Objects in scene order until `stop(object)` says true; with include_inactive
    // false only active ones (whose children, when inactive, are inactive too, so
    // their branches are skipped). Whether something stopped it.
    template <class F>
    bool search_objects(bool include_inactive, F&& stop) const {
        for (std::size_t i = 0; i < roots_.size(); ++i)
            if (search_below(*roots_[i], include_inactive, stop)) return true;
        return false;
    }

    // Whether `a` comes before `b` in scene order (a parent before its children, as
    // visit_objects goes): for lists kept in another order that must answer in this one.
    static bool before_in_scene(const GameObject& a, const GameObject& b);

    // A new empty object under `parent`, or at the top of the active scene.
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    // A copy of a template from the content; null (and an error in the log) when
    // there is no such template.
    GameObject* instantiate(std::string_view template_path, GameObject* parent = nullptr);
    // A copy of an existing object with its children and component fields.
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Destroyed at the end of the frame; immediate destroys happen now.
    void destroy(GameObject& object);
    void destroy_immediate(GameObject& object);

    // Messages: calls `operation` on every component of the object that has it.
    int send_message(GameObject& object, std::string_view operation, const Value& arg);

    // The frame. The input hook runs first (due host messages and device inputs).
    void set_input_hook(std::function<void()> hook) { input_hook_ = std::move(hook); }
    // Something wants the screen this frame (a capture or a frame dump).
    void request_render() { render_requested_ = true; }
    // The renderer and the screen buffer it draws into (made on first use).
    FrameRenderer& renderer();
    const Texture& screen_buffer();
    // The frame last rendered, or -1.
    long long rendered_frame() const;
    // Runs after the fixed-step hooks at every fixed step (physics), with the step.
    void add_fixed_step_system(std::function<void(double)> system) { fixed_systems_.push_back(std::move(system)); }
    // Runs every frame after the routines and delayed calls, before the after-frame
    // hooks (animation), with the frame's game time.
    void add_frame_system(std::function<void(double)> system) { frame_systems_.push_back(std::move(system)); }
    // The engine's one system of that type, made on first use with the engine.
    template <class S>
    S& system() {
        for (auto& [type, s] : systems_)
            if (type == std::type_index(typeid(S))) return static_cast<S&>(*s);
        auto made = std::make_unique<S>(*this);
        S& ref = *made;
        systems_.emplace_back(std::type_index(typeid(S)), std::move(made));
        return ref;
    }
    // The engine's system of that type if it was made, or null.
    template <class S>
    S* existing_system() const {
        for (const auto& [type, s] : systems_)
            if (type == std::type_index(typeid(S))) return static_cast<S*>(s.get());
        return nullptr;
    }
    void step();
    // App background/foreground: the pause hooks of all live components.
    void set_app_paused(bool paused);

    // Runs fn, logging what it throws at error level instead of letting it end the run.
    template <class F>
    void guarded(std::string_view what, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            report_exception(what, e.what());
        }
    }
    // The same for a component's hook; the "Type.hook" text is made only on failure,
    // since hooks run for every component every frame.
    template <class F>
    void guarded_hook(const Component& c, const char* hook, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            report_exception(c.type_name() + "." + hook, e.what());
        }
    }
    // The same for the per-frame hooks: a failure that repeats the hook's last one is
    // not logged again, so a fault that lasts fills the log with one line, not one a frame.
    template <class F>
    void guarded_frame_hook(Component& c, const char* hook, F&& fn) {
        try {
            fn();
            if (c.failing_hooks_) c.note_hook_success(hook);
        } catch (const std::exception& e) {
            if (c.note_hook_failure(hook, e.what())) report_exception(c.type_name() + "." + hook, e.what());
        }
    }

private:
    friend class GameObject;
    friend class Component;
    friend class FrameList;

    struct RoutineEntry {
        Component* owner;
        Routine routine;
    };
    struct InvokeEntry {
        Component* owner;
        std::string operation;
        double due;
        long long since_frame;
    };

    void report_exception(std::string_view what, std::string_view message);
    template <class F>
    static bool search_below(GameObject& o, bool include_inactive, F& stop) {
        if (o.destroyed() || (!include_inactive && !o.active_in_hierarchy())) return false;
        if (stop(o)) return true;
        // By index: a visit may add children, which are visited too.
        for (std::size_t i = 0; i < o.children().size(); ++i)
            if (search_below(*o.children()[i], include_inactive, stop)) return true;
        return false;
    }
    void register_component(Component& c);
    void refresh_frame_state(const Component& c);
    void awaken(GameObject& object);
    void destroy_now(GameObject& object);
    // Ends the components of the object and of all below it and marks it destroyed,
    // leaving it where it is.
    void end_object(GameObject& object);
    void destroy_component_state(Component& c);
    void start_routine(Component& owner, Routine r);
    void stop_routines(const Component& owner);
    void add_invoke(Component& owner, std::string op, double delay);
    void cancel_invokes(const Component& owner);
    bool wait_satisfied(RoutineWait& w, bool end_of_frame) const;
    void arm_wait(RoutineWait& w) const;
    void resume_routines(bool end_of_frame);
    void run_invokes();
    void finish_frame_structure();
    void replace_scene(const std::string& name);
    bool content_has_scene(std::string_view name) const;
    // The templates being built around an object, outermost first, and how deep it
    // nests: a template that includes itself is an error, not an endless recursion.
    struct BuildTrail {
        std::vector<std::string> templates;
        int depth = 0;
    };
    std::shared_ptr<GameObject> build_object(const Value& desc, GameObject* parent,
                                             std::vector<std::pair<Component*, const Value*>>& fields,
                                             const std::string& where, BuildTrail& trail);
    void apply_fields(const std::vector<std::pair<Component*, const Value*>>& fields,
                      GameObject* scope_root);
    void place(const std::shared_ptr<GameObject>& object, GameObject* parent);
    std::uint64_t next_id() { return ++last_id_; }

    EngineServices services_;
    TypeRegistry types_;
    Random random_;
    GameTime time_;
    double fixed_accumulator_ = 0;
    struct ClockSegment {
        double frame_time = 0;
        double scale = 1;
        double unscaled_start = 0;
        double game_start = 0;
        long long frames = 0;
    };
    ClockSegment clock_;
    std::uint64_t last_id_ = 0;

    // The live components whose types override update, late_update, fixed_update, by
    // frame_hook_index. Before the objects, so that it outlives them.
    std::array<FrameList, kFrameHookCount> frame_lists_;

    std::string active_scene_;
    std::vector<std::shared_ptr<GameObject>> roots_;
    // In creation order; destroyed ones stay until the end of the frame.
    std::vector<Component*> live_;
    std::vector<Component*> pending_start_;  // awake, not started yet
    bool lists_hold_destroyed_ = false;
    std::vector<RoutineEntry> routines_;
    std::vector<InvokeEntry> invokes_;
    std::vector<ObjectRef> pending_destroy_;
    std::optional<std::string> pending_scene_;
    std::vector<std::shared_ptr<SceneLoad>> async_loads_;
    bool render_requested_ = false;
    bool quit_requested_ = false;
    bool in_teardown_ = false;
    bool in_end_of_frame_ = false;
    bool in_frame_ = false;
    std::vector<std::shared_ptr<GameObject>> graveyard_;  // destroyed, freed at frame end

    std::function<void()> input_hook_;
    std::unique_ptr<FrameRenderer> renderer_;
    std::vector<std::function<void(double)>> fixed_systems_;
    std::vector<std::function<void(double)>> frame_systems_;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;
    SceneListener scene_listener_;
    AppEvent app_event_;
};

}  // namespace lbar
