/*
 * Re-aims objects on every physics step: one class lines its object up with the main camera's
 * axes, the other points its object at the hero's position. Each skips the step when its camera or
 * hero is absent, so the last rotation stays.
 */
#include "Scripts/Features/Facing.h"

#include "Scripts/PlayerTrigger.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/view/Camera.h"

using namespace engine;

namespace zorvan {

void Billboard::FixedUpdate() {
    Camera* cam = Camera::main();
    if (!cam) return;
    const Transform* c = cam->transform();
    // The target is one camera-forward away from this object itself, so only the camera's
    // direction counts, not where it stands.
    transform()->LookAt(transform()->position() + c->forward(), -c->up());
}

void Billboard::Register() { RegisterType<Billboard, Behaviour>("Billboard"); }

void LookAtBehavior::FixedUpdate() {
    if (!PlayerTrigger::instance) return;
    transform()->LookAt(PlayerTrigger::WorldPosition(), Vector3::up);
}

void LookAtBehavior::Register() {
    RegisterType<LookAtBehavior, Behaviour>("LookAtBehavior", [](TypeBuilder<LookAtBehavior>& t) {
        t.field("x", &LookAtBehavior::x).field("y", &LookAtBehavior::y).field("z", &LookAtBehavior::z);
    });
}

}  // namespace zorvan
