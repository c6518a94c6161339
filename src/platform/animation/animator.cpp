/*
 * Plays state machines described by controller definitions. Each Animator keeps its own parameter
 * values and, per layer, the current state and a possible next one, while the definition is shared
 * between animators through the cache in AnimationSystem. Setters change the values between steps;
 * once per frame the system evaluates the active animators, which advance their clocks, take
 * transitions whose conditions hold and then apply root motion. An animator joins the system in
 * awake and leaves it in on_destroy.
 */
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/math.h"
#include "platform/registry.h"

namespace lbar {

void Animator::awake() {
    engine().system<AnimationSystem>().add(*this);
    // Without a controller the animator stays registered, but def_ is empty and evaluate returns
    // at once.
    if (controller.empty()) return;
    def_ = engine().system<AnimationSystem>().controller(controller.path);
    values_.clear();
    // values_ runs parallel to def_->parameters, and layers_ to def_->layers; the lookups and
    // evaluate index one by the position in the other, so the order must be kept.
    for (const auto& p : def_->parameters) values_.push_back(p.default_value);
    layers_.clear();
    for (const auto& l : def_->layers) layers_.push_back(LayerPlay{l.state(l.default_state)});
}

void Animator::on_destroy() { engine().system<AnimationSystem>().remove(*this); }

void Animator::warn_missing(const std::string& name) const {
    // One warning per name, since a script may ask for the same missing parameter every frame. The
    // set is shared with the wrong-type warning.
    if (!warned_.insert(name).second) return;
    log().warning("Animator on \"" + game_object().name() + "\": " +
                  (def_ ? "no parameter \"" + name + "\" in \"" + def_->name + "\"" : "no controller for \"" + name + "\""));
}

// The lookup for writing: the type has to match the declared one. On a mismatch or an unknown name
// it returns null, and the setters then do nothing.
double* Animator::value(const std::string& name, AnimatorParameterType type) {
    if (def_)
        for (std::size_t i = 0; i < def_->parameters.size(); ++i) {
            const auto& p = def_->parameters[i];
            if (p.name != name) continue;
            if (p.type == type) return &values_[i];
            if (warned_.insert(name).second)
                log().warning("Animator on \"" + game_object().name() + "\": the parameter \"" + name + "\" is a " +
                              std::string(animator_parameter_type_name(p.type)) + ", not a " +
                              std::string(animator_parameter_type_name(type)));
            return nullptr;
        }
    warn_missing(name);
    return nullptr;
}

// The lookup for reading ignores the type. GetInteger on a Float parameter holding 2.7 therefore
// gives 2, and GetBool gives true.
const double* Animator::value(const std::string& name) const {
    if (def_)
        for (std::size_t i = 0; i < def_->parameters.size(); ++i)
            if (def_->parameters[i].name == name) return &values_[i];
    warn_missing(name);
    return nullptr;
}

// The trigger stays raised over any number of frames until a transition uses it up or ResetTrigger
// clears it.
void Animator::SetTrigger(const std::string& name) {
    if (double* v = value(name, AnimatorParameterType::Trigger)) *v = 1;
}
void Animator::ResetTrigger(const std::string& name) {
    if (double* v = value(name, AnimatorParameterType::Trigger)) *v = 0;
}
void Animator::SetFloat(const std::string& name, float x) {
    if (double* v = value(name, AnimatorParameterType::Float)) *v = x;
}
void Animator::SetInteger(const std::string& name, int x) {
    if (double* v = value(name, AnimatorParameterType::Int)) *v = x;
}
void Animator::SetBool(const std::string& name, bool x) {
    if (double* v = value(name, AnimatorParameterType::Bool)) *v = x ? 1 : 0;
}
float Animator::GetFloat(const std::string& name) const {
    const double* v = value(name);
    return v ? static_cast<float>(*v) : 0.0f;
}
int Animator::GetInteger(const std::string& name) const {
    const double* v = value(name);
    return v ? static_cast<int>(*v) : 0;
}
bool Animator::GetBool(const std::string& name) const {
    const double* v = value(name);
    return v && *v != 0;
}

AnimatorStateInfo Animator::info(const AnimatorStateDef* s, float time) {
    if (!s) return {};
    // Time is given in lengths of the state and is not wrapped: 3 seconds into a state 2 seconds
    // long gives 1.5.
    return AnimatorStateInfo{s->full_path_hash, s->name, time / s->length, s->length};
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    // A layer that does not exist gives an empty result here and in the queries below, not an
    // error.
    if (layer < 0 || layer >= layer_count()) return {};
    const auto& p = layers_[static_cast<std::size_t>(layer)];
    return info(p.current, p.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layer_count()) return {};
    const auto& p = layers_[static_cast<std::size_t>(layer)];
    return info(p.next, p.next_time);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layer_count() && layers_[static_cast<std::size_t>(layer)].next != nullptr;
}

std::vector<std::string> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    if (layer < 0 || layer >= layer_count()) return {};
    const auto* s = layers_[static_cast<std::size_t>(layer)].current;
    return s ? s->clips : std::vector<std::string>{};
}

