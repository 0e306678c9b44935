/*
 * Waits for a connector's destroyed event, then turns an object towards a fixed orientation in
 * FixedUpdate. Start subscribes to the event, and the handler only sets a flag that FixedUpdate
 * tests on each step. With a rigidbody assigned, the rotation is read from and written to the
 * body; otherwise the transform is used.
 */
#include "Scripts/Zorvan/RotateToAngle.h"

#include <cmath>

#include "Scripts/Zorvan/DestroyOnTouch.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace zorvan {

void RotateToAngle::Start() {
    // Converted once, so changing targetEuler after Start has no effect on the turn.
    targetRotation = Quaternion::Euler(targetEuler);
    if (assignedConnector) {
        assignedConnector->destroyed.Subscribe(this, &RotateToAngle::OnConnectorDestroyed);
    } else {
        Debug::LogWarning("RotateToAngle on '" + gameObject()->name + "' has no connector; it will never turn");
    }
    baseSpin = transform()->rotation();
}

void RotateToAngle::OnConnectorDestroyed() { allowRotation = true; }

void RotateToAngle::FixedUpdate() {
    if (!allowRotation) return;
    Quaternion c = rb ? rb->rotation() : transform()->rotation();
    // A quaternion and its negative describe the same orientation, so the sign is dropped before
    // the angle is measured.
    float dot = std::fabs(Quaternion::Dot(c, targetRotation));
    // The angle between two orientations is twice the arc cosine of their dot product. A dot above
    // 0.999999, which is less than about 0.16 degrees apart, counts as zero.
    float angle = dot > 0.999999f ? 0.0f : 2.0f * std::acos(std::min(dot, 1.0f)) * Mathf::Rad2Deg;
    // rotationSpeed is in degrees per step: with 90 degrees left and a speed of 3, the fraction is
    // 3/90, so this step turns 3 degrees. The cap at 1 prevents overshoot, and the zero case is
    // split off to avoid dividing by zero.
    Quaternion next = angle == 0.0f ? targetRotation : Quaternion::Slerp(c, targetRotation, std::min(1.0f, rotationSpeed / angle));
    if (rb) {
        rb->MoveRotation(next);
    } else {
        transform()->set_rotation(next);
    }
    Quaternion now = rb ? rb->rotation() : transform()->rotation();
    if (Quaternion::Dot(now, targetRotation) > 0.999999f) set_enabled(false);
}

void RotateToAngle::Register() {
    RegisterType<RotateToAngle, Behaviour>("RotateToAngle", [](TypeBuilder<RotateToAngle>& t) {
        t.field("assignedConnector", &RotateToAngle::assignedConnector)
            .field("rb", &RotateToAngle::rb)
            .field("targetEuler", &RotateToAngle::targetEuler)
            .field("allowRotation", &RotateToAngle::allowRotation)
            .field("rotationSpeed", &RotateToAngle::rotationSpeed)
            .op("OnConnectorDestroyed", &RotateToAngle::OnConnectorDestroyed);
    });
}

}  // namespace zorvan
