#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class Transform;

struct AnimatorStateInfo {
    std::string name;  // empty when there is no such state (no controller, or not in a transition)
    std::string layerName;
    float normalizedTime = 0.0f;  // 1 per pass through the state; grows past 1 while it loops
    float length = 0.0f;          // seconds
    float speed = 0.0f;
    bool loop = false;

    // "Walk" or "Base.Walk".
    bool IsName(std::string_view n) const {
        if (name.empty()) return false;
        if (n == name) return true;
        return n.size() == layerName.size() + 1 + name.size() && n.substr(0, layerName.size()) == layerName &&
               n[layerName.size()] == '.' && n.substr(layerName.size() + 1) == name;
    }
};

// Plays a controller asset on its object and the objects below it. The AnimationSystem advances
// it once a frame, between Update and LateUpdate. Without a controller it still stores the
// parameters game code sets, so scripts run on placeholder content.
class Animator final : public Behaviour {
public:
    std::string controller;  // asset path, "Animators/Enemy.json"
    bool applyRootMotion = false;  // off: root motion is only reported through deltaPosition/deltaRotation
    float speed = 1.0f;            // scales every state and fade; below 0 counts as 0

    ~Animator() override;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name);
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name);
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);

    // layer -1: the first layer that has the state. Play restarts a state that is already
    // playing and ends a cross-fade.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0.0f);
    // Blends into the state over `durationSeconds`; nothing happens when it is the current state
    // (or already the one faded to). A fade in progress jumps to its end first.
    void CrossFade(const std::string& stateName, float durationSeconds, int layer = -1);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer);
    bool IsInTransition(int layer);
    int layerCount();
    int GetLayerIndex(const std::string& layerName);
    float GetLayerWeight(int layer);
    void SetLayerWeight(int layer, float weight);  // the base layer's weight stays 1
    bool HasState(int layer, const std::string& stateName);

    // Root motion of the last frame, in world space: the object moved by deltaPosition and
    // turned by deltaRotation (rotation' = deltaRotation * rotation).
    Vector3 deltaPosition() const { return deltaPosition_; }
    Quaternion deltaRotation() const { return deltaRotation_; }

    // Look-at goals, set from OnAnimatorIK each frame (they last that frame only). The body turns
    // the bone named "Spine" and the head the bone named "Head", the first of each name under this
    // object, so that their forward axis points at the position. clampWeight bounds where the
    // character may look, from its own forward: 180 degrees either way at 0, 90 at 1. There are no eye bones:
    // eyesWeight is kept and does nothing.
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                         float clampWeight = 0.5f);
    void SetLookAtPosition(const Vector3& position) { lookAt_.position = position; }

    // Looks the animated objects up again and takes their current pose as the rest pose.
    void Rebind();

    // The loaded controller, or null (none set, or faulty).
    const AnimatorController* controllerAsset();

    void OnEnable() override;
    void OnDisable() override;

    // One frame: transitions, time, events, pose. Called by the AnimationSystem.
    void Animate(float dt);

    static void Register();

private:
    friend class AnimationSystem;

    struct Playhead {
        int state = -1;
        float norm = 0.0f;      // normalised time now
        float prevNorm = 0.0f;  // at the start of the last advance
        bool fresh = true;      // not advanced since it started: events at its start time are due
    };
    struct LayerRuntime {
        Playhead current, next;
        bool fading = false;
        float fadeElapsed = 0.0f;
        float fadeDuration = 0.0f;
        float weight = 1.0f;
    };
    struct ParamSlot {
        AnimatorParameterType type = AnimatorParameterType::Float;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    enum class GroupKind { Position, Euler, Scale, Active, Component };
    // The bindings that write one vector of one transform (or its object's active flag, or one
    // component float).
    struct WriteGroup {
        Ref<Transform> target;
        GroupKind kind = GroupKind::Position;
        const std::function<float*(GameObject*)>* field = nullptr;  // Component: the registered accessor
        int binding[3] = {-1, -1, -1};
        bool isRoot = false;
        Vector3 lastEuler;  // what we wrote, so partial Euler curves do not re-read decomposed angles
        Quaternion lastRotation;
        bool wroteEuler = false;
    };
    struct FiredEvent {
        int layer;
        int state;
        int event;
    };
    struct Motion {
        Vector3 position;  // in the root's own frame at the start of the step
        Quaternion rotation;
        bool any = false;
    };

    bool EnsureController();
    void ResetRuntime();
    void Warn(const std::string& what);
    ParamSlot* Param(const std::string& name, AnimatorParameterType type, bool forWrite, const char* typeWord);
    bool ValidLayer(int layer);
    int ResolveLayer(const std::string& stateName, int layer, int* stateOut);
    void StartState(LayerRuntime& L, int state, float duration);

    void EvaluateTransitions(int layer);
    bool ConditionsHold(const AnimatorTransitionDef& t) const;
    bool ExitReached(const Playhead& p, const AnimatorStateDef& s, float exitTime) const;
    void Advance(int layer, Playhead& p, float step, std::vector<FiredEvent>& events);
    Motion StateMotion(int layer, const Playhead& p) const;
    void Sample(int layer, const Playhead& p, std::vector<float>& values, std::vector<char>& has) const;
    void FireEvents(const std::shared_ptr<const AnimatorController>& ctl, const std::vector<FiredEvent>& events);
    bool WritePose();  // false when a callback it caused destroyed or rebound this animator
    void ApplyMotion(const Motion& m);
    void RunIkPass();
    void ApplyLookAt();

    // One bone the look-at turns, with what it found and left there, so a bone no clip writes
    // starts each frame from its animated pose instead of turning further.
    struct LookAtBone {
        Ref<Transform> bone;
        bool searched = false;
        bool hasWritten = false;
        Quaternion animated, written;  // local rotations
    };
    struct LookAtGoal {
        float weight = 0.0f, body = 0.0f, head = 0.0f, eyes = 0.0f, clamp = 0.5f;
        Vector3 position;
        LookAtBone spine, headBone;
    };
    void TurnTowards(LookAtBone& b, const char* name, float weight);
    LookAtGoal lookAt_;

    std::shared_ptr<const AnimatorController> controller_;
    std::string loadedPath_;
    std::vector<LayerRuntime> layers_;
    std::vector<ParamSlot> params_;                           // aligned with the controller's parameters
    std::map<std::string, ParamSlot, std::less<>> loose_;     // without a controller
    std::vector<float> rest_;                                 // per binding
    std::vector<WriteGroup> groups_;
    uint64_t bindGeneration_ = 0;  // bumped whenever groups_ is rebuilt
    std::set<std::string, std::less<>> warned_;
    Vector3 deltaPosition_;
    Quaternion deltaRotation_;
    int systemSlot_ = -1;
    // Root-motion target handed to a body that reaches it at the next physics step.
    bool bodyTargetPending_ = false;
    uint64_t bodyTargetVersion_ = 0;
    Vector3 bodyTargetPosition_;
    Quaternion bodyTargetRotation_;
    // Per-frame scratch, kept to avoid allocations.
    std::vector<float> out_, sideA_, sideB_;
    std::vector<char> written_, hasA_, hasB_;
    std::vector<FiredEvent> events_;

    void PlayByName(const std::string& stateName) { Play(stateName); }
};

}  // namespace engine
