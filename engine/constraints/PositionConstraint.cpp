/*
 * Moves the object towards its sources' weighted point, blending from the position it had before
 * the last solve.
 */
#include "engine/constraints/PositionConstraint.h"

#include "engine/core/reflection/TypeBuilder.h"

namespace engine {

void PositionConstraint::Register() {
    RegisterType<PositionConstraint, Constraint>("PositionConstraint", [](TypeBuilder<PositionConstraint>& t) {
        t.field("translationOffset", &PositionConstraint::translationOffset)
            .field("affectX", &PositionConstraint::affectX)
            .field("affectY", &PositionConstraint::affectY)
            .field("affectZ", &PositionConstraint::affectZ);
    });
}

void PositionConstraint::Solve(Transform* tr, float blend) {
    Vector3 target;
    if (!SourcePoint(&target)) return;
    Vector3 base = tr->position();
    // Our own output from last frame means nothing else moved it since: start from before that.
    if (hasWritten_ && base == written_) base = unconstrained_;
    // With base 0, target 10 and blend 0.5 the object stays at 5 each frame; starting from its own
    // output it would creep to 7.5 and beyond.
    unconstrained_ = base;
    target += translationOffset;
    Vector3 p = Vector3::LerpUnclamped(base, target, blend);
    // An axis that is not affected gets the unconstrained coordinate back, not the blended one.
    if (!affectX) p.x = base.x;
    if (!affectY) p.y = base.y;
    if (!affectZ) p.z = base.z;
    tr->set_position(p);
    written_ = tr->position();
    hasWritten_ = true;
}

}  // namespace engine
