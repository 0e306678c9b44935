/*
 * Runs a guard from patrol through chase to attack, and from a hit to its removal. FixedUpdate is
 * the hub: it picks the destination, switches the agent on or off, updates the alert, then counts
 * attackTimer down while the hero is in reach and starts a melee or ranged attack when it runs
 * out. The flag triggered marks an attack under way and isDead a guard that was hit; either one
 * holds back a new attack. A hit leads through DelayedKill to DestroyDead, with timed calls
 * between them.
 */
#include "Scripts/NavMeshPuppet.h"

#include <string>

#include "Scripts/AgentSupport.h"
#include "Scripts/Features/AudioBoxBehavior.h"
#include "Scripts/GameplayUI.h"
#include "Scripts/HandCatch.h"
#include "Scripts/HitEnforceGroup.h"
#include "Scripts/HiveAI.h"
#include "Scripts/LevelEventsHardcode.h"
#include "Scripts/LevelGenerator.h"
#include "Scripts/PlayerTrigger.h"
#include "Scripts/PrefabSpawner.h"
#include "Scripts/ProjectileBehavior.h"
#include "engine/animation/Animator.h"
#include "engine/constraints/LookAtConstraint.h"
#include "engine/constraints/PositionConstraint.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/puppet/Puppet.h"
#include "engine/puppet/PuppetBehaviour.h"
#include "engine/ui/Graphic.h"

using namespace engine;

