/*
 * Homes a shot in on a Transform and settles the outcome once it is within
 * projectileTriggerDistance. Awake detaches the shot, Start chooses the destination, and
 * FixedUpdate moves it and tests the distance. A shot at the hero that meets the jump-over state
 * is switched off and put back under projectileParent. In other cases Explode releases the effect,
 * kills the hero if he was the target, and destroys the shot.
 */
#include "Scripts/ProjectileBehavior.h"

#include "Scripts/HitEnforceGroup.h"
#include "Scripts/LevelGenerator.h"
#include "Scripts/PlayerTrigger.h"
#include "engine/animation/Animator.h"
#include "engine/puppet/PuppetBehaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

void ProjectileBehavior::Awake() {
    // Must be read before detaching, since afterwards the local position is relative to the world.
    // The dodge uses it to put the shot back.
    initLocalPos = transform()->localPosition();
    // It flies free of its launcher.
    transform()->SetParent(nullptr);
}

// The target is chosen once, but its position is read again at each step, so the shot follows a
// moving target. If the hero or his hitGroup is missing, there is no fallback to optionalTarget.
void ProjectileBehavior::Start() {
    if (toPlayer) {
        PlayerTrigger* hero = PlayerTrigger::instance.get();
        destinationTransform = hero && hero->hitGroup ? hero->hitGroup->ownSpine.get() : nullptr;
    } else {
        destinationTransform = optionalTarget;
    }
}

void ProjectileBehavior::FixedUpdate() {
    Transform* destination = destinationTransform.get();
    if (!destination) {
        // The flag keeps this to one message per shot, as the check runs at every fixed step.
        if (!warnedNoDestination_) {
            warnedNoDestination_ = true;
            Debug::LogError("ProjectileBehavior on \"" + gameObject()->name + "\": destinationTransform is missing (" +
                            (toPlayer ? std::string("the hero's spine") : std::string("optionalTarget")) + "); the shot holds still");
        }
        return;
    }
    const Vector3 to = destination->position();
    // The speed is in units per second: 20 at a 0.02 s step moves 0.4 units. MoveTowards doesn't
    // overshoot, so even a fast shot ends on the target instead of passing it.
    transform()->set_position(Vector3::MoveTowards(transform()->position(), to, projectileSpeed * Time::fixedDeltaTime()));
    transform()->LookAt(to);
    if (Vector3::Distance(transform()->position(), to) > projectileTriggerDistance) return;
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    // A missing hero or animator counts as not jumping, so the shot goes on to explode.
    const bool jumping = hero && hero->anim && hero->anim->GetCurrentAnimatorStateInfo(0).IsName("JumpOver");
    if (jumping && toPlayer) {
        gameObject()->SetActive(false);
        // The parent comes first because the saved position is local to it; the other way round,
        // the shot would land in the wrong place.
        transform()->SetParent(projectileParent ? projectileParent->transform() : nullptr);
        transform()->set_localPosition(initLocalPos);
        return;
    }
    Explode();
}

// The effect is unparented first so that destroying the shot can't take it along. A shot at
// optionalTarget just shows the effect and disappears; the kill and the strike are for the hero
// alone.
void ProjectileBehavior::Explode() {
    if (explosion) {
        explosion->transform()->SetParent(nullptr);
        explosion->SetActive(true);
    }
    const Vector3 at = transform()->position();
    if (toPlayer) {
        if (PlayerTrigger* hero = PlayerTrigger::instance.get()) {
            // The effect moves to the hero's own position, while Die and the strike get the point
            // where the shot was.
            if (explosion) explosion->transform()->set_position(hero->transform()->position());
            hero->Die(at, true, HapticFeedbackType::Obstacle);
            if (HitEnforceGroup* group = hero->hitGroup.get()) {
                group->force = 10.0f;
                group->HitWithDirection(at, group->ownSpine.get(), hero->puppet.get());
            }
        }
    }
    // The effect travels with the moving level.
    if (explosion && LevelGenerator::inst && LevelGenerator::inst->currentBLock)
        explosion->transform()->SetParent(LevelGenerator::inst->currentBLock->transform());
    // Comes last, after the effect has been moved out and the shot's position used.
    Destroy(gameObject());
}

void ProjectileBehavior::Register() {
    RegisterType<ProjectileBehavior, Behaviour>("ProjectileBehavior", [](TypeBuilder<ProjectileBehavior>& t) {
        t.hidden("destinationTransform", &ProjectileBehavior::destinationTransform)
            .field("toPlayer", &ProjectileBehavior::toPlayer)
            .field("optionalTarget", &ProjectileBehavior::optionalTarget)
            .field("projectileParent", &ProjectileBehavior::projectileParent)
            .field("explosion", &ProjectileBehavior::explosion)
            .field("projectileSpeed", &ProjectileBehavior::projectileSpeed)
            .field("projectileTriggerDistance", &ProjectileBehavior::projectileTriggerDistance)
            .hidden("initLocalPos", &ProjectileBehavior::initLocalPos)
            .op("Explode", &ProjectileBehavior::Explode);
    });
}

}  // namespace zorvan
