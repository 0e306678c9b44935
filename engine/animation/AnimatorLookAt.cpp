// The animator's IK pass: scripts on its object set look-at goals, then the spine and head
// turn towards the goal's position.
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/internal/ObjectTable.h"
#include "engine/core/math/Mathf.h"

namespace engine {

namespace {
Transform* FirstNamed(Transform* under, const char* name) {
    for (Transform* child : under->children()) {
        if (child->gameObject()->name == name) return child;
        if (Transform* found = FirstNamed(child, name)) return found;
    }
    return nullptr;
}
}  // namespace

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
    lookAt_.weight = Mathf::Clamp01(weight);
    lookAt_.body = Mathf::Clamp01(bodyWeight);
    lookAt_.head = Mathf::Clamp01(headWeight);
    lookAt_.eyes = Mathf::Clamp01(eyesWeight);
    lookAt_.clamp = Mathf::Clamp01(clampWeight);
}

void Animator::RunIkPass() {
    const AnimatorController* ctl = controller_.get();
    if (!ctl) return;
    bool any = false;
    for (const AnimatorLayerDef& l : ctl->layers) any = any || l.ikPass;
    if (!any) return;
    lookAt_.weight = 0.0f;  // goals hold for the frame they are set in
    const ObjectId self = GetInstanceID();
    std::vector<ObjectId> listeners;
    for (const auto& c : gameObject()->components())
        if (c.get() != this) listeners.push_back(c->GetInstanceID());
    for (size_t i = 0; i < ctl->layers.size(); ++i) {
        if (!ctl->layers[i].ikPass) continue;
        for (ObjectId id : listeners) {
            auto* c = static_cast<Component*>(detail::FindObject(id));
            if (!c || !c->isEnabledForCallbacks()) continue;
            CallGuarded(c, "OnAnimatorIK", [&] { c->OnAnimatorIK(static_cast<int>(i)); });
            if (!detail::FindObject(self)) return;
        }
    }
    ApplyLookAt();
}

void Animator::ApplyLookAt() {
    TurnTowards(lookAt_.spine, "Spine", lookAt_.weight * lookAt_.body);
    TurnTowards(lookAt_.headBone, "Head", lookAt_.weight * lookAt_.head);
}

void Animator::TurnTowards(LookAtBone& b, const char* name, float weight) {
    if (!b.searched) {
        b.searched = true;
        b.bone = FirstNamed(transform(), name);
    }
    Transform* t = b.bone.get();
    if (!t) return;
    // A bone still as the last turn left it was not animated since: start from its animated pose.
    if (b.hasWritten && Quaternion::Angle(t->localRotation(), b.written) < 1e-3f) t->set_localRotation(b.animated);
    b.animated = t->localRotation();
    b.hasWritten = false;
    if (weight <= 0.0f) return;
    Vector3 aim = lookAt_.position - t->position();
    if (aim.sqrMagnitude() < 1e-8f) return;
    // The clamp bounds where the character may look, measured from its own forward.
    const Vector3 ahead = transform()->forward();
    const float limit = 180.0f * (1.0f - 0.5f * lookAt_.clamp);
    const float off = Vector3::Angle(ahead, aim);
    if (off > limit) aim = Quaternion::Slerp(Quaternion::identity, Quaternion::FromToRotation(ahead, aim), limit / off) * ahead;
    const Quaternion turn = Quaternion::Slerp(Quaternion::identity, Quaternion::FromToRotation(t->rotation() * Vector3::forward, aim), weight);
    t->set_rotation(turn * t->rotation());
    b.written = t->localRotation();
    b.hasWritten = true;
}

}  // namespace engine
