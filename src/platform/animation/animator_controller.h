#pragma once
// Animation controllers as content: the resource "animation/<name>" holds the
// parameters, the layers of states and the transitions between them, and the rates at
// which the "Forward" and "Turn" values move and turn an object (root motion):
//
// {"parameters": [{"name": "Forward", "type": "float"}, {"name": "Eat", "type": "trigger"}],
//  "rootMotion": {"forward": "Forward", "metresPerSecond": 1.5, "turn": "Turn", "degreesPerSecond": 90},
//  "layers": [{"name": "Base Layer", "default": "Idle",
//    "states": [{"name": "Idle", "clips": ["stand"], "length": 2}, {"name": "Eat", "clips": ["peck"], "length": 1.2}],
//    "transitions": [{"from": "Any", "to": "Eat", "when": [["Eat"]], "duration": 0.2},
//                    {"from": "Eat", "to": "Idle", "exitTime": 1, "duration": 0.25}]}]}
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lbar {

class Content;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
// "float", "int", "bool", "trigger".
std::string_view animator_parameter_type_name(AnimatorParameterType t);

struct AnimatorParameterDef {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    double default_value = 0;  // flags and triggers: 0 or 1
};

struct AnimatorStateDef {
    std::string name;
    std::vector<std::string> clips;  // a state without clips plays nothing
    float length = 1;                // seconds of one pass of its clips
    bool loop = true;
    std::int32_t full_path_hash = 0;  // of "<layer>.<state>"
};

// One test on a parameter: a trigger or a flag that is set ([name]), a flag that is
// not ([name, "not"]), or a number compared ([name, ">", 0.1], "<", "==", "!=").
struct AnimatorCondition {
    enum class Test { IsSet, IsNotSet, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Test test = Test::IsSet;
    double threshold = 0;
};

struct AnimatorTransitionDef {
    std::optional<std::string> from;  // none: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    float duration = 0.25f;                     // seconds of the blend
    std::optional<float> exit_time;             // normalised time of `from` it waits for
};

struct AnimatorLayerDef {
    std::string name;
    std::string default_state;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> transitions;  // tried in this order
    const AnimatorStateDef* state(std::string_view name) const;
};

struct RootMotionDef {
    std::string forward_parameter = "Forward";
    float metres_per_second = 1;  // per unit of the forward value
    std::string turn_parameter = "Turn";
    float degrees_per_second = 90;  // per unit of the turn value; positive turns right
};

struct AnimatorControllerDef {
    std::string name;
    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorLayerDef> layers;
    std::optional<RootMotionDef> root_motion;
    const AnimatorParameterDef* parameter(std::string_view name) const;
};

// The hash that names a state in its layer: FNV-1a of "<layer>.<state>" as a signed
// 32-bit number, the same on every platform.
std::int32_t animator_state_hash(std::string_view layer, std::string_view state);

// Reads "animation/<name>"-style resources. Throws ContentError naming the file and
// what is wrong: a missing resource, bad JSON, an unknown field, a state or parameter
// named twice, a transition to a state or on a parameter that is not there.
AnimatorControllerDef read_animator_controller(const Content& content, std::string_view path);

}  // namespace lbar
