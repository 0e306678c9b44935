/*
 * Switches the body between kinematic and simulated by game state, pushes sliding hazards along
 * their forward axis in the physics step, and turns collisions into Defeat calls. The collision
 * path works from the layer of the struck object: it first climbs from a body part to its
 * character, then looks up the component for that layer. Portal crossings arrive from the base
 * class's trigger handler through InteractWithPortal.
 */
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Physical.h"

#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/Portal.h"
#include "Scripts/Zorvan/Zorvan_Enemy.h"
#include "Scripts/Zorvan/Zorvan_Hostage.h"
#include "Scripts/Zorvan/Zorvan_Player.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace zorvan {

namespace {
// With no controller the hazard counts as being planned and stays frozen.
GameState CurrentState() { return GameController::inst ? GameController::inst->state : GameState::planning; }

bool IsCharacterBodyLayer(int layer) {
    return layer == Zorvan_Character::kEnemyLayer || layer == Zorvan_Character::kPlayerLayer ||
           layer == Zorvan_Character::kHostageLayer;
}
}  // namespace

void Zorvan_Obstacle_Physical::Update() {
    const bool planning = CurrentState() == GameState::planning;
    // Every state but planning releases the body; the flag is written just when it differs.
    if (planning != body->isKinematic()) body->set_isKinematic(planning);
}

void Zorvan_Obstacle_Physical::FixedUpdate() {
    if (CurrentState() == GameState::execute && isMoving)
        body->MovePosition(transform()->position() + transform()->forward() * speed * Time::fixedDeltaTime());
}

void Zorvan_Obstacle_Physical::OnCollisionEnter(const Collision& collision) {
    // Without addForce the zero vector is passed as the hit position, while amountOfForce is
    // passed either way.
    const Vector3 hitPosition = addForce ? transform()->position() : Vector3::zero;
    GameObject* other = collision.gameObject;
    if (!IsCharacterBodyLayer(other->layer())) {
        // A ragdoll bone or another part of a body: the character it belongs to is struck.
        if (auto* owner = other->GetComponentInParent<Zorvan_Character>(true)) other = owner->gameObject();
    }
    Zorvan_Character* victim = nullptr;
    switch (other->layer()) {
        case Zorvan_Character::kEnemyLayer: victim = other->GetComponentInParent<Zorvan_Enemy>(true); break;
        case Zorvan_Character::kPlayerLayer: victim = other->GetComponentInParent<Zorvan_Player>(true); break;
        case Zorvan_Character::kHostageLayer:
            victim = other->GetComponent<Zorvan_Hostage>();
            if (!victim) victim = other->transform()->root()->GetComponent<Zorvan_Hostage>();
            break;
        // Anything still on another layer after the climb, such as scenery, is left alone.
        default: return;
    }
    if (victim) victim->Defeat(false, hitPosition, amountOfForce);
}

void Zorvan_Obstacle_Physical::InteractWithPortal(Portal* portal) {
    Transform* twin = portal->linkedPortal->transform();
    Vector3 forward = twin->forward();
    Quaternion look = Quaternion::LookRotation(forward, Vector3::up);
    // Only the magnitude crosses: a velocity of (0, -6, 8) has speed 10 and leaves at 10 along the
    // twin's forward axis.
    float speedBefore = body ? body->velocity().magnitude() : 0.0f;
    transform()->SetPositionAndRotation(twin->position(), look);
    if (body) {
        // The body gets the same pose as the transform, so the two agree before the next physics
        // step.
        body->set_position(twin->position());
        body->set_rotation(look);
        body->set_velocity(forward * speedBefore);
    }
}

void Zorvan_Obstacle_Physical::Register() {
    RegisterType<Zorvan_Obstacle_Physical, Zorvan_Obstacle>(
        "Zorvan_Obstacle_Physical", [](TypeBuilder<Zorvan_Obstacle_Physical>& t) {
            t.field("amountOfForce", &Zorvan_Obstacle_Physical::amountOfForce)
                .field("addForce", &Zorvan_Obstacle_Physical::addForce)
                .field("body", &Zorvan_Obstacle_Physical::body)
                .field("isMoving", &Zorvan_Obstacle_Physical::isMoving)
                .field("speed", &Zorvan_Obstacle_Physical::speed);
        });
}

}  // namespace zorvan
