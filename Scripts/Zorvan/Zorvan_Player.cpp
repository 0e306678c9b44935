/*
 * Makes the hero reachable through a static reference set in Awake and adds level rules to the
 * base character. It goes inactive once the level is won, plays Danger when something tagged Enemy
 * enters its trigger, and asks the controller to judge the level after a defeat.
 */
#include "Scripts/Zorvan/Zorvan_Player.h"

#include "Scripts/Zorvan/GameController.h"
#include "engine/animation/Animator.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace zorvan {

bool Zorvan_Player::playerAlive = true;
Ref<Zorvan_Player> Zorvan_Player::inst;

void Zorvan_Player::Awake() { inst = this; }

void Zorvan_Player::Update() {
    if (isAlive) CheckGrounded();
    if (playerAlive && isActive && GameController::inst && GameController::inst->state == GameState::won) isActive = false;
}

void Zorvan_Player::OnTriggerEnter(Collider* other) {
    Zorvan_Character::OnTriggerEnter(other);
    if (other->CompareTag("Enemy")) animator->Play("Danger");
}

void Zorvan_Player::Defeat(bool _animated, Vector3 _hitPosition, float _hitForce) {
    // The base handling comes first, so CheckWinCondition judges the level with this defeat
    // already applied.
    Zorvan_Character::Defeat(_animated, _hitPosition, _hitForce);
    if (GameController::inst) GameController::inst->CheckWinCondition();
}

void Zorvan_Player::Register() {
    RegisterType<Zorvan_Player, Zorvan_Character>("Zorvan_Player", [](TypeBuilder<Zorvan_Player>& t) {
        t.statics([] {
            inst.reset();
            playerAlive = true;
        });
    });
}

}  // namespace zorvan
