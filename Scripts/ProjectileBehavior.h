#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace zorvan {

// A homing shot: flies straight at its destination (by default the hero's spine). A hero caught
// mid jump-over dodges it and it goes back to its launcher; otherwise it explodes and kills.
class ProjectileBehavior : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> destinationTransform;
    bool toPlayer = false;
    engine::Ref<engine::Transform> optionalTarget;
    engine::Ref<engine::GameObject> projectileParent;
    engine::Ref<engine::GameObject> explosion;
    float projectileSpeed = 0.0f;
    float projectileTriggerDistance = 0.0f;
    engine::Vector3 initLocalPos;

    void Explode();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    static void Register();

private:
    bool warnedNoDestination_ = false;
};

}  // namespace zorvan
