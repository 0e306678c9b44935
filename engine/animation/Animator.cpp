/*
 * Plays an animator controller's layered state machines on an object and the transforms below it.
 * Animate is the frame step, in a fixed order: transitions, playheads, events, pose, root motion,
 * IK. Each layer keeps one playhead for its current state and a second while it fades to another;
 * parameters set by game code decide which transitions fire. EnsureController loads on demand when
 * the controller path changes and rebuilds the runtime state, so calls that touch layers or
 * parameters go through it first. Event handlers and activation callbacks may destroy, rebind or
 * re-point the animator, so code that runs after them checks again before using members.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/internal/AnimationSystem.h"
#include "engine/animation/internal/ComponentProperties.h"
#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/internal/ObjectTable.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/scene/AssetDatabase.h"

namespace engine {

namespace {

// Crossing tests shift both window ends by this, so a time reached by summing frame steps in
// float (0.4999999 for 0.5) counts as reached while every crossing still lands in exactly one frame.
constexpr float kTimeEpsilon = 1e-5f;
// A near-zero state length cannot make one frame fire thousands of loops of events.
constexpr int kMaxLoopsPerFrame = 64;

// Turns normalized time into seconds on the curves. Looping states keep just the fraction: norm
// 2.25 at length 2 gives 0.5. Others clamp, so norm 1.7 holds the last pose.
float LocalTime(const AnimatorStateDef& s, float norm) {
    if (s.loop) return (norm - std::floor(norm)) * s.length;
    return Mathf::Clamp01(norm) * s.length;
}

// The window is open at prev and closed at now, so a time on a frame border belongs to the earlier
// frame: 0.5 lies in 0.25 to 0.5 but not in 0.5 to 0.75. A fresh playhead also includes its start,
// which lets an event at time 0 fire.
bool InWindow(float x, float prev, float now, bool fresh) {
    const bool afterStart = fresh ? x >= prev - kTimeEpsilon : x > prev + kTimeEpsilon;
    return afterStart && x <= now + kTimeEpsilon;
}

// Fits an event's argument to what the operation takes. A missing argument becomes the kind's zero
// value; a mismatch returns false and leaves out untouched.
bool ConvertArg(const OpArg& in, OpArgKind kind, OpArg& out) {
    const bool none = std::holds_alternative<std::monostate>(in);
    switch (kind) {
        case OpArgKind::None: out = std::monostate{}; return true;
        case OpArgKind::Bool:
            if (none) out = false;
            else if (auto* b = std::get_if<bool>(&in)) out = *b;
            else return false;
            return true;
        // A float passes as an int only when it is whole: 3.0 becomes 3, 2.5 is refused.
        case OpArgKind::Int:
            if (none) out = 0;
            else if (auto* i = std::get_if<int>(&in)) out = *i;
            else if (auto* f = std::get_if<float>(&in); f && *f == std::floor(*f)) out = static_cast<int>(*f);
            else return false;
            return true;
        case OpArgKind::Float:
            if (none) out = 0.0f;
            else if (auto* f = std::get_if<float>(&in)) out = *f;
            else if (auto* i = std::get_if<int>(&in)) out = static_cast<float>(*i);
            else return false;
            return true;
        case OpArgKind::String:
            if (none) out = std::string();
            else if (auto* s = std::get_if<std::string>(&in)) out = *s;
            else return false;
            return true;
        // An event cannot carry an object, so the sole accepted form is no argument, passed on as
        // null.
        case OpArgKind::Object:
            if (!none) return false;
            out = static_cast<Object*>(nullptr);
            return true;
    }
    return false;
}

const char* ArgKindWord(OpArgKind k) {
    switch (k) {
        case OpArgKind::None: return "no argument";
        case OpArgKind::Bool: return "a bool";
        case OpArgKind::Int: return "an int";
        case OpArgKind::Float: return "a float";
        case OpArgKind::String: return "a string";
        case OpArgKind::Object: return "an object";
    }
    return "?";
}

}  // namespace

void Animator::Register() {
    RegisterType<Animator, Behaviour>("Animator", [](TypeBuilder<Animator>& t) {
        t.field("controller", &Animator::controller)
            .field("applyRootMotion", &Animator::applyRootMotion)
            .field("speed", &Animator::speed)
            .op("SetTrigger", &Animator::SetTrigger)
            .op("ResetTrigger", &Animator::ResetTrigger)
            .op("Play", &Animator::PlayByName)
            .op("Rebind", &Animator::Rebind)
            .disallowMultiple();
    });
}

// A negative slot skips the lookup; otherwise the system must drop its entry before this memory
// goes.
Animator::~Animator() {
    if (systemSlot_ >= 0)
        if (AnimationSystem* sys = AnimationSystem::Find()) sys->Remove(this);
}

void Animator::OnEnable() {
    if (AnimationSystem* sys = AnimationSystem::Find()) sys->Add(this);
}

void Animator::OnDisable() {
    if (AnimationSystem* sys = AnimationSystem::Find()) sys->Remove(this);
}

void Animator::Warn(const std::string& what) {
    // Once per animator and message: game code that asks every frame must not drown the log.
    if (warned_.insert(what).second) Debug::LogWarning("Animator on '" + gameObject()->name + "': " + what);
}

// ---- controller ----

bool Animator::EnsureController() {
    // Clearing the path unloads: layers, parameters and bindings of the old controller go too,
    // once, and later calls fall straight through to false.
    if (controller.empty()) {
        if (controller_ || !loadedPath_.empty()) {
            controller_.reset();
            loadedPath_.clear();
            ResetRuntime();
        }
        return false;
    }
    // The last attempt's result stands while the path is unchanged, including a failed one.
    if (controller == loadedPath_) return controller_ != nullptr;
    // Recorded before loading, so that a broken controller is read and logged once rather than on
    // every call.
    loadedPath_ = controller;
    ContentErrors errors;
    std::shared_ptr<const AnimatorController> c;
    if (AnimationSystem* sys = AnimationSystem::Find()) {
        c = sys->Controller(controller, errors);
    } else if (Runtime* rt = Runtime::currentOrNull(); rt && rt->module<AssetDatabase>()) {
        c = ReadAnimatorController(*rt->module<AssetDatabase>(), controller, errors);
    } else {
        errors.push_back({controller, 0, 0, "", "the runtime has no assets folder"});
    }
    controller_ = std::move(c);
    if (!controller_) {
        // Reports the first error in full and counts the others: three errors give the first plus
        // "(and 2 more)".
        std::string why = errors.empty() ? std::string("unknown fault") : errors.front().ToString();
        if (errors.size() > 1) why += " (and " + std::to_string(errors.size() - 1) + " more)";
        Debug::LogError("Animator on '" + gameObject()->name + "': the controller \"" + controller + "\" cannot be used: " + why);
    }
    ResetRuntime();
    return controller_ != nullptr;
}

// Rebuilds everything derived from the controller. Without one it stops before loose_ is used, so
// values set by game code outlast a failed load and wait for the next controller.
void Animator::ResetRuntime() {
    layers_.clear();
    params_.clear();
    groups_.clear();
    rest_.clear();
    deltaPosition_ = Vector3::zero;
    deltaRotation_ = Quaternion::identity;
    bodyTargetPending_ = false;
    ++bindGeneration_;
    if (!controller_) return;
    const AnimatorController& c = *controller_;
    for (const AnimatorParameter& p : c.parameters) params_.push_back({p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
    // Values game code set before the controller was there carry over where name and type match.
    for (auto& [name, slot] : loose_) {
        const int i = c.FindParameter(name);
        if (i >= 0 && params_[static_cast<size_t>(i)].type == slot.type) params_[static_cast<size_t>(i)] = slot;
    }
    loose_.clear();
    for (size_t i = 0; i < c.layers.size(); ++i) {
        LayerRuntime L;
        // The base layer counts in full whatever weight the asset gives it; SetLayerWeight and
        // WritePose keep to the same rule.
        L.weight = i == 0 ? 1.0f : c.layers[i].weight;
        L.current = Playhead{c.layers[i].defaultState, 0.0f, 0.0f, true};
        layers_.push_back(L);
    }
    Rebind();
}

// Resolves each binding to a live target and takes the present values as the rest pose. Calling it
// in the middle of an animation therefore makes the pose of that moment the one that idle values
// return to.
void Animator::Rebind() {
    groups_.clear();
    ++bindGeneration_;
    if (!controller_) return;
    const AnimatorController& c = *controller_;
    const size_t n = c.bindings.size();
    // These arrays run parallel to the controller's bindings, one slot each. A binding that finds
    // no target keeps its slot but joins no group, so it is blended and never written.
    rest_.assign(n, 0.0f);
    out_.assign(n, 0.0f);
    sideA_.assign(n, 0.0f);
    sideB_.assign(n, 0.0f);
    written_.assign(n, 0);
    hasA_.assign(n, 0);
    hasB_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const AnimationBinding& b = c.bindings[i];
        Transform* t = b.path.empty() ? transform() : transform()->Find(b.path);
        if (!t) {
            Warn("no object at path '" + b.path + "' for the curves of \"" + c.file + "\"");
            continue;
        }
        const int p = static_cast<int>(b.property);
        // Transform properties lie in threes, so the quotient picks the group and the remainder
        // the axis: property 4 is group 1, component 1. Active and Component values stand alone
        // and use component 0.
        const GroupKind kind = b.property == AnimatedProperty::Active      ? GroupKind::Active
                               : b.property == AnimatedProperty::Component ? GroupKind::Component
                                                                           : static_cast<GroupKind>(p / 3);
        const int comp = kind == GroupKind::Active || kind == GroupKind::Component ? 0 : p % 3;
        const ComponentFloat* field = kind == GroupKind::Component ? FindComponentProperty(b.component) : nullptr;
        const float* value = field ? (*field)(t->gameObject()) : nullptr;
        if (kind == GroupKind::Component && !value) {
            Warn("nothing at path '" + b.path + "' has the \"" + b.component + "\" that \"" + c.file + "\" animates");
            continue;
        }
        WriteGroup* g = nullptr;
        // The axes of one vector on one target share a group so they are written together.
        // Component floats are not merged, since each group holds a single field.
        for (WriteGroup& existing : groups_)
            if (kind != GroupKind::Component && existing.kind == kind && existing.target.get() == t) g = &existing;
        if (!g) {
            groups_.push_back(WriteGroup{});
            // Taken after push_back, which may move the vector's elements; the pointer is not kept
            // past this binding.
            g = &groups_.back();
            g->target = Ref<Transform>(t);
            g->kind = kind;
            g->field = field;
            g->isRoot = b.path.empty();
        }
        g->binding[comp] = static_cast<int>(i);
        switch (kind) {
            case GroupKind::Position: rest_[i] = t->localPosition()[comp]; break;
            case GroupKind::Euler: rest_[i] = t->localEulerAngles()[comp]; break;
            case GroupKind::Scale: rest_[i] = t->localScale()[comp]; break;
            case GroupKind::Active: rest_[i] = t->gameObject()->activeSelf() ? 1.0f : 0.0f; break;
            case GroupKind::Component: rest_[i] = *value; break;
        }
    }
}

const AnimatorController* Animator::controllerAsset() { return EnsureController() ? controller_.get() : nullptr; }

// ---- parameters ----

Animator::ParamSlot* Animator::Param(const std::string& name, AnimatorParameterType type, bool forWrite, const char* typeWord) {
    // Until a controller loads, writes are stored by name and a read finds whatever was stored,
    // without a type check. The last write sets the type that ResetRuntime later compares with the
    // controller's parameter.
    if (!EnsureController()) {
        auto it = loose_.find(name);
        if (!forWrite) return it == loose_.end() ? nullptr : &it->second;
        if (it == loose_.end()) it = loose_.emplace(name, ParamSlot{}).first;
        it->second.type = type;
        return &it->second;
    }
    const int i = controller_->FindParameter(name);
    if (i < 0) {
        Warn("no parameter named '" + name + "'");
        return nullptr;
    }
    ParamSlot& slot = params_[static_cast<size_t>(i)];
    // GetBool may look at a trigger, but SetBool on one is refused: the exception covers reads
    // alone.
    const bool readsTrigger = !forWrite && type == AnimatorParameterType::Bool && slot.type == AnimatorParameterType::Trigger;
    if (slot.type != type && !readsTrigger) {
        Warn("parameter '" + name + "' is a " + ToString(slot.type) + ", not a " + typeWord);
        return nullptr;
    }
    return &slot;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (ParamSlot* p = Param(name, AnimatorParameterType::Bool, true, "bool")) p->b = value;
}
bool Animator::GetBool(const std::string& name) {
    ParamSlot* p = Param(name, AnimatorParameterType::Bool, false, "bool");
    return p && p->b;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (ParamSlot* p = Param(name, AnimatorParameterType::Float, true, "float")) p->f = value;
}
float Animator::GetFloat(const std::string& name) {
    ParamSlot* p = Param(name, AnimatorParameterType::Float, false, "float");
    return p ? p->f : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (ParamSlot* p = Param(name, AnimatorParameterType::Int, true, "int")) p->i = value;
}
int Animator::GetInteger(const std::string& name) {
    ParamSlot* p = Param(name, AnimatorParameterType::Int, false, "int");
    return p ? p->i : 0;
}
// Stays set until a transition that tests it fires or ResetTrigger clears it. A trigger set during
// a fade therefore waits for the fade to end.
void Animator::SetTrigger(const std::string& name) {
    if (ParamSlot* p = Param(name, AnimatorParameterType::Trigger, true, "trigger")) p->b = true;
}
void Animator::ResetTrigger(const std::string& name) {
    if (ParamSlot* p = Param(name, AnimatorParameterType::Trigger, true, "trigger")) p->b = false;
}

// ---- states ----

bool Animator::ValidLayer(int layer) {
    // Also guards layers_ against use before loading. No controller gives false without a warning;
    // a bad index warns.
    if (!EnsureController()) return false;
    if (layer >= 0 && layer < static_cast<int>(layers_.size())) return true;
    Warn("no layer " + std::to_string(layer) + " (the controller has " + std::to_string(layers_.size()) + ")");
    return false;
}

// Returns the layer index with the state in stateOut, or -1 after a warning. stateOut is
// meaningful only when the result is not negative.
int Animator::ResolveLayer(const std::string& stateName, int layer, int* stateOut) {
    if (!EnsureController()) {
        Warn("no controller, so no state named '" + stateName + "'");
        return -1;
    }
    // Layer -1 searches from the base layer up, so a name used in two layers resolves to the lower
    // one.
    if (layer == -1) {
        for (int l = 0; l < static_cast<int>(layers_.size()); ++l)
            if ((*stateOut = controller_->FindState(l, stateName)) >= 0) return l;
        Warn("no state named '" + stateName + "'");
        return -1;
    }
    if (!ValidLayer(layer)) return -1;
    *stateOut = controller_->FindState(layer, stateName);
    if (*stateOut < 0) {
        Warn("no state named '" + stateName + "' in layer '" + controller_->layers[static_cast<size_t>(layer)].name + "'");
        return -1;
    }
    return layer;
}

// With no duration the state replaces the current one and ends any fade. Otherwise the current
// state keeps playing while next starts at zero beside it, and Animate promotes next when the fade
// is over. Overwriting next would drop a running fade's target, so callers settle that first.
void Animator::StartState(LayerRuntime& L, int state, float duration) {
    const Playhead start{state, 0.0f, 0.0f, true};
    if (duration <= 0.0f) {
        L.current = start;
        L.fading = false;
        return;
    }
    L.next = start;
    L.fading = true;
    L.fadeElapsed = 0.0f;
    L.fadeDuration = duration;
}

// Jumps at once and cancels a fade. Unlike CrossFade it restarts a state that is already playing.
void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    int state = -1;
    const int l = ResolveLayer(stateName, layer, &state);
    if (l < 0) return;
    LayerRuntime& L = layers_[static_cast<size_t>(l)];
    const AnimatorStateDef& s = controller_->layers[static_cast<size_t>(l)].states[static_cast<size_t>(state)];
    // A looping state may start beyond its first loop, for example at 2.5; negative times become
    // 0. Other states are held between 0 and 1.
    const float n = s.loop ? std::max(0.0f, normalizedTime) : Mathf::Clamp01(normalizedTime);
    L.fading = false;
    // Both times are equal, so the jump itself counts as no movement and yields no root motion.
    // The fresh flag still lets an event exactly at the start fire on the next advance.
    L.current = Playhead{state, n, n, true};
}

// Asking for the state already playing, or already being faded to, changes nothing, so game code
// may call this every frame without restarting it.
void Animator::CrossFade(const std::string& stateName, float durationSeconds, int layer) {
    int state = -1;
    const int l = ResolveLayer(stateName, layer, &state);
    if (l < 0) return;
    LayerRuntime& L = layers_[static_cast<size_t>(l)];
    if (!L.fading && L.current.state == state) return;
    if (L.fading && L.next.state == state) return;
    // A fade interrupted by another starts from where the first was heading.
    if (L.fading) {
        // With A fading to B, a request for C makes B the current state and fades B to C; A's
        // share drops out at once.
        L.current = L.next;
        L.fading = false;
    }
    StartState(L, state, std::max(0.0f, durationSeconds));
}

// During a fade this still describes the state being left. The time is not wrapped: 2.25 means a
// quarter into the third loop.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
    if (!controllerAsset() || !ValidLayer(layer)) return {};
    const Playhead& p = layers_[static_cast<size_t>(layer)].current;
    const AnimatorLayerDef& def = controller_->layers[static_cast<size_t>(layer)];
    const AnimatorStateDef& s = def.states[static_cast<size_t>(p.state)];
    return {s.name, def.name, p.norm, s.length, s.speed, s.loop};
}

// Empty unless the layer is fading, since next holds no playing state otherwise.
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) {
    if (!controllerAsset() || !ValidLayer(layer)) return {};
    const LayerRuntime& L = layers_[static_cast<size_t>(layer)];
    if (!L.fading) return {};
    const AnimatorLayerDef& def = controller_->layers[static_cast<size_t>(layer)];
    const AnimatorStateDef& s = def.states[static_cast<size_t>(L.next.state)];
    return {s.name, def.name, L.next.norm, s.length, s.speed, s.loop};
}

bool Animator::IsInTransition(int layer) {
    if (!controllerAsset() || !ValidLayer(layer)) return false;
    return layers_[static_cast<size_t>(layer)].fading;
}

int Animator::layerCount() { return controllerAsset() ? static_cast<int>(layers_.size()) : 0; }

int Animator::GetLayerIndex(const std::string& layerName) {
    return controllerAsset() ? controller_->FindLayer(layerName) : -1;
}

float Animator::GetLayerWeight(int layer) {
    if (!controllerAsset() || !ValidLayer(layer)) return 0.0f;
    return layers_[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (!controllerAsset() || !ValidLayer(layer) || layer == 0) return;
    layers_[static_cast<size_t>(layer)].weight = Mathf::Clamp01(weight);
}

bool Animator::HasState(int layer, const std::string& stateName) {
    return controllerAsset() && controller_->FindState(layer, stateName) >= 0;
}

// ---- the frame ----

bool Animator::ConditionsHold(const AnimatorTransitionDef& t) const {
    // Every condition must hold, so a transition without conditions passes at once and is limited
    // by its exit time, if it has one.
    for (const TransitionCondition& c : t.conditions) {
        const ParamSlot& p = params_[static_cast<size_t>(c.parameter)];
        const float v = p.type == AnimatorParameterType::Int ? static_cast<float>(p.i) : p.f;
        const bool isInt = p.type == AnimatorParameterType::Int;
        bool holds = false;
        switch (c.mode) {
            case ConditionMode::If: holds = p.b; break;
            case ConditionMode::IfNot: holds = !p.b; break;
            case ConditionMode::Greater: holds = v > c.threshold; break;
            case ConditionMode::Less: holds = v < c.threshold; break;
            // Int parameters compare with the threshold rounded to the nearest whole number, so
            // 2.6 matches 3. Floats need an exact match.
            case ConditionMode::Equals: holds = isInt ? p.i == static_cast<int>(std::lround(c.threshold)) : v == c.threshold; break;
            case ConditionMode::NotEqual: holds = isInt ? p.i != static_cast<int>(std::lround(c.threshold)) : v != c.threshold; break;
        }
        if (!holds) return false;
    }
    return true;
}

// Transitions are evaluated before the playhead advances, so the stretch tested here is the one
// covered in the previous frame.
bool Animator::ExitReached(const Playhead& p, const AnimatorStateDef& s, float exitTime) const {
    // A state that does not loop stays past its exit time, so the answer remains true and the
    // transition can wait for its conditions.
    if (!s.loop) return p.norm >= exitTime - kTimeEpsilon;
    // A looping state must cross the exit time in this very frame; without movement nothing is
    // crossed.
    if (p.norm == p.prevNorm) return false;
    // Below 1 the exit time comes round on every loop; from 1 on it is an absolute time.
    if (exitTime >= 1.0f) return InWindow(exitTime, p.prevNorm, p.norm, false);
    // Finds the first loop whose exit time lies after prevNorm. With exit time 0.75, moving from
    // 1.7 to 1.8: floor(0.95) + 1 = 1, so 1.75 is tested and was crossed.
    const float k = std::floor(p.prevNorm + kTimeEpsilon - exitTime) + 1.0f;
    return InWindow(std::max(k, 0.0f) + exitTime, p.prevNorm, p.norm, false);
}

// Picks at most one transition for the layer. Those from any state come before the current state's
// own, and within a list the first that holds wins, so list order is priority.
void Animator::EvaluateTransitions(int layer) {
    const AnimatorLayerDef& def = controller_->layers[static_cast<size_t>(layer)];
    LayerRuntime& L = layers_[static_cast<size_t>(layer)];
    const int current = L.current.state;
    const AnimatorTransitionDef* fire = nullptr;
    for (int ti : def.anyTransitions) {
        const AnimatorTransitionDef& t = def.transitions[static_cast<size_t>(ti)];
        // Without this, a condition that stays true would restart the state whenever transitions
        // are evaluated.
        if (t.to == current && !t.canTransitionToSelf) continue;
        if (ConditionsHold(t)) {
            fire = &t;
            break;
        }
    }
    if (!fire)
        for (int ti : def.stateTransitions[static_cast<size_t>(current)]) {
            const AnimatorTransitionDef& t = def.transitions[static_cast<size_t>(ti)];
            if (t.hasExitTime && !ExitReached(L.current, def.states[static_cast<size_t>(current)], t.exitTime)) continue;
            if (ConditionsHold(t)) {
                fire = &t;
                break;
            }
        }
    if (!fire) return;
    // Only the winning transition uses up its triggers. Layers are evaluated in index order with
    // shared parameters, so a trigger spent by a lower layer is already clear for the ones above.
    for (const TransitionCondition& c : fire->conditions) {
        ParamSlot& p = params_[static_cast<size_t>(c.parameter)];
        if (p.type == AnimatorParameterType::Trigger) p.b = false;
    }
    StartState(L, fire->to, fire->duration);
}

// Moves one playhead by step seconds and collects the events it passed. prevNorm and norm then
// bracket this frame's movement for StateMotion and for the next exit time test.
void Animator::Advance(int layer, Playhead& p, float step, std::vector<FiredEvent>& events) {
    const AnimatorStateDef& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(p.state)];
    const bool fresh = p.fresh;
    p.fresh = false;
    p.prevNorm = p.norm;
    // Seconds become a share of the state's length: a step of 0.1 at speed 2 and length 0.5 adds
    // 0.4.
    float now = p.norm + step * s.speed / s.length;
    // Once held at 1, prev and now are equal and the event window is empty, so an event at the end
    // does not repeat.
    if (!s.loop) now = std::min(now, 1.0f);
    p.norm = now;
    if (s.events.empty()) return;
    const float prev = p.prevNorm;
    int firstLoop = 0, lastLoop = 0;
    if (s.loop) {
        // Each event recurs once per loop. From 0.9 to 2.1 the loops 0 to 2 are tried, and an
        // event at time 0 fires twice, at 1 and at 2.
        firstLoop = static_cast<int>(std::floor(prev));
        // The epsilon matches InWindow's: at 1.999995 loop 2 is already included, so its event at
        // time 0 is not missed.
        lastLoop = static_cast<int>(std::floor(now + kTimeEpsilon));
        // When the cap bites, the oldest loops are skipped and the latest ones still fire.
        firstLoop = std::max(firstLoop, lastLoop - kMaxLoopsPerFrame);
    }
    for (int k = firstLoop; k <= lastLoop; ++k)
        for (size_t e = 0; e < s.events.size(); ++e) {
            const float at = static_cast<float>(k) + s.events[e].time;
            if (InWindow(at, prev, now, fresh)) events.push_back({layer, p.state, static_cast<int>(e)});
        }
}

// Gives the root's movement between prevNorm and norm as a relative offset and turn, so it can be
// added to wherever the object stands. A state without root motion or motion curves returns with
// any unset and stays out of the blend.
Animator::Motion Animator::StateMotion(int layer, const Playhead& p) const {
    Motion m;
    const AnimatorStateDef& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(p.state)];
    if (!s.rootMotion) return m;
    bool hasMotionCurves = false;
    for (const StateCurve& c : s.curves) hasMotionCurves = hasMotionCurves || c.motion;
    if (!hasMotionCurves) return m;
    // Set even when the playhead stood still: a paused state still contributes its zero movement
    // to blends.
    m.any = true;
    if (p.norm == p.prevNorm) return m;

    const AnimatorController& ctl = *controller_;
    auto pose = [&](float t, Vector3& pos, Quaternion& rot) {
        // Axes without a motion curve stay at zero.
        Vector3 euler;
        pos = Vector3::zero;
        for (const StateCurve& c : s.curves) {
            if (!c.motion) continue;
            const int prop = static_cast<int>(ctl.bindings[static_cast<size_t>(c.binding)].property);
            (prop < 3 ? pos : euler)[prop % 3] = c.curve->Evaluate(t);
        }
        rot = Quaternion::Euler(euler);
    };
    // The motion from t0 to t1, in the root's own frame at t0.
    auto segment = [&](float t0, float t1) {
        Vector3 p0, p1;
        Quaternion q0, q1;
        pose(t0, p0, q0);
        pose(t1, p1, q1);
        Motion seg;
        // Undoing the rotation at t0 makes the offset independent of the direction the clip faced
        // by then.
        const Quaternion inv = Quaternion::Inverse(q0);
        seg.position = inv * (p1 - p0);
        seg.rotation = (inv * q1).normalized();
        seg.any = true;
        return seg;
    };
    // Chains two movements: b was measured in its own starting frame, so a's rotation turns b's
    // offset before it is added.
    auto then = [](const Motion& a, const Motion& b) {
        Motion r;
        r.position = a.position + a.rotation * b.position;
        r.rotation = (a.rotation * b.rotation).normalized();
        r.any = true;
        return r;
    };
    const float L = s.length;
    if (!s.loop) return segment(Mathf::Clamp01(p.prevNorm) * L, Mathf::Clamp01(p.norm) * L);
    // A wrapped stretch is split at the loop borders, as end to start directly would pull the root
    // back. From 0.75 to 2.25 it joins 0.75 to 1, one whole loop, and 0 to 0.25.
    const float k0 = std::floor(p.prevNorm), k1 = std::floor(p.norm);
    const float f0 = p.prevNorm - k0, f1 = p.norm - k1;
    if (k0 == k1) return segment(f0 * L, f1 * L);
    Motion total = segment(f0 * L, L);
    const Motion whole = segment(0.0f, L);
    // The first and last loops are partial and handled apart, hence the minus one; the cap bounds
    // the work when the length is tiny.
    const int wholeLoops = std::min(static_cast<int>(k1 - k0) - 1, kMaxLoopsPerFrame);
    for (int i = 0; i < wholeLoops; ++i) total = then(total, whole);
    return then(total, segment(0.0f, f1 * L));
}

// Fills values only where the state has a curve and flags those in has. Other entries keep what an
// earlier call left, so callers must check the flag before reading.
void Animator::Sample(int layer, const Playhead& p, std::vector<float>& values, std::vector<char>& has) const {
    std::fill(has.begin(), has.end(), 0);
    const AnimatorStateDef& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(p.state)];
    if (s.curves.empty()) return;
    const float t = LocalTime(s, p.norm);
    for (const StateCurve& c : s.curves) {
        // Motion curves move the root through StateMotion; writing them as a pose as well would
        // apply them twice.
        if (c.motion) continue;
        values[static_cast<size_t>(c.binding)] = c.curve->Evaluate(t);
        has[static_cast<size_t>(c.binding)] = 1;
    }
}

// Calls every component on the object that has an operation of the event's name. It reads the
// state data through ctl, which the caller keeps alive, because a handler may replace controller_.
void Animator::FireEvents(const std::shared_ptr<const AnimatorController>& ctl, const std::vector<FiredEvent>& events) {
    const ObjectId self = GetInstanceID();
    std::vector<ObjectId> components;
    for (const FiredEvent& fired : events) {
        // A handler may destroy this animator outright; stop touching it then.
        if (!detail::FindObject(self) || destroyed()) return;
        const AnimatorStateDef& s =
            ctl->layers[static_cast<size_t>(fired.layer)].states[static_cast<size_t>(fired.state)];
        const AnimationEventDef& ev = s.events[static_cast<size_t>(fired.event)];
        components.clear();
        // Ids rather than pointers, gathered anew for each event, because a handler may add or
        // destroy components while the list is walked.
        for (auto& c : gameObject()->components()) components.push_back(c->GetInstanceID());
        bool handled = false;
        for (ObjectId id : components) {
            auto* c = static_cast<Component*>(detail::FindObject(id));
            if (!c || c->destroyed()) continue;
            const TypeInfo* t = TypeRegistry::Get().Of(c);
            const OpInfo* op = t ? t->FindOp(ev.op) : nullptr;
            if (!op) continue;
            // Set before the argument check, so a mismatch gives its own warning and not also the
            // one for a missing operation.
            handled = true;
            OpArg arg;
            if (!ConvertArg(ev.arg, op->argKind, arg)) {
                if (detail::FindObject(self))
                    Warn("the event '" + ev.op + "' of state '" + s.name + "' does not fit " + t->name + "." + ev.op +
                         ", which takes " + ArgKindWord(op->argKind));
                continue;
            }
            CallGuarded(c, ev.op.c_str(), [&] { op->call(c, arg); });
        }
        if (!handled && detail::FindObject(self))
            Warn("no component has an operation '" + ev.op + "' for the event of state '" + s.name + "'");
    }
}

// Blends all layers into out_, then writes the groups to their targets. False means that an
// activation callback destroyed or rebound this animator, and the caller must stop touching it.
bool Animator::WritePose() {
    const size_t n = controller_->bindings.size();
    if (n == 0 || groups_.empty()) return true;
    // Starting from rest each frame keeps one frame's blend from leaking into the next.
    std::copy(rest_.begin(), rest_.end(), out_.begin());
    std::fill(written_.begin(), written_.end(), 0);
    for (size_t l = 0; l < layers_.size(); ++l) {
        const LayerRuntime& L = layers_[l];
        const float weight = l == 0 ? 1.0f : L.weight;
        if (weight <= 0.0f) continue;
        Sample(static_cast<int>(l), L.current, sideA_, hasA_);
        if (L.fading) Sample(static_cast<int>(l), L.next, sideB_, hasB_);
        const float fade = L.fading && L.fadeDuration > 0.0f ? Mathf::Clamp01(L.fadeElapsed / L.fadeDuration) : 0.0f;
        for (size_t i = 0; i < n; ++i) {
            // sideB_ and hasB_ are refreshed only during a fade, so they may be stale otherwise
            // and must not be read.
            const bool a = hasA_[i], b = L.fading && hasB_[i];
            if (!a && !b) continue;
            // A side that does not animate the value holds what lies below: the rest pose on the base layer.
            const float va = a ? sideA_[i] : out_[i];
            const float vb = b ? sideB_[i] : out_[i];
            const float v = L.fading ? Mathf::LerpUnclamped(va, vb, fade) : va;
            // Each layer is laid over the result below it: a base value of 10 under a layer at 20
            // with weight 0.5 gives 15.
            out_[i] = Mathf::LerpUnclamped(out_[i], v, weight);
            written_[i] = 1;
        }
    }

    const ObjectId self = GetInstanceID();
    // Every Rebind raises the counter, so comparing it after a callback shows whether groups_ was
    // rebuilt under the loop and g is no longer valid.
    const uint64_t generation = bindGeneration_;
    for (size_t gi = 0; gi < groups_.size(); ++gi) {
        WriteGroup& g = groups_[gi];
        Transform* t = g.target.get();
        if (!t) continue;
        // The root's position and rotation keep whatever moved them (root motion, game code)
        // unless a state animates them; everything else returns to rest when nothing animates it.
        const bool restIfIdle = !(g.isRoot && (g.kind == GroupKind::Position || g.kind == GroupKind::Euler));
        auto use = [&](int comp) {
            const int b = g.binding[comp];
            return b >= 0 && (restIfIdle || written_[static_cast<size_t>(b)]);
        };
        auto value = [&](int comp) { return out_[static_cast<size_t>(g.binding[comp])]; };
        switch (g.kind) {
            case GroupKind::Position:
            case GroupKind::Scale: {
                const Vector3 old = g.kind == GroupKind::Position ? t->localPosition() : t->localScale();
                Vector3 v = old;
                for (int k = 0; k < 3; ++k)
                    if (use(k)) v[k] = value(k);
                if (v == old) break;
                if (g.kind == GroupKind::Position) {
                    t->set_localPosition(v);
                } else {
                    t->set_localScale(v);
                }
                break;
            }
            case GroupKind::Euler: {
                if (!use(0) && !use(1) && !use(2)) break;
                // Angles read back from a rotation need not be the ones written, though they
                // describe the same turn. While nobody else has turned the target, the last
                // written angles are reused, which keeps axes without a curve steady.
                const bool untouched = g.wroteEuler && t->localRotation() == g.lastRotation;
                Vector3 e = untouched ? g.lastEuler : t->localEulerAngles();
                for (int k = 0; k < 3; ++k)
                    if (use(k)) e[k] = value(k);
                if (untouched && e == g.lastEuler) break;
                t->set_localRotation(Quaternion::Euler(e));
                // Stores what the transform reports rather than the value passed in, so next
                // frame's comparison is like with like.
                g.lastRotation = t->localRotation();
                g.lastEuler = e;
                g.wroteEuler = true;
                break;
            }
            case GroupKind::Component: {
                if (!use(0)) break;
                // Looked up each time: the component may have gone since the binding was made.
                if (float* f = (*g.field)(t->gameObject()); f && *f != value(0)) *f = value(0);
                break;
            }
            case GroupKind::Active: {
                if (!use(0)) break;
                // A blended on/off value flips halfway: fading from 1 to 0, the object switches
                // off once the value falls below 0.5.
                const bool on = value(0) >= 0.5f;
                GameObject* go = t->gameObject();
                if (go->activeSelf() == on) break;
                go->SetActive(on);
                // Its OnEnable/OnDisable may have destroyed or rebound this animator.
                if (!detail::FindObject(self) || bindGeneration_ != generation) return false;
                break;
            }
        }
    }
    return true;
}

// Adds a relative movement to the object's pose, through its body's mover if it has one, else
// straight on the transform.
void Animator::ApplyMotion(const Motion& m) {
    Transform* tr = transform();
    const RootMotionBody body = applyRootMotion ? FindRootMotionBody(this) : RootMotionBody{};
    // A body reaches the last target only at its next step; build on that target until then.
    const bool onTarget = body.body && bodyTargetPending_ && tr->version() == bodyTargetVersion_;
    // Suppose two frames of +1 fall between body steps. The first asks for 1; the second builds on
    // that and asks for 2, where the unmoved transform would give 1 again. If the transform has
    // changed since, its version differs and its real pose is used.
    const Vector3 basePos = onTarget ? bodyTargetPosition_ : tr->position();
    const Quaternion baseRot = onTarget ? bodyTargetRotation_ : tr->rotation();
    const Vector3 pos = basePos + baseRot * m.position;
    const Quaternion rot = (baseRot * m.rotation).normalized();
    // Set before the applyRootMotion test, so the deltas are filled even when the movement is not
    // applied here.
    deltaPosition_ = pos - basePos;
    deltaRotation_ = (rot * Quaternion::Inverse(baseRot)).normalized();
    if (!applyRootMotion || (m.position == Vector3::zero && m.rotation == Quaternion::identity)) return;
    if (!body.body) {
        tr->SetPositionAndRotation(pos, rot);
        return;
    }
    const ObjectId self = GetInstanceID();
    // Copied out along with the target before the call, which may destroy this animator; members
    // are touched again only after the id is found.
    const RootMotionMover mover = *body.mover;
    Component* target = body.body;
    CallGuarded(target, "root motion", [&] { mover(target, pos, rot); });
    if (!detail::FindObject(self)) return;
    bodyTargetPending_ = true;
    // Read after the call, so a change made by the mover itself is not mistaken for someone else
    // moving the object.
    bodyTargetVersion_ = tr->version();
    bodyTargetPosition_ = pos;
    bodyTargetRotation_ = rot;
}

// Deltas are cleared first, so a frame that returns early does not show the previous frame's
// movement.
void Animator::Animate(float dt) {
    deltaPosition_ = Vector3::zero;
    deltaRotation_ = Quaternion::identity;
    if (!EnsureController()) return;
    // Handlers may swap the controller; the events and this frame's data stay valid through this hold.
    const std::shared_ptr<const AnimatorController> hold = controller_;
    // A negative speed counts as 0 and pauses the playheads.
    const float step = dt * std::max(0.0f, speed);

    // A fading layer takes no transition until its fade ends. All layers choose before any
    // advances, so a state entered now already plays during this step.
    for (size_t l = 0; l < layers_.size(); ++l)
        if (!layers_[l].fading) EvaluateTransitions(static_cast<int>(l));

    events_.clear();
    Motion motion;
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRuntime& L = layers_[l];
        const int li = static_cast<int>(l);
        Advance(li, L.current, step, events_);
        Motion m = StateMotion(li, L.current);
        if (L.fading) {
            Advance(li, L.next, step, events_);
            L.fadeElapsed += step;
            const Motion mn = StateMotion(li, L.next);
            const float w = L.fadeDuration > 0.0f ? Mathf::Clamp01(L.fadeElapsed / L.fadeDuration) : 1.0f;
            m.position = Vector3::LerpUnclamped(m.position, mn.position, w);
            m.rotation = Quaternion::Slerp(m.rotation, mn.rotation, w);
            m.any = m.any || mn.any;
            // Promoted only after the blended motion is computed, so the last fade frame still
            // includes the old state; the pose below then shows the new state alone.
            if (L.fadeElapsed >= L.fadeDuration - kTimeEpsilon) {
                L.current = L.next;
                L.fading = false;
                L.next = Playhead{};
            }
        }
        // A layer without root motion must not take part, or its zero movement would weaken that
        // of the layers below.
        if (!m.any) continue;
        const float weight = l == 0 ? 1.0f : L.weight;
        motion.position = Vector3::LerpUnclamped(motion.position, m.position, weight);
        motion.rotation = Quaternion::Slerp(motion.rotation, m.rotation, weight);
        motion.any = true;
    }

    const ObjectId self = GetInstanceID();
    if (!events_.empty()) {
        // A copy, because a handler may bring this animator back into Animate or destroy it, and
        // events_ would change during the walk.
        const std::vector<FiredEvent> fired = events_;
        FireEvents(hold, fired);
        // After a swap the motion gathered above belongs to the old controller, so the rest of the
        // frame is dropped.
        if (!detail::FindObject(self) || controller_ != hold) return;
    }
    if (!WritePose()) return;
    // Comes after the pose: where curves animate the root itself, the movement is added on top
    // rather than overwritten.
    if (motion.any) ApplyMotion(motion);
    RunIkPass();
}

}  // namespace engine
