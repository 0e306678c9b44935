/*
 * Aims the object at its sources' weighted point, remembering the rotation from before its own
 * last write so that a partial blend does not build up.
 */
#include "engine/constraints/LookAtConstraint.h"

#include "engine/core/reflection/TypeBuilder.h"

namespace engine {

void LookAtConstraint::Register() {
    RegisterType<LookAtConstraint, Constraint>("LookAtConstraint", [](TypeBuilder<LookAtConstraint>& t) {
        t.field("worldUpObject", &LookAtConstraint::worldUpObject)
            .field("roll", &LookAtConstraint::roll)
            .field("rotationOffset", &LookAtConstraint::rotationOffset);
    });
}

void LookAtConstraint::Solve(Transform* tr, float blend) {
    Vector3 aimAt;
    if (!SourcePoint(&aimAt)) return;
    Quaternion base = tr->rotation();
    if (hasWritten_ && base == written_) base = unconstrained_;
    unconstrained_ = base;
    const Vector3 look = aimAt - tr->position();
    if (look.sqrMagnitude() < 1e-12f) return;  // standing on the point: no direction to look
    const Transform* upObject = worldUpObject.get();
    const Vector3 up = upObject ? upObject->up() : Vector3::up;
    // The rightmost factor acts first: the offset in the object's own axes, then the aim, then the
    // roll about the line of sight.
    const Quaternion aim = Quaternion::AngleAxis(roll, look.normalized()) * Quaternion::LookRotation(look, up) *
                           Quaternion::Euler(rotationOffset);
    tr->set_rotation(blend >= 1.0f ? aim : Quaternion::Slerp(base, aim, blend));
    // Read back from the transform, so that next frame's comparison is with the value it really
    // reports.
    written_ = tr->rotation();
    hasWritten_ = true;
}

}  // namespace engine
