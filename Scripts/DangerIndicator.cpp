/*
 * Each frame turns the direction a danger travels in into a signed angle on the ground plane, then
 * rolls the arrow by its negative. The player reference is needed in both modes, since the angle
 * is measured from its facing.
 */
#include "Scripts/DangerIndicator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

float DangerIndicator::GetHitAngle(const Transform* player, Vector3 incomingDir) {
    const Vector3 f = Vector3::ProjectOnPlane(player->forward(), Vector3::up);
    // Reversed, because the danger lies opposite to its direction of travel.
    const Vector3 b(-incomingDir.x, 0.0f, -incomingDir.z);
    const float lengths = std::sqrt(f.sqrMagnitude() * b.sqrMagnitude());
    // A danger straight overhead or a vertical facing has no flat direction, so the answer is 0
    // instead of a division by zero.
    if (lengths < 1e-15f) return 0.0f;
    // The clamp keeps rounding just past 1 from making acos return NaN.
    const float unsignedAngle = std::acos(std::clamp(Vector3::Dot(f, b) / lengths, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    // Facing +z with a danger moving along -x, b is (1,0,0), the cross product points up and the
    // result is +90.
    return Vector3::Dot(Vector3::up, Vector3::Cross(f, b)) < 0.0f ? -unsignedAngle : unsignedAngle;
}

void DangerIndicator::Update() {
    const Vector3 d = useDirection ? otherTransform->forward() : (player->position() - otherTransform->position()).normalized();
    angle = GetHitAngle(&*player, d);
    indicator->set_rotation(Quaternion::Euler(0.0f, 0.0f, -angle));
}

void DangerIndicator::Register() {
    RegisterType<DangerIndicator, Behaviour>("DangerIndicator", [](TypeBuilder<DangerIndicator>& t) {
        t.field("indicator", &DangerIndicator::indicator)
            .field("otherTransform", &DangerIndicator::otherTransform)
            .field("player", &DangerIndicator::player)
            .field("useDirection", &DangerIndicator::useDirection)
            .hidden("angle", &DangerIndicator::angle);
    });
}

}  // namespace zorvan
