/*
 * Holds a shooter, the mover that carries it and a target that shots can remove. The shooter
 * counts attackDelay down in fixed steps and reuses one projectile object, whose inactive state
 * means it is ready to fire again. Its isAlive flag ties the first two together: GetDestroyed
 * clears it, which stops the countdown and the firing, and the mover then sends no more
 * destinations. The target works apart from both and reacts only to the tag and layer of what
 * touches it.
 */
#include "Scripts/AttackAgentBehavior.h"

#include "Scripts/AgentSupport.h"
#include "Scripts/PlayerTrigger.h"
#include "Scripts/PrefabSpawner.h"
#include "Scripts/ProjectileBehavior.h"
#include "engine/animation/Animator.h"
#include "engine/constraints/LookAtConstraint.h"
#include "engine/constraints/PositionConstraint.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/view/Renderer.h"

using namespace engine;

namespace zorvan {

// ---- the shooter ----

void AttackAgentBehavior::Awake() { initDelay = attackDelay; }

void AttackAgentBehavior::Start() {
    PlayerTrigger* hero = agents::Hero();
    // With toPlayer set and no hero in the scene the target is null; optionalTarget is not used as
    // a fallback.
    destinationTransform = toPlayer ? (hero ? hero->transform() : nullptr) : optionalTarget.get();
    agents::FaceMainCamera(lookAtConst.get());
}

void AttackAgentBehavior::FixedUpdate() {
    ProjectileBehavior* shot = projectile.get();
    if (shot) {
        // The countdown stands still while the shot is active, so the interval runs from the
        // moment the shot is switched off, not from the moment it was fired.
        if (!shot->gameObject()->activeSelf() && isAlive) attackDelay -= Time::fixedDeltaTime();
        GameObject* launcher = shot->projectileParent.get();
        // A shot that is heading for its own launcher and is less than 1 unit from it counts as a
        // hit on this shooter.
        if (launcher && shot->destinationTransform.get() == launcher->transform() &&
            Vector3::Distance(shot->transform()->position(), launcher->transform()->position()) < 1.0f) {
            // GetDestroyed comes first because it clears isAlive, which keeps the ShowIndicator
            // call further down from turning the marker on again in the same step.
            GetDestroyed();
            HideIndicator();
        }
    }
    // With a delay of 3 the marker comes on about 2 seconds into the countdown and the shot leaves
    // at about 3.
    if (attackDelay <= 1.0f) ShowIndicator();
    if (attackDelay <= 0.0f && isAlive) {
        // Back to the value that Awake saved from the scene, ready for the next countdown.
        attackDelay = initDelay;
        if (shot && !shot->gameObject()->activeSelf()) {
            shot->gameObject()->SetActive(true);
            // Without a parent the shot no longer moves along with the shooter.
            shot->transform()->SetParent(nullptr, true);
            HideIndicator();
        }
    }
}

// The effects start at once but the object stays for 3 more seconds, which leaves time for the
// animation and explosion to be seen. Each reference is optional and skipped when empty.
void AttackAgentBehavior::GetDestroyed() {
    if (rend && rend->material()) {
        auto grey = rend->material();
        grey->color = Color(0.5f, 0.5f, 0.5f, 1.0f);
        rend->set_material(grey);
    }
    if (projectile) projectile->gameObject()->SetActive(false);
    if (selfExplosion) selfExplosion->SetActive(true);
    if (anim) anim->SetTrigger("GetDestroyed");
    Invoke("DestroyDelayed", 3.0f);
    isAlive = false;
    if (PrefabSpawner::inst) PrefabSpawner::inst->transportIsLive = false;
}

// Called through the name string in GetDestroyed, so a rename has to change that string as well.
void AttackAgentBehavior::DestroyDelayed() { Destroy(gameObject()); }

void AttackAgentBehavior::ShowIndicator() {
    if (indicator && isAlive) indicator->SetActive(true);
}

// Unlike ShowIndicator this does not ask for isAlive, so the marker can still be cleared after the
// shooter is destroyed.
void AttackAgentBehavior::HideIndicator() {
    if (indicator) indicator->SetActive(false);
}

void AttackAgentBehavior::Register() {
    RegisterType<AttackAgentBehavior, Behaviour>("AttackAgentBehavior", [](TypeBuilder<AttackAgentBehavior>& t) {
        t.hidden("destinationTransform", &AttackAgentBehavior::destinationTransform)
            .field("toPlayer", &AttackAgentBehavior::toPlayer)
            .field("optionalTarget", &AttackAgentBehavior::optionalTarget)
            .field("rend", &AttackAgentBehavior::rend)
            .field("selfExplosion", &AttackAgentBehavior::selfExplosion)
            .field("positionConst", &AttackAgentBehavior::positionConst)
            .field("anim", &AttackAgentBehavior::anim)
            .field("indicator", &AttackAgentBehavior::indicator)
            .field("lookAtConst", &AttackAgentBehavior::lookAtConst)
            .field("projectile", &AttackAgentBehavior::projectile)
            .field("attackDelay", &AttackAgentBehavior::attackDelay)
            .hidden("initDelay", &AttackAgentBehavior::initDelay)
            .field("isAlive", &AttackAgentBehavior::isAlive)
            .op("GetDestroyed", &AttackAgentBehavior::GetDestroyed)
            .op("DestroyDelayed", &AttackAgentBehavior::DestroyDelayed)
            .op("ShowIndicator", &AttackAgentBehavior::ShowIndicator)
            .op("HideIndicator", &AttackAgentBehavior::HideIndicator);
    });
}

// ---- the mover ----

void MoveAgentBehavior::Start() {
    // The mover picks its own target from its own toPlayer and optionalTarget, so it may follow
    // something other than what its shooter is set to.
    PlayerTrigger* hero = agents::Hero();
    destinationTransform = toPlayer ? (hero ? hero->transform() : nullptr) : optionalTarget.get();
}

void MoveAgentBehavior::FixedUpdate() {
    // When the shooter dies no new destination is sent, but the last one is not withdrawn here.
    if (!attackBeh || !attackBeh->isAlive || !agent || !destinationTransform) return;
    const Vector3 own = agent->transform()->position();
    // With followRadius 1.5 and a target 10 units away, the goal lies 8.5 units ahead. Inside the
    // radius the goal is the agent's own position.
    destinationPosition = agents::PointShortOf(destinationTransform->position(), own, followRadius);
    agent->SetDestination(destinationPosition);
}

void MoveAgentBehavior::Register() {
    RegisterType<MoveAgentBehavior, Behaviour>("MoveAgentBehavior", [](TypeBuilder<MoveAgentBehavior>& t) {
        t.hidden("destinationTransform", &MoveAgentBehavior::destinationTransform)
            .hidden("destinationPosition", &MoveAgentBehavior::destinationPosition)
            .field("agent", &MoveAgentBehavior::agent)
            .field("followRadius", &MoveAgentBehavior::followRadius)
            .field("toPlayer", &MoveAgentBehavior::toPlayer)
            .field("optionalTarget", &MoveAgentBehavior::optionalTarget)
            .field("attackBeh", &MoveAgentBehavior::attackBeh);
    });
}

// ---- the target ----

void DamageAgentBehavior::OnTriggerEnter(Collider* other) {
    // Tag and layer must both match; a collider tagged Projectile on another layer leaves this
    // object active.
    if (other->CompareTag("Projectile") && other->gameObject()->layer() == LayerMask::NameToLayer("Ignore Raycast")) gameObject()->SetActive(false);
}

void DamageAgentBehavior::Register() { RegisterType<DamageAgentBehavior, Behaviour>("DamageAgentBehavior"); }

}  // namespace zorvan
