#pragma once
#include <vector>

#include "Scripts/Zorvan/Zorvan_Enemy.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class Animator;
class GameObject;
class LookAtConstraint;
class NavMeshAgent;
class ParticleSystem;
class PositionConstraint;
class Puppet;
class PuppetBehaviour;
class Transform;
struct PuppetKillSettings;
}  // namespace engine

namespace zorvan {

class HandCatch;
class ProjectileBehavior;

// A guard on the navigation mesh: chases the runner hero, strikes it (melee) or shoots it
// (ranged), is alerted by cameras and knocked out by the hero's hit box.
class NavMeshPuppet : public engine::Behaviour {
public:
    engine::Ref<engine::PuppetBehaviour> puppet;
    engine::Ref<engine::Puppet> pm;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> indicator;
    engine::Ref<engine::LookAtConstraint> lookAtConst;
    std::vector<engine::Ref<HandCatch>> hands;
    float followRadius = 1.5f;
    EnemyType enemyType = EnemyType::melee;
    bool activeFollow = false;
    engine::Ref<engine::PositionConstraint> positionConst;
    engine::Ref<engine::ParticleSystem> muzzleFlash;
    engine::Ref<ProjectileBehavior> bullet;
    engine::Ref<engine::Transform> destinationTransform;
    engine::Vector3 destinationPosition;
    float timeout = 0.0f;
    bool isAlert = false;

    static constexpr float kSpeed = 3.5f;
    static constexpr float kAlertSpeed = 4.0f;
    static constexpr float kFollowDistance = 13.0f;

    // The striking range: a little past followRadius.
    float strikeRange() const { return followRadius + 0.2f; }
    bool knockedOut() const { return isDead; }
    bool striking() const { return triggered; }
    float attackCountdown() const { return attackTimer; }

    void RangedAttack();
    void DelayedAttack();
    void DelayedKill();
    void DestroyDead();
    void UpdateAnimator();
    void GotUp();
    void Unpin();
    void PinBack();
    void ShowIndicator();
    void HideIndicator();
    engine::Vector3 RandomPosition(engine::Vector3 origin, float radius) const;

    static engine::PuppetKillSettings KnockOutSettings();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;

    static void Register();

private:
    void SetMarker(const char* text);
    // A guard carrying the caught hero back to its start lets it go there and shuts the cell.
    void DeliverCapturedHero();
    void UpdateAlert();

    bool triggered = false;
    float attackTimer = 1.0f;
    bool isDead = false;
    float updateTimer = 0.0f;
    float randomIndependentRunTime = 0.0f;
    float randomIdleAnimTriggerTime = 0.0f;
    bool wasPatrolling_ = false;
};

}  // namespace zorvan
