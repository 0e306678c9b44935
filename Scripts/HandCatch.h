#pragma once
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class ConfigurableJoint;
class Rigidbody;
}  // namespace engine

namespace zorvan {

class PuppetLocomotion;

// A grabbing hand: pins a muscle of the dead hero's ragdoll to itself with a rigid joint.
class HandCatch : public engine::Behaviour {
public:
    static constexpr float massMlp = 1.0f;
    static constexpr float solverIterationMlp = 10.0f;

    engine::Ref<engine::Collider> handTrigger;
    engine::Ref<PuppetLocomotion> playerMotion;
    engine::LayerMask grabLayer;
    bool grabbed = false;
    engine::Ref<engine::Collider> c;
    engine::Ref<engine::Collider> otherCollider;
    engine::Ref<engine::ConfigurableJoint> joint;
    float nextGrabTime = 0.0f;

    void AttatchToObstacle(engine::Collider* _coll, engine::Rigidbody* _rgbd);

    void Start() override;
    static void Register();
};

}  // namespace zorvan