namespace zorvan {

namespace {
int IgnoreRaycastLayer() { return LayerMask::NameToLayer("Ignore Raycast"); }
}  // namespace

void NavMeshPuppet::Awake() {
    // The puppet stays kinematic while the guard walks; DelayedKill turns it to Active for the
    // knock-out.
    if (pm) pm->mode = PuppetMode::Kinematic;
    randomIdleAnimTriggerTime = Random::Range(5.0f, 10.0f);
}

void NavMeshPuppet::Start() {
    isDead = false;
    agents::FaceMainCamera(lookAtConst.get());
    PlayerTrigger* hero = agents::Hero();
    target = hero ? hero->transform() : nullptr;
}

void NavMeshPuppet::FixedUpdate() {
    // Without its agent (scene content; the check names it) the guard stands where it was put.
    if (!agent) return;
    PlayerTrigger* hero = agents::Hero();
    const Vector3 own = transform()->position();
    // A calm guard that has not met the hero walks the patrol it was handed, point by point.
    const bool patrolling = destinationTransform && (!hero || destinationTransform.get() != hero->transform()) && !isAlert && !activeFollow;
    if (patrolling) {
        destinationPosition = destinationTransform->position();
    } else {
        // Leaving the patrol lasts: with the hero as destination, the patrolling test fails on
        // later steps too, until another destinationTransform is handed in. Without a hero
        // destinationPosition keeps its old value, but the null transform stops the path request
        // below from using it.
        destinationTransform = hero ? hero->transform() : nullptr;
        if (hero) destinationPosition = agents::PointShortOf(hero->transform()->position(), own, followRadius);
    }
    // Between patrol and chase the old walk is dropped, so the new aim counts at once.
    if (patrolling != wasPatrolling_ && agent->enabled()) agent->ResetPath();
    wasPatrolling_ = patrolling;

    agent->set_enabled(agents::Standing(puppet.get()));
    // Comes before the early return for a dead hero, so the zeros UpdateAnimator writes in that
    // case still reach the animator.
    UpdateAnimator();
    // This overrides the enabling above, so the order matters. Once the hero is alive again, the
    // cleared target sends the guard through the null-target branch below, which raises the alert.
    if (!agents::HeroAlive() || (hero && hero->isFinished)) {
        target = nullptr;
        agent->set_enabled(false);
    }
    if (!agent->enabled()) {
        if (indicator) indicator->SetActive(false);
        return;
    }
    DeliverCapturedHero();
    UpdateAlert();

    // A new path is asked for only when none exists or is being worked out. The guard therefore
    // finishes its present path before it takes up the hero's newer position.
    if (!agent->hasPath() && !agent->pathPending() && agent->enabled() && destinationTransform) agent->SetDestination(destinationPosition);

    // A guard that lost its target takes the hero again, restarts the alert clock at zero and
    // leaves the attack for a later step.
    if (!target && agents::Alive(pm.get())) {
        Debug::Log(gameObject()->name + " target null");
        target = hero ? hero->transform() : nullptr;
        isAlert = true;
        timeout = 0.0f;
        SetMarker("!");
        ShowIndicator();
        return;
    }

    // With neither a target nor a destination the distance is infinite, which fails both the
    // follow test and the strike test.
    Transform* chased = target ? target.get() : destinationTransform.get();
    const float dist = chased ? Vector3::Distance(own, chased->position()) : Mathf::Infinity;
    // A latch: FixedUpdate sets it within 13 units and does not clear it when the hero gets away,
    // so the guard does not fall back to patrolling.
    if (dist <= kFollowDistance) activeFollow = true;
    if (!agent->enabled() || !target) return;

    // With the default followRadius of 1.5 the reach is 1.7. The extra 0.2 leaves room for a guard
    // that stops at followRadius from the hero.
    const bool inReach = dist <= strikeRange();
    if (!inReach || !agents::Standing(puppet.get()) || !agents::Alive(pm.get()) || agents::HeroBusy()) {
        // Any interruption puts the full second back, so the hero must stay in reach and not busy
        // for one unbroken second. Leaving after 0.9 seconds starts the count anew.
        attackTimer = 1.0f;
        HideIndicator();
    } else {
        ShowIndicator();
        attackTimer -= Time::deltaTime();
    }
    // DelayedAttack and OnTriggerEnter put the guard on the Ignore Raycast layer. While it stays
    // there this test fails, even after GotUp has cleared triggered.
    const bool free = attackTimer <= 0.0f && agents::Alive(pm.get()) && gameObject()->layer() != IgnoreRaycastLayer() && !isDead;

    if (enemyType == EnemyType::melee) {
        if (inReach && !triggered && agents::HeroAlive() && free) {
            if (agents::HeroBusy()) {
                attackTimer = 1.0f;
                HideIndicator();
                CancelInvoke();
            } else {
                CancelInvoke("ShowIndicator");
                if (indicator) indicator->SetActive(false);
                // Set before the call, because DelayedAttack clears it again when the hero turns
                // out to be busy. Set afterwards, it would lock the guard out of another try.
                triggered = true;
                DelayedAttack();
            }
        }
    } else if (bullet) {
        GameObject* launcher = bullet->projectileParent.get();
        if (launcher && bullet->destinationTransform.get() == launcher->transform()) {
            // The hero sent the shot back: it knocks its shooter out on arrival.
            HideIndicator();
            if (Vector3::Distance(bullet->transform()->position(), launcher->transform()->position()) <= 1.0f) {
                // DelayedKill still hides and reparents the bullet, so it must run before the
                // bullet is destroyed.
                DelayedKill();
                Destroy(bullet.get());
                if (PrefabSpawner::inst) PrefabSpawner::inst->rangedActive = false;
            }
            return;
        }
        // An inactive bullet object means the shot is over. Firing does not reset attackTimer, so
        // if the hero has stayed in reach and not busy, the next shot can leave in this same step.
        if (!bullet->gameObject()->activeSelf()) triggered = false;
        if (inReach && !triggered && agents::HeroStanding() && free) {
            CancelInvoke("ShowIndicator");
            if (indicator) indicator->SetActive(false);
            triggered = true;
            RangedAttack();
        }
    }
}

// Acts only in the win state and within 0.2 units of the hero's start position. Destroying the
// joints is what frees the hero.
void NavMeshPuppet::DeliverCapturedHero() {
    PlayerTrigger* hero = agents::Hero();
    if (!hero || HiveAI::Current() != HiveAI::States::win) return;
    if (Vector3::Distance(agent->transform()->position(), hero->startPos) > 0.2f) return;
    for (auto& joint : hero->configurableJoints)
        if (joint) Destroy(joint.get());
    // Leaving win makes the test at the top fail on later steps, so the door is scheduled once. It
    // closes after 3 seconds and CloseCellDoor waits 1 more, which puts the loss 4 seconds from
    // here.
    HiveAI::inst->state = HiveAI::States::idle;
    if (LevelEventsHardcode::inst) LevelEventsHardcode::inst->Invoke("CloseCellDoor", 3.0f);
    if (pm) pm->set_enabled(false);
}

// The timeout field is the alert's clock. Without a target the indicator may come on during the
// first second, the marker turns to a question mark after 5, and the alert ends at 10 with the
// clock back at zero. With a target the clock stops at about 10 and the guard stays alert at
// kAlertSpeed.
void NavMeshPuppet::UpdateAlert() {
    if (!isAlert) {
        agent->speed = kSpeed;
        return;
    }
    agent->speed = kAlertSpeed;
    if (timeout < 10.0f) {
        if (!target) {
            if (indicator && !indicator->activeSelf() && timeout < 1.0f) indicator->SetActive(true);
            if (timeout > 5.0f) {
                destinationTransform = nullptr;
                SetMarker("?");
            }
        }
        timeout += Time::deltaTime();
    } else if (!target) {
        isAlert = false;
        timeout = 0.0f;
        HideIndicator();
    }
}

void NavMeshPuppet::SetMarker(const char* text) {
    if (!indicator) return;
    if (Text* label = indicator->GetComponentInChildren<Text>(true)) label->text = text;
}

// The strike has no delay of its own: the animation trigger, the hero's death and the push on its
// hit group all happen in this one call. A busy hero calls it off, and triggered is released so
// that the guard can try again after another full countdown.
void NavMeshPuppet::DelayedAttack() {
    if (isDead) return;
    PlayerTrigger* hero = agents::Hero();
    if (!hero) return;
    if (hero->isBusy) {
        attackTimer = 1.0f;
        HideIndicator();
        CancelInvoke();
        triggered = false;
        return;
    }
    gameObject()->set_layer(IgnoreRaycastLayer());
    if (animator) {
        animator->SetFloat("AttackState", 0.5f);
        animator->SetTrigger("Attack");
    }
    const Vector3 own = transform()->position();
    hero->Die(own, true, HapticFeedbackType::Obstacle);
    if (hero->hitGroup) hero->hitGroup->HitArtificial(own, 10000.0f);
    if (AudioBoxBehavior::inst) AudioBoxBehavior::inst->PlayWhooshSFX();
}

// Firing only switches the bullet's object on. FixedUpdate then watches that object, and the shot
// counts as over when it goes inactive.
void NavMeshPuppet::RangedAttack() {
    if (muzzleFlash) muzzleFlash->Play();
    if (bullet) bullet->gameObject()->SetActive(true);
}

void NavMeshPuppet::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("HitBox")) return;
    gameObject()->set_layer(IgnoreRaycastLayer());
    // Blocks attacks at once, although the knock-out itself follows 0.2 seconds later.
    isDead = true;
    // Must come before the Invoke below, or it would cancel the knock-out too.
    CancelInvoke();
    Invoke("DelayedKill", 0.2f);
    HideIndicator();
}

