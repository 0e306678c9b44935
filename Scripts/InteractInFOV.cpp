/*
 * Lets the hero react by itself to the first target its field of view reports. FixedUpdate picks a
 * strike, a jump or a deflection by the target's tag, then opens the hit box and schedules two
 * delayed calls. While EnableFOV is pending no new target is handled; when it runs, it closes the
 * hit box. PlayerNotBusy later frees the hero once the animation is back in locomotion.
 */
#include "Scripts/InteractInFOV.h"

#include "Scripts/AgentSupport.h"
#include "Scripts/FieldOfView.h"
#include "Scripts/Features/AudioBoxBehavior.h"
#include "Scripts/GameplayUI.h"
#include "Scripts/ObstacleBehavior.h"
#include "Scripts/PlayerTrigger.h"
#include "Scripts/PrefabSpawner.h"
#include "Scripts/ProjectileBehavior.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Random.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace zorvan {

namespace {
int IgnoreRaycastLayer() { return LayerMask::NameToLayer("Ignore Raycast"); }

void Whoosh() {
    if (AudioBoxBehavior::inst) AudioBoxBehavior::inst->PlayWhooshSFX();
}
}  // namespace

void InteractInFOV::Start() {
    // Read once. Without a hero at this point anim stays unset, and FixedUpdate stops at its
    // checks.
    if (PlayerTrigger* hero = agents::Hero()) anim = hero->anim;
}

void InteractInFOV::FixedUpdate() {
    if (!agents::HeroAlive()) {
        if (fov) fov->gameObject()->SetActive(false);
        return;
    }
    // The pending EnableFOV call serves as a cooldown of 0.2 s between reactions.
    if (!fov || !anim || fov->visibleTargets.empty() || IsInvoking("EnableFOV")) return;
    target = fov->visibleTargets.front();
    if (!target) return;
    PlayerTrigger* hero = agents::Hero();

    if (target->CompareTag("Enemy")) {
        const AnimatorStateInfo state = anim->GetCurrentAnimatorStateInfo(0);
        // Too early in the current move to start a strike: only the block and the hit box are renewed.
        if (state.normalizedTime >= 0.2f) {
            // A jump is not cut short in its first half. At 0.3 of JumpOver the method leaves
            // without starting a cooldown and looks again on the next step; at 0.1 the strike is
            // skipped but the hit box is still renewed.
            if (state.IsName("JumpOver") && state.normalizedTime < 0.5f) return;
            // The index stays in bounds only while Range leaves out its upper bound.
            anim->SetFloat("AttackState", attackState[static_cast<size_t>(Random::Range(0, static_cast<int>(attackState.size())))]);
            anim->Play("Attack");
            Whoosh();
        }
    } else if (target->CompareTag("Obstacle")) {
        // The collider goes off first, so the obstacle does not block or touch the hero during the
        // jump.
        if (auto* obstacle = target->GetComponent<ObstacleBehavior>(); obstacle && obstacle->coll) obstacle->coll->set_enabled(false);
        anim->Play("JumpOver");
        if (PrefabSpawner::inst) PrefabSpawner::inst->obstacleIsLive = false;
        hero->isBusy = true;
        if (GameplayUI::inst) GameplayUI::inst->ShowWorldText("+20", transform(), false);
        Whoosh();
    } else if (target->CompareTag("Projectile")) {
        anim->Play("DeflectProjectile");
        // Uses the target chosen above, so it must run before target changes.
        SendBack();
        hero->isBusy = true;
        if (GameplayUI::inst) GameplayUI::inst->ShowWorldText("+30", transform(), false);
        Whoosh();
    }

    // Drops a PlayerNotBusy left over from the previous reaction, which could otherwise free the
    // hero in the middle of this one.
    CancelInvoke();
    // What was dealt with drops out of the cone's layers; an enemy stays to be struck again.
    if (!target->CompareTag("Enemy")) target->gameObject()->set_layer(IgnoreRaycastLayer());
    Invoke("EnableFOV", 0.2f);
    Invoke("PlayerNotBusy", 0.6f);
    EnableHitBox();
}

// Turns the shot around by making its launcher the destination. It returns false and changes
// nothing when the target is no projectile or has no launcher.
bool InteractInFOV::SendBack() {
    ProjectileBehavior* shot = target ? target->GetComponent<ProjectileBehavior>() : nullptr;
    if (!shot || !shot->projectileParent) return false;
    shot->destinationTransform = shot->projectileParent->transform();
    shot->gameObject()->set_layer(IgnoreRaycastLayer());
    shot->toPlayer = false;
    return true;
}

void InteractInFOV::EnableHitBox() {
    if (hitBox) hitBox->set_enabled(true);
}

void InteractInFOV::DisableHitBox() {
    if (hitBox) hitBox->set_enabled(false);
}

// Does not touch the field of view. Sensing resumes because this call is no longer pending.
void InteractInFOV::EnableFOV() { DisableHitBox(); }

// Tries again every 0.1 s until a busy hero stands in the locomotion state with no transition
// running, so a long animation keeps the hero busy past the first 0.6 s.
void InteractInFOV::PlayerNotBusy() {
    PlayerTrigger* hero = agents::Hero();
    if (!anim) return;
    if (hero && hero->isBusy && anim->GetCurrentAnimatorStateInfo(0).IsName(kLocomotionState) && !anim->IsInTransition(0)) {
        hero->isBusy = false;
        return;
    }
    Invoke("PlayerNotBusy", 0.1f);
}

// Acts on the last target FixedUpdate stored; with none, only the animation trigger is set.
void InteractInFOV::DeflectProjectile() {
    if (anim) anim->SetTrigger("DeflectProjectile");
    SendBack();
}

void InteractInFOV::LookAtConstraintEnable(Transform* _target) {
    if (!_target) return;
    const Vector3 own = transform()->position();
    const Vector3 at = _target->position();
    // Keeping its own height makes the object turn without tilting: from height 1, a target at (3,
    // 5, 4) is looked at as (3, 1, 4).
    transform()->LookAt(Vector3(at.x, own.y, at.z));
}

void InteractInFOV::LookAtConstraintDisable() {}

void InteractInFOV::Register() {
    RegisterType<InteractInFOV, Behaviour>("InteractInFOV", [](TypeBuilder<InteractInFOV>& t) {
        t.field("fov", &InteractInFOV::fov)
            .hidden("attackState", &InteractInFOV::attackState)
            .hidden("anim", &InteractInFOV::anim)
            .field("hitBox", &InteractInFOV::hitBox)
            .hidden("target", &InteractInFOV::target)
            .op("EnableHitBox", &InteractInFOV::EnableHitBox)
            .op("DisableHitBox", &InteractInFOV::DisableHitBox)
            .op("EnableFOV", &InteractInFOV::EnableFOV)
            .op("PlayerNotBusy", &InteractInFOV::PlayerNotBusy)
            .op("DeflectProjectile", &InteractInFOV::DeflectProjectile)
            .op("LookAtConstraintEnable", &InteractInFOV::LookAtConstraintEnable)
            .op("LookAtConstraintDisable", &InteractInFOV::LookAtConstraintDisable);
    });
}

}  // namespace zorvan
