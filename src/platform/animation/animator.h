#pragma once
// The animation controller on an object: parameters that scripts set, the state each
// layer plays, transitions with their blend time, and root motion that moves and turns
// the object from its forward and turn values. Controllers are content resources
// (animator_controller.h); the animation system evaluates every animator once a frame,
// after the routines and before the after-frame hooks.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/resource_path.h"

namespace lbar {

class TypeRegistry;

struct AnimatorStateInfo {
    std::int32_t fullPathHash = 0;  // 0: no state
    std::string name;
    float normalizedTime = 0;  // passes of the state's clips so far
    float length = 0;          // seconds of one pass
    bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

class Animator : public Component {
public:
    ResourcePath controller;  // e.g. "animation/cassowary"
    bool applyRootMotion = false;
    float speed = 1;

    void awake() override;
    void on_destroy() override;

    // Parameters by name; a name the controller lacks is a warning in the log, once.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    bool GetBool(const std::string& name) const;

    int layer_count() const { return static_cast<int>(layers_.size()); }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The transition's target while one is under way; an empty record otherwise.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    // The clips of the current state, and of the transition's target.
    std::vector<std::string> GetCurrentAnimatorClipInfo(int layer) const;
    std::vector<std::string> GetNextAnimatorClipInfo(int layer) const;

    // One frame of `dt` game seconds (the animation system calls it).
    void evaluate(double dt);
    const AnimatorControllerDef* definition() const { return def_.get(); }
    Value snapshot() const;

private:
    struct LayerPlay {
        const AnimatorStateDef* current = nullptr;
        float time = 0;  // seconds in the current state
        const AnimatorStateDef* next = nullptr;
        float next_time = 0;
        float elapsed = 0;  // seconds of the transition so far
        float duration = 0;
    };
    double* value(const std::string& name, AnimatorParameterType type);
    const double* value(const std::string& name) const;
    void warn_missing(const std::string& name) const;
    bool holds(const AnimatorCondition& c) const;
    void start_transition(LayerPlay& play, const AnimatorTransitionDef& t, const AnimatorLayerDef& layer);
    void evaluate_layer(LayerPlay& play, const AnimatorLayerDef& layer, float dt);
    void apply_root_motion(float dt);
    static AnimatorStateInfo info(const AnimatorStateDef* s, float time);

    std::shared_ptr<const AnimatorControllerDef> def_;
    std::vector<double> values_;  // by the controller's parameter order
    std::vector<LayerPlay> layers_;
    mutable std::set<std::string> warned_;
};

// Keeps the engine's animators and the controllers read for them.
class AnimationSystem : public EngineSystem {
public:
    explicit AnimationSystem(Engine& engine);
    void add(Animator& a);
    void remove(const Animator& a);
    // The controller at that resource path, read once; throws ContentError.
    std::shared_ptr<const AnimatorControllerDef> controller(const std::string& path);

private:
    void step(double dt);
    Engine& engine_;
    std::vector<Animator*> animators_;  // in the order they woke
    std::map<std::string, std::shared_ptr<const AnimatorControllerDef>> controllers_;
};

void register_animation_types(TypeRegistry& types);

}  // namespace lbar
