#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {

// Turns one bone so that its local `axis` points at `target`, after the animator has written
// the frame's pose and before LateUpdate. It starts every frame from the animated pose: when
// nothing rewrote the bone since its last solve, the pose it found then is used again, so a
// partial weight never creeps further frame after frame.
class AimSolver final : public Behaviour {
public:
    Ref<Transform> target;
    Ref<Transform> bone;              // absent: this object's transform
    Vector3 axis{0, 0, 1};            // in the bone's local space
    float weight = 1.0f;              // 0..1
    float clampDegrees = 180.0f;      // the most it turns the bone away from its animated direction

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;  // only when no Ik module runs the solvers

    // One solve now; the Ik module calls it once per frame.
    void Solve();

    static void Register();

private:
    Transform* Bone() const;
    bool scheduled_ = false;      // the Ik module runs this solver
    bool hasWritten_ = false;
    ObjectId writtenBone_;
    Quaternion written_;          // the bone's local rotation as the last solve left it
    Quaternion animated_;         // the local rotation it had before that solve
};

}  // namespace engine
