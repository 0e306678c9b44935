/*
 * Moves a camera's own transform towards an offset from the followed object, then turns it towards
 * the look-at target. Both steps close an exponential share of the remaining gap, which keeps
 * damping independent of frame rate. The position has to be settled first, because the aim is
 * measured from it.
 */
#include "engine/vcam/VirtualCamera.h"

#include <cmath>

#include "engine/core/reflection/TypeBuilder.h"

namespace engine {

namespace {
// The share of a remaining gap closed in `dt` with a time constant of `damping` seconds.
float Closing(float damping, float dt) { return damping > 0.0f ? 1.0f - std::exp(-dt / damping) : 1.0f; }
}  // namespace

void VirtualCamera::Register() {
    RegisterType<VirtualCamera, Behaviour>("VirtualCamera", [](TypeBuilder<VirtualCamera>& t) {
        t.field("priority", &VirtualCamera::priority)
            .field("follow", &VirtualCamera::follow)
            .field("lookAt", &VirtualCamera::lookAt)
            .field("binding", &VirtualCamera::binding)
            .field("followOffset", &VirtualCamera::followOffset)
            .field("followDamping", &VirtualCamera::followDamping)
            .field("lookAtOffset", &VirtualCamera::lookAtOffset)
            .field("aimDamping", &VirtualCamera::aimDamping)
            .field("fieldOfView", &VirtualCamera::fieldOfView);
    });
}

void VirtualCamera::UpdateCamera(const Transform* followTarget, const Transform* lookAtTarget, float dt) {
    Transform* tr = transform();
    // A share of 1 lands exactly on the goal, as on the first update after enabling. Otherwise a
    // damping of 0.5 s with dt 0.1 closes 1 - e^-0.2, about 18%.
    const float followShare = placed_ ? Closing(followDamping, dt) : 1.0f;
    const float aimShare = placed_ ? Closing(aimDamping, dt) : 1.0f;
    placed_ = true;
    if (followTarget) {
        Vector3 offset = followOffset;
        if (binding == Binding::Target) {
            offset = followTarget->rotation() * followOffset;
        } else if (binding == Binding::TargetHeading) {
            // Only the horizontal part of forward counts, so pitch and roll don't swing the
            // camera. Facing +x gives 90 degrees and turns (0, 2, -6) into (-6, 2, 0). Facing
            // straight up or down leaves no heading, and the offset stays in world axes.
            const Vector3 f = followTarget->forward();
            if (f.x * f.x + f.z * f.z > 1e-10f)
                offset = Quaternion::Euler(0.0f, std::atan2(f.x, f.z) * Mathf::Rad2Deg, 0.0f) * followOffset;
        }
        const Vector3 place = followTarget->position() + offset;
        tr->set_position(Vector3::LerpUnclamped(tr->position(), place, followShare));
    }
    if (lookAtTarget) {
        const Vector3 look = lookAtTarget->position() + lookAtOffset - tr->position();
        // A target at the camera's own position gives no direction, so the rotation is kept.
        if (look.sqrMagnitude() > 1e-10f) {
            const Quaternion aim = Quaternion::LookRotation(look);
            tr->set_rotation(Quaternion::Slerp(tr->rotation(), aim, aimShare));
        }
    }
}

}  // namespace engine
