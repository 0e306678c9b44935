#include "engine/puppet/MuscleHitReceiver.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/Puppet.h"

namespace engine {

namespace {
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void MuscleHitReceiver::Register() {
    RegisterType<MuscleHitReceiver, Behaviour>("MuscleHitReceiver", [](TypeBuilder<MuscleHitReceiver>& t) {
        t.field("puppet", &MuscleHitReceiver::puppet).field("wakeSqrSpeed", &MuscleHitReceiver::wakeSqrSpeed);
    });
}

Puppet* MuscleHitReceiver::Owner() {
    if (Puppet* p = puppet.get()) return p;
    return GetComponentInParent<Puppet>(true);
}

void MuscleHitReceiver::Hit(float unpin, Vector3 force, Vector3 position) {
    // Game code computes these from contacts; a bad value must not reach the simulation.
    if (!std::isfinite(unpin) || !Finite(force) || !Finite(position)) return;
    Puppet* p = Owner();
    if (p) {
        if (p->state() == PuppetState::Frozen) p->Unfreeze();
        if (p->state() == PuppetState::Alive) p->Unpin(p->MuscleIndexOf(gameObject()), unpin);
    }
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb || rb->isKinematic()) return;
    rb->WakeUp();
    // Delivered now as the impulse the force gives over one step, so the blow is in the body's
    // velocity at once, whenever in the frame it comes.
    Vector3 impulse = force * Time::fixedDeltaTime();
    if (p) impulse = p->EaseHitImpulse(impulse);
    rb->AddForceAtPosition(impulse, position, ForceMode::Impulse);
}

void MuscleHitReceiver::OnCollisionEnter(const Collision& collision) {
    Puppet* p = Owner();
    Rigidbody* other = collision.rigidbody;
    if (!p || !other || p->state() != PuppetState::Frozen) return;
    if (p->MuscleIndexOf(other) >= 0) return;  // its own bones settling
    if (collision.relativeVelocity.sqrMagnitude() <= wakeSqrSpeed) return;
    p->Unfreeze();
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb || rb->isKinematic() || !Finite(collision.impulse)) return;
    // The frozen bone stopped the striker as a wall would; a free one would have taken only its
    // share of that impulse, so it gets that share now.
    const float own = rb->mass(), share = other->isKinematic() ? 1.0f : own / (own + other->mass());
    const Vector3 at = collision.contactCount() > 0 ? collision.GetContact(0).point : rb->worldCenterOfMass();
    rb->AddForceAtPosition(collision.impulse * share, at, ForceMode::Impulse);
}

}  // namespace engine
