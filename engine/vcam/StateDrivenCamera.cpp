/*
 * Chooses one child camera per frame from the animator's state and writes its pose, blended while
 * a change is under way, to the output camera. VcamModule holds the ids of the enabled rigs and
 * calls UpdateRig on them; that updates the children first, then picks, then advances the blend
 * and finally writes the result. The blend starts either from a camera that is still moving or
 * from a frozen pose, and fromSnapshot_ tells which of the two is valid.
 */
#include "engine/vcam/StateDrivenCamera.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/vcam/internal/VcamModule.h"
#include "engine/view/Camera.h"

namespace engine {

namespace {
// Smoothstep: the slope is zero at 0 and at 1, so a blend starts and stops without a jerk. It
// expects t within 0 to 1.
float EaseInOut(float t) { return t * t * (3.0f - 2.0f * t); }
}  // namespace

void StateDrivenCamera::Register() {
    RegisterType<StateDrivenCamera, Behaviour>("StateDrivenCamera", [](TypeBuilder<StateDrivenCamera>& t) {
        t.field("animatedTarget", &StateDrivenCamera::animatedTarget)
            .field("layer", &StateDrivenCamera::layer)
            .field("states", &StateDrivenCamera::states)
            .field("defaultBlend", &StateDrivenCamera::defaultBlend)
            .field("follow", &StateDrivenCamera::follow)
            .field("lookAt", &StateDrivenCamera::lookAt)
            .field("outputCamera", &StateDrivenCamera::outputCamera);
    });
}

void StateDrivenCamera::OnEnable() {
    Runtime* rt = Runtime::currentOrNull();
    if (VcamModule* m = rt ? rt->module<VcamModule>() : nullptr) m->Add(this);
}

void StateDrivenCamera::OnDisable() {
    Runtime* rt = Runtime::currentOrNull();
    if (VcamModule* m = rt ? rt->module<VcamModule>() : nullptr) m->Remove(this);
}

Animator* StateDrivenCamera::animator() const {
    if (Animator* a = animatedTarget.get()) return a;
    return GetComponent<Animator>();
}

std::vector<VirtualCamera*> StateDrivenCamera::childCameras() const {
    std::vector<VirtualCamera*> out;
    for (Transform* child : transform()->children()) {
        if (!child->gameObject()->activeInHierarchy()) continue;
        for (VirtualCamera* c : child->gameObject()->GetComponents<VirtualCamera>())
            if (c->enabled()) out.push_back(c);
    }
    return out;
}

// The message text itself is the key, so a problem met every frame is logged once per rig, while
// the same kind of problem on another entry still gets its own line.
void StateDrivenCamera::ReportOnce(const std::string& problem) {
    if (std::find(reported_.begin(), reported_.end(), problem) != reported_.end()) return;
    reported_.push_back(problem);
    Debug::LogError("StateDrivenCamera on '" + gameObject()->name + "': " + problem);
}

StateDrivenCamera::Pose StateDrivenCamera::PoseOf(const VirtualCamera* c) {
    const Transform* t = c->transform();
    return {t->position(), t->rotation(), c->fieldOfView};
}

// Needs a non-empty list, which UpdateRig ensures by returning early. The blend time stays at
// defaultBlend unless a matching entry sets its own; an entry blend of 0 counts as set and gives a
// cut.
VirtualCamera* StateDrivenCamera::Pick(const std::vector<VirtualCamera*>& children, float* blend) {
    *blend = defaultBlend;
    auto isChild = [&](const VirtualCamera* c) { return c && std::find(children.begin(), children.end(), c) != children.end(); };
    if (Animator* a = animator()) {
        // During a transition the state being entered decides, so the camera starts moving with
        // the transition and not after it.
        const AnimatorStateInfo info = a->IsInTransition(layer) ? a->GetNextAnimatorStateInfo(layer) : a->GetCurrentAnimatorStateInfo(layer);
        // The first usable match wins: an entry whose camera is missing, disabled or not a direct
        // child is passed over, and a later entry for the same state can still apply.
        for (const CameraStateEntry& e : states)
            if (info.IsName(e.state) && isChild(e.camera.get())) {
                if (e.blend >= 0.0f) *blend = e.blend;
                return e.camera.get();
            }
    }
    // Keeping the live child comes before the priorities, so those decide only at the start or
    // once the live child has dropped out of the list.
    if (isChild(live_.get())) return live_.get();
    VirtualCamera* best = children.front();
    for (VirtualCamera* c : children)
        if (c->priority > best->priority) best = c;
    return best;
}

void StateDrivenCamera::UpdateRig(float dt) {
    Animator* anim = animator();
    // The setup is checked on the rig's first update only; entries changed later are not checked
    // again.
    if (!checked_) {
        checked_ = true;
        if (!anim) ReportOnce("it has no Animator, so only the priorities of its cameras choose");
        for (size_t i = 0; i < states.size(); ++i) {
            const CameraStateEntry& e = states[i];
            if (anim && anim->controllerAsset() && !anim->HasState(layer, e.state))
                ReportOnce("its Animator has no state \"" + e.state + "\" on layer " + std::to_string(layer));
            if (!e.camera) ReportOnce("states entry " + std::to_string(i) + " (\"" + e.state + "\") names no camera");
            else if (e.camera->transform()->parent() != transform())
                ReportOnce("\"" + e.camera->gameObject()->name + "\" of the entry for \"" + e.state + "\" is not a child of the rig");
        }
    }
    const std::vector<VirtualCamera*> children = childCameras();
    if (children.empty()) {
        ReportOnce("it has no VirtualCamera child, so the camera stays where it is");
        return;
    }
    // Updates the whole list, not just the live child, so a camera is already in place when it
    // gets picked and the one being left keeps following its target during the blend.
    for (VirtualCamera* c : children) {
        const Transform* f = c->follow ? c->follow.get() : follow.get();
        const Transform* l = c->lookAt ? c->lookAt.get() : lookAt.get();
        c->UpdateCamera(f, l, dt);
    }

    Camera* cam = outputCamera ? outputCamera.get() : Camera::main();
    float blend = 0.0f;
    VirtualCamera* want = Pick(children, &blend);
    // With nothing live there is nothing to blend from, so the picked camera is shown at once.
    if (!live_) {
        live_ = want;
        blendTime_ = 0.0f;
    } else if (want != live_.get()) {
        // A cut in the middle of a blend starts from what the camera shows now.
        if (isBlending()) {
            fromSnapshot_ = true;
            if (cam) fromPose_ = {cam->transform()->position(), cam->transform()->rotation(), cam->fieldOfView};
        } else {
            fromSnapshot_ = false;
            from_ = live_;
        }
        // Must come after from_ has taken the old value. Elapsed time restarts at 0 and dt is
        // added from the next frame on, so the frame of the change still shows the starting pose.
        // A blend time of 0 makes isBlending() false, which is a cut.
        live_ = want;
        blendTime_ = std::max(0.0f, blend);
        blendElapsed_ = 0.0f;
    } else if (isBlending()) {
        blendElapsed_ += dt;
    }
    // Placed after the bookkeeping, so the choice and the blend clock advance even while there is
    // no camera to write to.
    if (!cam) return;

    Pose out = PoseOf(live_.get());
    if (isBlending()) {
        if (!fromSnapshot_ && !from_) {
            // The camera blended from went away: carry on from where the picture is.
            fromSnapshot_ = true;
            fromPose_ = {cam->transform()->position(), cam->transform()->rotation(), cam->fieldOfView};
        }
        const Pose from = fromSnapshot_ ? fromPose_ : PoseOf(from_.get());
        // isBlending() guarantees a blendTime_ above 0 for the division. For example, 0.125 s into
        // a 0.5 s blend gives 0.25, eased to about 0.156.
        const float t = EaseInOut(std::clamp(blendElapsed_ / blendTime_, 0.0f, 1.0f));
        out.position = Vector3::LerpUnclamped(from.position, out.position, t);
        out.rotation = Quaternion::Slerp(from.rotation, out.rotation, t);
        out.fieldOfView = from.fieldOfView + (out.fieldOfView - from.fieldOfView) * t;
    }
    cam->transform()->SetPositionAndRotation(out.position, out.rotation);
    cam->fieldOfView = out.fieldOfView;
}

void VcamModule::OnLateFrame(float dt) {
    // Iterates over a copy, so a rig enabled or disabled during the loop cannot invalidate it.
    // Looking each id up again lets one that no longer resolves be skipped.
    const auto snapshot = rigs_;
    for (ObjectId id : snapshot) {
        auto* r = static_cast<StateDrivenCamera*>(detail::FindObject(id));
        if (r && r->isActiveAndEnabled()) CallGuarded(r, "StateDrivenCamera", [r, dt] { r->UpdateRig(dt); });
    }
}

void VcamModule::Add(StateDrivenCamera* rig) {
    const ObjectId id = rig->GetInstanceID();
    // Keeps each id in the list once, so a rig added twice is not updated twice in a frame.
    if (std::find(rigs_.begin(), rigs_.end(), id) == rigs_.end()) rigs_.push_back(id);
}

void VcamModule::Remove(StateDrivenCamera* rig) { std::erase(rigs_, rig->GetInstanceID()); }

}  // namespace engine
