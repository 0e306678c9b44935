/*
 * Breaks an obstacle into loose pieces when something tagged Player hits it. OnCollisionEnter
 * removes the intact collider and hands over to SetRgbdKinematic, which walks two parallel lists
 * of bodies and colliders.
 */
#include "Scripts/ObstacleBehavior.h"

#include "Scripts/PlayerTrigger.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace zorvan {

void ObstacleBehavior::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Player")) return;
    // Goes off before the pieces turn solid, so they do not collide with the intact shape around
    // them.
    if (coll) coll->set_enabled(false);
    if (!childRgbds.empty()) SetRgbdKinematic(true);
}

void ObstacleBehavior::SetRgbdKinematic(bool _applyForce) {
    const Vector3 hero = PlayerTrigger::WorldPosition();
    // With 5 bodies and 3 colliders, pieces 3 and 4 are still freed and pushed, but their trigger
    // flags stay. The flag limits the message to one per obstacle.
    if (childColls.size() < childRgbds.size() && !warnedShortColliders_) {
        warnedShortColliders_ = true;
        Debug::LogError("ObstacleBehavior on \"" + gameObject()->name + "\": childColls has " + std::to_string(childColls.size()) +
                        " entries for " + std::to_string(childRgbds.size()) + " childRgbds; the pieces past them keep their colliders as they are");
    }
    for (size_t i = 0; i < childRgbds.size(); ++i) {
        // The pieces become free bodies, whatever the name says.
        if (Rigidbody* piece = childRgbds[i].get()) {
            // Must precede AddForce, since a kinematic body does not respond to forces. The
            // impulse grows with distance: a piece 2 units from the hero gets 10.
            piece->set_isKinematic(false);
            if (_applyForce) piece->AddForce((piece->transform()->position() - hero) * 5.0f, ForceMode::Impulse);
        }
        if (i < childColls.size())
            if (Collider* c = childColls[i].get()) c->set_isTrigger(false);
    }
}

void ObstacleBehavior::Register() {
    RegisterType<ObstacleBehavior, Behaviour>("ObstacleBehavior", [](TypeBuilder<ObstacleBehavior>& t) {
        t.field("childRgbds", &ObstacleBehavior::childRgbds).field("childColls", &ObstacleBehavior::childColls).field("coll", &ObstacleBehavior::coll);
    });
}

}  // namespace zorvan
