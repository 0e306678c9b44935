#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class Animator;
class BoxCollider;
class Transform;
}  // namespace engine

namespace zorvan {

class FieldOfView;

// The runner hero's awareness: the first thing its view cone sees decides an action of its own.
// An enemy is struck, an obstacle jumped, an incoming shot sent back to whoever fired it.
class InteractInFOV : public engine::Behaviour {
public:
    engine::Ref<FieldOfView> fov;
    engine::Ref<engine::BoxCollider> hitBox;

    static constexpr const char* kLocomotionState = "Base.Run";

    void EnableHitBox();
    void DisableHitBox();
    // Ends an action: the hit box goes off and the cone may decide again.
    void EnableFOV();
    void PlayerNotBusy();
    void DeflectProjectile();
    void LookAtConstraintEnable(engine::Transform* _target);
    void LookAtConstraintDisable();

    engine::Transform* currentTarget() const { return target.get(); }

    void Start() override;
    void FixedUpdate() override;

    static void Register();

private:
    // Sends the target's shot back to its launcher; false when the target carries none.
    bool SendBack();
    std::vector<float> attackState{0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Transform> target;
};

}  // namespace zorvan
