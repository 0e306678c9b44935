#pragma once
// Animator controllers and clips: JSON assets under Assets/Animators, read through the
// AssetDatabase. Every path (controller, clip file) is relative to the Assets folder.
//
// Controller (Assets/Animators/<Name>.json):
//   {
//     "parameters": [
//       {"name": "Speed",    "type": "float",   "default": 0},
//       {"name": "Grounded", "type": "bool",    "default": true},
//       {"name": "Combo",    "type": "int",     "default": 0},
//       {"name": "Jump",     "type": "trigger"}
//     ],
//     "layers": [                                   layer 0 is the base; its weight is always 1
//       {
//         "name": "Base", "weight": 1, "defaultState": "Idle",
//         "ikPass": false,                          true: OnAnimatorIK on the animator's object after the pose
//         "states": [
//           {"name": "Idle", "speed": 1, "loop": true, "length": 1.5},      a timed state, no curves
//           {"name": "Walk", "loop": true, "rootMotion": true,
//            "clip": "Animators/Clips/Walk.json",                            or an inline clip object
//            "events": [{"time": 0.5, "op": "Footstep", "arg": 1}]}
//         ],
//         "transitions": [
//           {"from": "Idle", "to": "Walk", "duration": 0.25,
//            "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1}]},
//           {"from": "Any", "to": "Hurt", "conditions": [{"parameter": "Hit", "mode": "If"}]},
//           {"from": "Land", "to": "Idle", "exitTime": 0.9}
//         ]
//       }
//     ]
//   }
//
// Clip (inline, or Assets/Animators/Clips/<Name>.json):
//   {"length": 1.0,
//    "curves": [{"path": "Arm/Hand", "property": "localPosition.x", "keys": [[0, 0], [1, 2]]}]}
//   path is a slash path below the animator's object ("" is the object itself); property is one of
//   localPosition.x/y/z, localEulerAngles.x/y/z, localScale.x/y/z, active (on when >= 0.5), or a
//   float another facility registered for its components (the UI's color.r/g/b/a of a graphic,
//   anchoredPosition.x/y and sizeDelta.x/y of a rectangle);
//   keys are an AnimationCurve as scene files write it (times in seconds).
//
// Rules:
//   - parameter names are unique; "default" must match the type (triggers take none or false).
//   - a state has "length" (seconds, > 0) or a clip (whose length it takes), not both.
//     "loop" defaults to false: a non-looping state holds its last pose at normalised time 1.
//     "speed" >= 0 (default 1). "rootMotion": the root's ("" path) position and rotation curves
//     move the object by deltas instead of being written as values.
//   - events: "time" is normalised (0..1); "op" names an operation, called on every component
//     of the animator's object that has it; optional "arg" is a bool, number or string. Each
//     fires once per loop, during cross-fades for both states.
//   - transitions are tried Any-state first, then the current state's, in file order; at most
//     one fires per layer per frame and none while the layer is cross-fading. A transition needs
//     conditions, an exit time or both. Modes: If/IfNot (bool, trigger), Greater/Less (float,
//     int), Equals/NotEqual (float, int); numeric modes need "threshold". Triggers a firing
//     transition tests are consumed. "exitTime" is normalised: a looping state passes it on every
//     loop when it is below 1; a non-looping state must reach it (so it may not exceed 1).
//     Any-state transitions take no exit time and skip their own target unless
//     "canTransitionToSelf" is true. "duration" is the cross-fade in seconds (default 0).
//   - every object may carry "comment"; any other unknown key is a fault.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/AnimationCurve.h"
#include "engine/core/reflection/TypeInfo.h"
#include "engine/scene/ContentError.h"

namespace engine {

class AssetDatabase;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
const char* ToString(AnimatorParameterType type);

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

// Component: a float another facility lets curves animate, named by `component` ("color.a").
enum class AnimatedProperty { PositionX, PositionY, PositionZ, EulerX, EulerY, EulerZ, ScaleX, ScaleY, ScaleZ, Active, Component };
const char* ToString(AnimatedProperty property);  // as files spell it: "localPosition.x"

struct ClipCurve {
    std::string path;
    AnimatedProperty property = AnimatedProperty::PositionX;
    std::string component;  // the component property's name, for AnimatedProperty::Component
    AnimationCurve curve;
};

struct AnimationClip {
    std::string file;  // empty for an inline clip
    float length = 1.0f;
    std::vector<ClipCurve> curves;
};

struct AnimationEventDef {
    float time = 0.0f;  // normalised
    std::string op;
    OpArg arg;
};

// One of the state's clip curves, bound to the controller's binding table.
struct StateCurve {
    int binding = -1;
    const AnimationCurve* curve = nullptr;  // owned by the state's clip
    bool motion = false;                    // a root position/rotation curve of a root-motion state
};

struct AnimatorStateDef {
    std::string name;
    float speed = 1.0f;
    bool loop = false;
    float length = 1.0f;
    bool rootMotion = false;
    std::shared_ptr<const AnimationClip> clip;
    std::vector<AnimationEventDef> events;  // in time order
    std::vector<StateCurve> curves;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

inline constexpr int kAnyState = -1;

struct AnimatorTransitionDef {
    int from = kAnyState;
    int to = 0;
    std::vector<TransitionCondition> conditions;
    float duration = 0.0f;
    bool hasExitTime = false;
    float exitTime = 0.0f;
    bool canTransitionToSelf = false;
};

struct AnimatorLayerDef {
    std::string name;
    float weight = 1.0f;
    bool ikPass = false;  // the animator asks its object's scripts for look-at goals after this layer's pose
    int defaultState = 0;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> transitions;  // file order
    std::vector<int> anyTransitions;                 // indices into transitions, file order
    std::vector<std::vector<int>> stateTransitions;  // per state, indices into transitions
};

// A (path, property) pair some state of the controller animates.
struct AnimationBinding {
    std::string path;
    AnimatedProperty property = AnimatedProperty::PositionX;
    std::string component;
};

struct AnimatorController {
    std::string file;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayerDef> layers;
    std::vector<AnimationBinding> bindings;

    int FindParameter(std::string_view name) const;
    int FindLayer(std::string_view name) const;
    int FindState(int layer, std::string_view name) const;
};

// Null, with every fault in `errors`, when the file or a clip it uses is faulty.
std::shared_ptr<const AnimatorController> ReadAnimatorController(AssetDatabase& assets, const std::string& path,
                                                                 ContentErrors& errors);
std::shared_ptr<const AnimationClip> ReadAnimationClip(AssetDatabase& assets, const std::string& path, ContentErrors& errors);

// A controller, or a clip when the file lies under Animators/Clips.
ContentErrors CheckAnimatorAsset(AssetDatabase& assets, const std::string& path);
// Every .json file under Assets/Animators, in name order; `files` counts them.
ContentErrors CheckAnimatorAssets(AssetDatabase& assets, size_t* files = nullptr);

}  // namespace engine