// Everything else as a kill's defaults (damper, freeze speed, limits and collisions on).
PuppetKillSettings NavMeshPuppet::KnockOutSettings() { return PuppetKillSettings{.killDuration = 1.0f, .deadMuscleWeight = 0.01f}; }

// Reached in two ways: 0.2 seconds after a hit box contact, or directly when the guard's own shot
// comes back. The second way does not set isDead.
void NavMeshPuppet::DelayedKill() {
    HitEnforceGroup* hit = GetComponent<HitEnforceGroup>();
    if (bullet) {
        bullet->gameObject()->SetActive(false);
        // As a child of the guard, the hidden bullet goes with the hierarchy that DestroyDead
        // removes.
        bullet->transform()->SetParent(transform());
        if (hit) hit->force = 100.0f;
    }
    if (pm) {
        pm->Kill(KnockOutSettings());
        pm->mode = PuppetMode::Active;
    }
    PlayerTrigger* hero = agents::Hero();
    if (hit && hero) hit->HitArtificial(hero->transform()->position(), 10000.0f);

    if (auto* sphere = GetComponent<SphereCollider>()) sphere->set_enabled(false);
    Invoke("DestroyDead", 5.0f);

    // Pinned to the level block it lies on, so it travels with a moving level.
    LevelGenerator* generator = LevelGenerator::inst.get();
    if (positionConst && generator && generator->currentBLock) {
        std::vector<ConstraintSource> sources = positionConst->sources;
        // The block replaces the first source but takes over its weight; other sources stay as
        // they were. An empty list first gets an entry, since sources[0] would not exist, and the
        // weight is then 1.
        const float weight = sources.empty() ? 1.0f : sources[0].weight;
        if (sources.empty()) sources.emplace_back();
        sources[0] = ConstraintSource{generator->currentBLock->transform(), weight};
        positionConst->SetSources(std::move(sources));
        positionConst->translationOffset = transform()->position();
        positionConst->constraintActive = true;
    }

    if (hit && hit->hitFX) hit->hitFX->Play();
    if (GameplayUI::inst) GameplayUI::inst->ShowWorldText("+10", transform(), false);
    if (AudioBoxBehavior* box = AudioBoxBehavior::inst.get()) {
        box->PlayPunchHitSFX();
        if (Random::Range(0, 3) == 2) box->PlayDamageVoiceSFX();
    }
}

// Removes everything from the root down, not just the object that holds this component.
void NavMeshPuppet::DestroyDead() { Destroy(transform()->root()->gameObject()); }

void NavMeshPuppet::ShowIndicator() {
    // The pending DestroyDead is tested as well as isDead, because a guard felled by its own
    // returned shot has only the former.
    if (indicator && !isDead && !IsInvoking("DestroyDead")) indicator->SetActive(true);
}

