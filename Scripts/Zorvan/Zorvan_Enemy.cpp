/*
 * Adds attacks to the shared character behaviour. A ranged enemy fires on a timer in FixedUpdate,
 * and an enemy whose trigger is entered by another character strikes it with a delayed hit. The
 * overrides of FixedUpdate, OnTriggerEnter, Defeat and Cheer call the base version and add their
 * own work, while Update replaces the base and so repeats the ground check. Losing the game makes
 * active enemies celebrate through Victory, which leads to Cheer.
 */
#include "Scripts/Zorvan/Zorvan_Enemy.h"

#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/Zorvan_Hostage.h"
#include "Scripts/Zorvan/Zorvan_Player.h"
#include "engine/animation/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/ik/AimSolver.h"
#include "engine/physics/Collider.h"
#include "engine/view/Material.h"
#include "engine/view/Renderer.h"

using namespace engine;

namespace zorvan {

namespace {
// Without a controller the state reads as planning, so the enemy neither fires nor celebrates.
GameState CurrentState() { return GameController::inst ? GameController::inst->state : GameState::planning; }
}  // namespace

void Zorvan_Enemy::Start() {
    // Once detached, the aim target no longer moves along with the enemy's own hierarchy.
    if (IKtarget) IKtarget->SetParent(nullptr, true);
}

void Zorvan_Enemy::Update() {
    if (isAlive) CheckGrounded();
    // Victory clears isActive, so this block runs once per enemy and dead enemies never enter it.
    if (CurrentState() == GameState::lost && isActive) {
        Debug::Log("Enemy victory");
        Victory();
    }
}

void Zorvan_Enemy::FixedUpdate() {
    // The base step comes first, so running is handled for every enemy type before the ranged
    // conditions can return.
    Zorvan_Character::FixedUpdate();
    if (!isActive || CurrentState() != GameState::execute || enemyType != EnemyType::ranged || !isGrounded) return;
    // The timer runs only while the enemy is active, grounded and executing; otherwise it keeps
    // its value. A shot is fired on the step after the timer has reached zero, and the next wait
    // is 0.7 s.
    if (rangedAttackTimer > 0.0f) {
        rangedAttackTimer -= Time::deltaTime();
    } else {
        ShootProjectile();
        rangedAttackTimer = 0.7f;
    }
}

void Zorvan_Enemy::ShootProjectile() {
    // No copy is made: the shot is an existing object that gets switched on. If none is assigned,
    // the first child of weaponPoint is adopted for later calls.
    if (projectilePrefab) {
        projectilePrefab->SetActive(true);
    } else if (weaponPoint && weaponPoint->childCount() > 0) {
        projectilePrefab = weaponPoint->GetChild(0)->gameObject();
    } else if (!reportedNothingToFire_) {
        // A content fault: say it once, the level goes on without this gunman's shots.
        reportedNothingToFire_ = true;
        Debug::LogWarning(gameObject()->name + " is a ranged enemy with no shot and no weapon point holding one; it fires nothing");
    }
}

void Zorvan_Enemy::MeleeAttack() {
    animator->Play("Attack");
    if (animator->GetBool("Move")) animator->SetBool("Move", false);
    // Staying put matters as much as the animation: with RunForward, the next FixedUpdate would
    // set Move again and carry the enemy on.
    behavior = Behavior::Stay;
}

void Zorvan_Enemy::ThrowWeapon() {}

void Zorvan_Enemy::OnTriggerEnter(Collider* other) {
    // Portals and hazards apply to enemies as well, so the base handling must run before the melee
    // part, which returns early for other tags.
    Zorvan_Character::OnTriggerEnter(other);
    Zorvan_Character* victim = nullptr;
    if (other->CompareTag("Player")) {
        victim = other->GetComponent<Zorvan_Player>();
    } else if (other->CompareTag("Hostage")) {
        victim = other->GetComponent<Zorvan_Hostage>();
    } else if (other->CompareTag("Enemy")) {
        victim = other->GetComponent<Zorvan_Enemy>();
    } else {
        return;
    }
    // Switched off before the strike so that the same trigger cannot start a second attack. It is
    // not switched on again here, even when no victim component is found.
    meleeTrigger->set_enabled(false);
    MeleeAttack();
    if (!victim) {
        Debug::LogWarning("'" + other->gameObject()->name + "' is tagged " + other->tag() + " but has no matching character component");
        return;
    }
    // The blow lands 0.3 s after the swing begins. The coroutine is started on the victim, so the
    // pending hit belongs to the victim and not to the attacker.
    victim->StartCoroutine(victim->GetHit(0.3f, false, transform()->position(), attackHitForce));
}

void Zorvan_Enemy::Defeat(bool _animated, Vector3 _hitPosition, float _hitForce) {
    // The base has its own check, but this one is needed to keep the steps after the base call
    // from running again on a dead enemy.
    if (!isAlive) return;
    // Aiming is turned off before the base starts the collapse, so the solver does not keep posing
    // a falling body.
    if (aimIK) aimIK->set_enabled(false);
    Zorvan_Character::Defeat(_animated, _hitPosition, _hitForce);
    behavior = Behavior::Stay;
    if (meleeTrigger) meleeTrigger->set_enabled(false);
    // The search includes inactive children. Removing the texture lets the flat grey show, which
    // marks the enemy as dead.
    if (auto* skin = GetComponentInChildren<SkinnedMeshRenderer>(true)) {
        auto material = skin->material();
        material->mainTexture.clear();
        material->color = Color(0.5f, 0.5f, 0.5f, 1.0f);
    }
}

void Zorvan_Enemy::Cheer() {
    Zorvan_Character::Cheer();
    // Enemies may still be set to run when they win; this and disabling the aim solver leave the
    // cheer animation undisturbed.
    behavior = Behavior::Stay;
    if (aimIK) aimIK->set_enabled(false);
}

void Zorvan_Enemy::Register() {
    RegisterType<Zorvan_Enemy, Zorvan_Character>("Zorvan_Enemy", [](TypeBuilder<Zorvan_Enemy>& t) {
        t.field("enemyType", &Zorvan_Enemy::enemyType)
            .field("projectilePrefab", &Zorvan_Enemy::projectilePrefab)
            .field("weaponPoint", &Zorvan_Enemy::weaponPoint)
            .field("IKtarget", &Zorvan_Enemy::IKtarget)
            .field("meleeRange", &Zorvan_Enemy::meleeRange)
            .field("attackHitForce", &Zorvan_Enemy::attackHitForce)
            .field("meleeTrigger", &Zorvan_Enemy::meleeTrigger)
            .field("rangedAttackTimer", &Zorvan_Enemy::rangedAttackTimer)
            .field("aimIK", &Zorvan_Enemy::aimIK)
            .field("shootOnIKProximity", &Zorvan_Enemy::shootOnIKProximity)
            .op("ShootProjectile", &Zorvan_Enemy::ShootProjectile)
            .op("MeleeAttack", &Zorvan_Enemy::MeleeAttack)
            .op("ThrowWeapon", &Zorvan_Enemy::ThrowWeapon)
            .op("Cheer", &Zorvan_Enemy::Cheer);
    });
}

}  // namespace zorvan
