#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/reflection/EnumNames.h"

namespace engine {
class Animator;
class Collider;
}  // namespace engine

namespace zorvan {

class HandCatch;
class ObstacleData;

// The standard runner obstacle. Its first contact switches its collider off; then the hero
// either pays energy and recovers, or dies in the obstacle's style.
class Obstacle : public engine::Behaviour {
public:
    enum class ObstacleType { attatch = 0, cut = 1, addForce = 2, hitWall = 3 };

    bool canRetryOnImpact = true;
    ObstacleType type = ObstacleType::attatch;
    engine::Ref<HandCatch> attach;
    engine::Ref<engine::Collider> coll;
    engine::Ref<engine::Animator> anim;
    std::string stateName;
    engine::Ref<ObstacleData> _obstacleData;

    // May start a hit recovery; true when the contact is not a death.
    bool CanPlayerRetryFromHit();
    void OnDisableCollidersAndRetry();

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider* other) override;

    static void Register();

private:
    void DisableOwnCollider();
};

}  // namespace zorvan

ENGINE_ENUM_NAMES(zorvan::Obstacle::ObstacleType, attatch, cut, addForce, hitWall);
