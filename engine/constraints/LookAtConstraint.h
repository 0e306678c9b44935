#pragma once
#include "engine/constraints/Constraint.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {

// Turns its object's forward to its sources' weighted position, keeping its up towards
// worldUpObject's up (the world's up without one), then rolls it by `roll` degrees about the
// line of sight and turns it by rotationOffset (Euler degrees, in its own axes).
class LookAtConstraint final : public Constraint {
public:
    Ref<Transform> worldUpObject;
    float roll = 0.0f;
    Vector3 rotationOffset;

    static void Register();

protected:
    void Solve(Transform* tr, float blend) override;

private:
    bool hasWritten_ = false;
    Quaternion written_;
    Quaternion unconstrained_;
};

}  // namespace engine
