#include "engine/puppet/MuscleHitReceiver.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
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
    if (Puppet* p = Owner()) {
        if (p->state() == PuppetState::Frozen) p->Unfreeze();
        if (p->state() == PuppetState::Alive) p->Unpin(p->MuscleIndexOf(gameObject()), unpin);
    }
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb || rb->isKinematic()) return;
    rb->WakeUp();
    rb->AddForceAtPosition(force, position, ForceMode::Impulse);
}

void MuscleHitReceiver::OnCollisionEnter(const Collision& collision) {
    Puppet* p = Owner();
    if (!p || p->state() != PuppetState::Frozen) return;
    if (collision.rigidbody && p->MuscleIndexOf(collision.rigidbody) >= 0) return;  // its own bones settling
    if (collision.relativeVelocity.sqrMagnitude() > wakeSqrSpeed) p->Unfreeze();
}

}  // namespace engine
