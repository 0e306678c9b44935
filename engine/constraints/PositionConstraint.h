#pragma once
#include "engine/constraints/Constraint.h"
#include "engine/core/math/Vector3.h"

namespace engine {

// Moves its object to its sources' weighted position plus translationOffset (world axes), on the
// axes it affects; the others keep the object's own coordinate.
class PositionConstraint final : public Constraint {
public:
    Vector3 translationOffset;
    bool affectX = true;
    bool affectY = true;
    bool affectZ = true;

    static void Register();

protected:
    void Solve(Transform* tr, float blend) override;

private:
    bool hasWritten_ = false;
    Vector3 written_;       // where the last solve left the object
    Vector3 unconstrained_;  // where it was before that solve
};

}  // namespace engine
