/*
 * Pins a character's body to the spike on trigger contact, chosen by layer, and registers the
 * spike and beam types by name without fields.
 */
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Spike.h"

#include "Scripts/Zorvan/Zorvan_Character.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace zorvan {

void Zorvan_Obstacle_Spike::OnTriggerEnter(Collider* other) {
    GameObject* go = other->gameObject();
    const int layer = go->layer();
    if (layer != Zorvan_Character::kEnemyLayer && layer != Zorvan_Character::kPlayerLayer &&
        layer != Zorvan_Character::kHostageLayer)
        return;
    Rigidbody* rb = go->GetComponent<Rigidbody>();
    // A touch without a rigidbody on that very object leaves the spike switched on for the next
    // one.
    if (!rb) return;
    rb->set_constraints(RigidbodyConstraints::FreezeAll);
    rb->set_isKinematic(true);
    // Parented with its world pose kept, so the body stays where it was caught and follows the
    // spike.
    rb->transform()->SetParent(transform(), true);
    if (auto* c = go->GetComponent<Collider>()) c->set_enabled(false);
    set_enabled(false);
}

void Zorvan_Obstacle_Spike::Register() { RegisterType<Zorvan_Obstacle_Spike, Behaviour>("Zorvan_Obstacle_Spike"); }
void Zorvan_Obstacle_Beam::Register() { RegisterType<Zorvan_Obstacle_Beam, Behaviour>("Zorvan_Obstacle_Beam"); }

}  // namespace zorvan
