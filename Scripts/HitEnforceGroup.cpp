/*
 * Turns a hit into a push on a ragdoll muscle through its MuscleHitReceiver. HitArtificial strikes
 * the character's own spine, HitWithDirection a given bone, and both then disable the component
 * and record a delivered hit in isHit. Enforce finds its muscle with a ray and changes neither.
 */
#include "Scripts/HitEnforceGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/MuscleHitReceiver.h"

using namespace engine;

namespace zorvan {

void HitEnforceGroup::HitArtificial(Vector3 _playerPos, float _force) {
    if (!ownSpine) {
        Debug::LogError(transform()->root()->gameObject()->name + " ");
        set_enabled(false);
        return;
    }
    MuscleHitReceiver* receiver = ownSpine->GetComponent<MuscleHitReceiver>();
    Vector3 away = (transform()->position() - _playerPos).normalized();
    // Only the horizontal part of the direction is kept and the upward part is set to 1, so the
    // push rises by at least 45 degrees. From (0.6, 0, 0.8) it becomes about (0.42, 0.71, 0.57).
    Vector3 d = Vector3(away.x, 1.0f, away.z).normalized();
    if (receiver) {
        // A force of zero or less gives no push, yet the hit still counts and the effect still
        // plays.
        if (_force > 0.0f) receiver->Hit(unpin, d * _force, ownSpine->position());
        isHit = true;
        if (hitFX) hitFX->Play();
    }
    set_enabled(false);
}

void HitEnforceGroup::HitWithDirection(Vector3 _hitPos, Transform* hitbone, PuppetBehaviour*) {
    MuscleHitReceiver* receiver = hitbone ? hitbone->GetComponent<MuscleHitReceiver>() : nullptr;
    Vector3 d = (transform()->position() - _hitPos + Vector3(0, 1, 0)).normalized();
    if (receiver) {
        receiver->Hit(unpin, d * force, _hitPos);
        isHit = true;
    }
    set_enabled(false);
}

void HitEnforceGroup::Enforce(Vector3 _hitPos, Vector3 _hitCenter) {
    Vector3 d = (_hitCenter - _hitPos).normalized();
    RaycastHit hit;
    // The ray goes from the hit position through the centre, up to 100 units, and sees only the
    // chosen layers. The blow is then applied at _hitCenter, not at the point the ray met.
    if (!Physics::Raycast(_hitPos, d, &hit, 100.0f, layers.value)) return;
    Rigidbody* body = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
    MuscleHitReceiver* receiver = body ? body->GetComponent<MuscleHitReceiver>() : nullptr;
    if (!receiver) return;
    Debug::Log(receiver->gameObject()->name + " hit");
    Debug::Log("Unpin");
    receiver->Hit(unpin, d * force, _hitCenter);
}

void HitEnforceGroup::OnTriggerEnter(Collider*) {}

void HitEnforceGroup::Register() {
    RegisterType<HitEnforceGroup, Behaviour>("HitEnforceGroup", [](TypeBuilder<HitEnforceGroup>& t) {
        t.field("layers", &HitEnforceGroup::layers)
            .field("unpin", &HitEnforceGroup::unpin)
            .field("force", &HitEnforceGroup::force)
            .field("hitFX", &HitEnforceGroup::hitFX)
            .field("hitPoint", &HitEnforceGroup::hitPoint)
            .field("ownSpine", &HitEnforceGroup::ownSpine)
            .hidden("spineMuscle", &HitEnforceGroup::spineMuscle)
            .field("trig", &HitEnforceGroup::trig)
            .field("isHit", &HitEnforceGroup::isHit);
    });
}

}  // namespace zorvan