std::vector<std::string> Animator::GetNextAnimatorClipInfo(int layer) const {
    if (layer < 0 || layer >= layer_count()) return {};
    const auto* s = layers_[static_cast<std::size_t>(layer)].next;
    return s ? s->clips : std::vector<std::string>{};
}

bool Animator::holds(const AnimatorCondition& c) const {
    const double* v = value(c.parameter);
    // An unknown parameter fails every test, even IsNotSet and NotEqual, so a transition that
    // depends on it is not taken.
    if (!v) return false;
    switch (c.test) {
        case AnimatorCondition::Test::IsSet: return *v != 0;
        case AnimatorCondition::Test::IsNotSet: return *v == 0;
        case AnimatorCondition::Test::Greater: return *v > c.threshold;
        case AnimatorCondition::Test::Less: return *v < c.threshold;
        // Compared exactly, without a tolerance, which suits Int parameters better than computed
        // floats.
        case AnimatorCondition::Test::Equals: return *v == c.threshold;
        case AnimatorCondition::Test::NotEqual: return *v != c.threshold;
    }
    return false;
}

// Triggers are cleared when the transition starts, not when it ends. The values are shared by all
// layers and the layers run in order, so a trigger used by the first layer is already down when
// the second one is evaluated in the same step. The pointer difference gives the parameter's
// index, which is also its index in values_.
void Animator::start_transition(LayerPlay& play, const AnimatorTransitionDef& t, const AnimatorLayerDef& layer) {
    // The triggers it waited for are used up.
    for (const auto& c : t.conditions)
        if (const auto* p = def_->parameter(c.parameter); p && p->type == AnimatorParameterType::Trigger)
            values_[static_cast<std::size_t>(p - def_->parameters.data())] = 0;
    play.next = layer.state(t.to);
    play.next_time = 0;
    play.elapsed = 0;
    play.duration = t.duration;
    // A transition without duration switches at once, so IsInTransition does not report it.
    if (play.duration <= 0) {
        play.current = play.next;
        play.time = 0;
        play.next = nullptr;
    }
}

void Animator::evaluate_layer(LayerPlay& play, const AnimatorLayerDef& layer, float dt) {
    // While a transition runs both states' clocks advance and no other transition is looked at, so
    // it can't be interrupted.
    if (play.next) {
        play.time += dt;
        play.next_time += dt;
        play.elapsed += dt;
        // The small margin keeps rounding in the summed steps from costing an extra frame. With a
        // duration of 0.25 and steps of 0.1 the third step ends the transition.
        if (play.elapsed + 1e-6f >= play.duration) {
            play.current = play.next;
            // The new state keeps the time it has already played, 0.3 in that case, instead of
            // starting over.
            play.time = play.next_time;
            play.next = nullptr;
        }
        return;
    }
    play.time += dt;
    const float normalized = play.current ? play.time / play.current->length : 0;
    // Order matters: the first transition that passes all the checks wins, and a layer starts at
    // most one per step.
    for (const auto& t : layer.transitions) {
        // A transition with a source needs that state to be current. One without a source applies
        // from any state except its own target, which would otherwise restart on every step while
        // the conditions hold.
        if (t.from ? (!play.current || *t.from != play.current->name) : (play.current && t.to == play.current->name))
            continue;
        // An exit time of 0.75 on a state 2 seconds long opens the transition from 1.5 seconds on;
        // it stays open afterwards, because the time is not wrapped.
        if (t.exit_time && normalized + 1e-6f < *t.exit_time) continue;
        // An empty condition list passes, so such a transition depends on its exit time alone.
        if (!std::all_of(t.conditions.begin(), t.conditions.end(), [&](const AnimatorCondition& c) { return holds(c); }))
            continue;
        start_transition(play, t, layer);
        return;
    }
}

