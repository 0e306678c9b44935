#pragma once
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class Collider;
class MuscleHitReceiver;
class ParticleSystem;
class PuppetBehaviour;
class Transform;
}  // namespace engine

namespace zorvan {

// Turns a hit on a ragdoll character into one blow on its spine: away from the source and upward,
// then switches itself off. Callers that must hit once test isHit.
class HitEnforceGroup : public engine::Behaviour {
public:
    engine::LayerMask layers;
    float unpin = 10.0f;
    float force = 10000.0f;
    engine::Ref<engine::ParticleSystem> hitFX;
    engine::Ref<engine::Transform> hitPoint;
    engine::Ref<engine::Transform> ownSpine;
    engine::Ref<engine::MuscleHitReceiver> spineMuscle;
    engine::Ref<engine::Collider> trig;
    bool isHit = false;

    void HitArtificial(engine::Vector3 _playerPos, float _force);
    void HitWithDirection(engine::Vector3 _hitPos, engine::Transform* hitbone, engine::PuppetBehaviour* _pb);
    void Enforce(engine::Vector3 _hitPos, engine::Vector3 _hitCenter);
    void OnTriggerEnter(engine::Collider* other) override;

    static void Register();
};

}  // namespace zorvan
