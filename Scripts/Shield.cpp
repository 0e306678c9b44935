/*
 * Couples the shield's animation with its trail and turns contacts into hits on a HitEnforceGroup,
 * pushed from the shield's own position. Solid contacts go through OnCollisionEnter, which looks
 * past the part that was touched, while OnTriggerEnter takes just colliders tagged Enemy.
 */
#include "Scripts/Shield.h"

#include "Scripts/HitEnforceGroup.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

using namespace engine;

namespace zorvan {

void Shield::EnableShield() {
    anim->Play("ShieldTurnOn");
    trail->emitting = true;
}

void Shield::DisableShield() {
    anim->Play("ShieldTurnOff");
    trail->emitting = false;
}

void Shield::OnCollisionEnter(const Collision& collision) {
    if (!collision.transform) return;
    // What was touched may be one part deep in a hierarchy, so the search climbs to the root and
    // then looks down for the group.
    HitEnforceGroup* group = collision.transform->root()->GetComponentInChildren<HitEnforceGroup>();
    if (group && !group->isHit) group->HitArtificial(transform()->position(), 10000.0f);
}

void Shield::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("Enemy")) return;
    if (HitEnforceGroup* group = other->GetComponent<HitEnforceGroup>()) group->HitArtificial(transform()->position(), 10000.0f);
}

void Shield::Register() {
    RegisterType<Shield, Behaviour>("Shield", [](TypeBuilder<Shield>& t) {
        t.field("anim", &Shield::anim)
            .field("trail", &Shield::trail)
            .op("EnableShield", &Shield::EnableShield)
            .op("DisableShield", &Shield::DisableShield);
    });
}

}  // namespace zorvan