void NavMeshPuppet::HideIndicator() {
    if (indicator) indicator->SetActive(false);
}

void NavMeshPuppet::UpdateAnimator() {
    if (!animator || !agent) return;
    if (!agents::HeroAlive()) {
        animator->SetFloat("InputVertical", 0.0f);
        animator->SetFloat("InputHorizontal", 0.0f);
        animator->SetFloat("InputMagnitude", 0.0f);
        return;
    }
    const Vector3 forward = transform()->forward();
    // Takes the size of the velocity along world z, so (3, 0, -2) gives 2 and a walk purely along
    // x gives 0. At an agent speed setting of 0.3 or less the z of the facing direction stands in.
    animator->SetFloat("InputVertical", agent->speed > 0.3f ? std::fabs(agent->velocity().z) : forward.z);
    animator->SetFloat("InputHorizontal", -forward.x);
    animator->SetFloat("InputMagnitude", 1.0f);
}

// Loosens the pin to 0.4 for one second, after which PinBack restores the full weight.
void NavMeshPuppet::Unpin() {
    if (pm) pm->pinWeight = 0.4f;
    Invoke("PinBack", 1.0f);
}

void NavMeshPuppet::PinBack() {
    if (pm) pm->pinWeight = 1.0f;
}

void NavMeshPuppet::GotUp() {
    if (agent) agent->set_enabled(true);
    // In the win state a guard may be carrying the hero, so triggered and the hand triggers are
    // left as they are.
    if (HiveAI::Current() == HiveAI::States::win) return;
    triggered = false;
    for (auto& hand : hands)
        if (hand && hand->handTrigger) hand->handTrigger->set_enabled(false);
}

Vector3 NavMeshPuppet::RandomPosition(Vector3 origin, float radius) const { return agents::RandomPosition(origin, radius); }

// DelayedKill, DestroyDead and PinBack appear here under the same strings that the Invoke calls
// use, so a rename has to cover both places.
void NavMeshPuppet::Register() {
    RegisterType<NavMeshPuppet, Behaviour>("NavMeshPuppet", [](TypeBuilder<NavMeshPuppet>& t) {
        t.field("puppet", &NavMeshPuppet::puppet)
            .field("pm", &NavMeshPuppet::pm)
            .field("agent", &NavMeshPuppet::agent)
            .hidden("target", &NavMeshPuppet::target)
            .field("animator", &NavMeshPuppet::animator)
            .field("indicator", &NavMeshPuppet::indicator)
            .field("lookAtConst", &NavMeshPuppet::lookAtConst)
            .field("hands", &NavMeshPuppet::hands)
            .field("followRadius", &NavMeshPuppet::followRadius)
            .field("enemyType", &NavMeshPuppet::enemyType)
            .field("activeFollow", &NavMeshPuppet::activeFollow)
            .hidden("triggered", &NavMeshPuppet::triggered)
            .hidden("attackTimer", &NavMeshPuppet::attackTimer)
            .hidden("isDead", &NavMeshPuppet::isDead)
            .field("positionConst", &NavMeshPuppet::positionConst)
            .field("muzzleFlash", &NavMeshPuppet::muzzleFlash)
            .field("bullet", &NavMeshPuppet::bullet)
            .hidden("updateTimer", &NavMeshPuppet::updateTimer)
            .hidden("randomIndependentRunTime", &NavMeshPuppet::randomIndependentRunTime)
            .hidden("randomIdleAnimTriggerTime", &NavMeshPuppet::randomIdleAnimTriggerTime)
            .hidden("destinationTransform", &NavMeshPuppet::destinationTransform)
            .hidden("destinationPosition", &NavMeshPuppet::destinationPosition)
            .field("timeout", &NavMeshPuppet::timeout)
            .field("isAlert", &NavMeshPuppet::isAlert)
            .op("RangedAttack", &NavMeshPuppet::RangedAttack)
            .op("DelayedAttack", &NavMeshPuppet::DelayedAttack)
            .op("DelayedKill", &NavMeshPuppet::DelayedKill)
            .op("DestroyDead", &NavMeshPuppet::DestroyDead)
            .op("UpdateAnimator", &NavMeshPuppet::UpdateAnimator)
            .op("GotUp", &NavMeshPuppet::GotUp)
            .op("Unpin", &NavMeshPuppet::Unpin)
            .op("PinBack", &NavMeshPuppet::PinBack)
            .op("ShowIndicator", &NavMeshPuppet::ShowIndicator)
            .op("HideIndicator", &NavMeshPuppet::HideIndicator);
    });
}

}  // namespace zorvan