// Needs a definition with root motion, which evaluate checks. Turning comes before moving, so the
// step goes along the new heading.
void Animator::apply_root_motion(float dt) {
    const RootMotionDef& m = *def_->root_motion;
    const float forward = GetFloat(m.forward_parameter);
    const float turn = GetFloat(m.turn_parameter);
    GameObject& o = game_object();
    if (turn != 0) {
        // A turn value of 0.5 at 180 degrees per second over 0.1 seconds gives 9 degrees.
        const float degrees = turn * m.degrees_per_second * dt;
        // Multiplied from the left, so the turn is about the vertical axis and not about the
        // object's own, possibly tilted, one.
        o.set_rotation(glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0)) * o.rotation());
    }
    if (forward != 0) o.set_position(o.position() + o.forward() * (forward * m.metres_per_second * dt));
}

void Animator::evaluate(double dt) {
    if (!def_) return;
    // The speed scales state times, transitions and root motion alike. At 0 the clocks stand
    // still, but transitions are still checked.
    const float step = static_cast<float>(dt) * speed;
    for (std::size_t i = 0; i < layers_.size(); ++i) evaluate_layer(layers_[i], def_->layers[i], step);
    if (applyRootMotion && def_->root_motion) apply_root_motion(step);
}

Value Animator::snapshot() const {
    Value v = Value::object();
    if (!def_) return v;
    Value params = Value::object();
    for (std::size_t i = 0; i < def_->parameters.size(); ++i) {
        const auto& p = def_->parameters[i];
        switch (p.type) {
            case AnimatorParameterType::Float: params.set(p.name, static_cast<float>(values_[i])); break;
            case AnimatorParameterType::Int: params.set(p.name, static_cast<int>(values_[i])); break;
            // Bool and Trigger are both shown as true or false.
            default: params.set(p.name, values_[i] != 0); break;
        }
    }
    v.set("parameters", std::move(params));
    Value layers = Value::array();
    for (int i = 0; i < layer_count(); ++i) {
        Value l = Value::object();
        const auto cur = GetCurrentAnimatorStateInfo(i);
        l.set("name", def_->layers[static_cast<std::size_t>(i)].name);
        l.set("state", cur.name);
        l.set("fullPathHash", cur.fullPathHash);
        l.set("normalizedTime", cur.normalizedTime);
        l.set("inTransition", IsInTransition(i));
        // The key is present just while a transition runs.
        if (IsInTransition(i)) l.set("next", GetNextAnimatorStateInfo(i).name);
        layers.push_back(std::move(l));
    }
    v.set("layers", std::move(layers));
    return v;
}

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {
    // The hook captures this, so the system must stay at its address for as long as the engine
    // calls it.
    engine_.add_frame_system([this](double dt) { step(dt); });
}

void AnimationSystem::add(Animator& a) {
    // A second entry for the same animator would advance it twice per frame.
    if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end()) animators_.push_back(&a);
}

// The list holds plain pointers, so an animator has to be removed before it is gone.
void AnimationSystem::remove(const Animator& a) { std::erase(animators_, &a); }

std::shared_ptr<const AnimatorControllerDef> AnimationSystem::controller(const std::string& path) {
    auto& slot = controllers_[path];
    // Read on the first request for a path. If reading throws, the slot stays empty and the next
    // request tries again.
    if (!slot) slot = std::make_shared<const AnimatorControllerDef>(read_animator_controller(engine_.content(), path));
    return slot;
}

void AnimationSystem::step(double dt) {
    // Goes by index and reads the size anew each time, because a hook that adds an animator may
    // make the vector reallocate and would invalidate iterators.
    for (std::size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        if (a->is_active_and_enabled()) engine_.guarded_frame_hook(*a, "animate", [&] { a->evaluate(dt); });
    }
}

void register_animation_types(TypeRegistry& types) {
    // Of the setters, the two for triggers are offered as operations; the other parameter types
    // can be read through the computed animation value but not set by name.
    types.add<Animator>("Animator")
        .field("controller", &Animator::controller)
        .field("applyRootMotion", &Animator::applyRootMotion)
        .field("speed", &Animator::speed)
        .computed("animation", [](const Animator& a) { return a.snapshot(); })
        .op("SetTrigger", &Animator::SetTrigger)
        .op("ResetTrigger", &Animator::ResetTrigger);
}

}  // namespace lbar
