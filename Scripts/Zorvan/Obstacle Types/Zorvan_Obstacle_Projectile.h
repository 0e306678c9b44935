#pragma once
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class GameObject;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

namespace zorvan {

// A ranged enemy's shot: aims at its target when activated, flies straight along its own forward
// axis, crosses portals and defeats the first character it strikes.
class Zorvan_Obstacle_Projectile : public Zorvan_Obstacle {
public:
    engine::Ref<engine::Rigidbody> body;
    engine::Ref<engine::GameObject> target;
    float speed = 40.0f;
    float damageForce = 10000.0f;
    bool addForceToObstacles = false;
    engine::Ref<engine::ParticleSystem> muzzle;
    engine::Ref<engine::ParticleSystem> bullet;
    engine::Ref<engine::ParticleSystem> impact;

    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void InteractWithPortal(Portal* portal) override;
    void DealDamage(engine::GameObject* _target);

    engine::Vector3 directionForTests() const { return direction; }

    static void Register();

private:
    void EndShot();
    engine::Vector3 direction;
};

}  // namespace zorvan
