#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class Puppet;
class Rigidbody;

// Sits on every ragdoll bone; what shots, blasts and boulders call when they strike the body.
class MuscleHitReceiver final : public Behaviour {
public:
    Ref<Puppet> puppet;  // the puppet sets it up; absent: the Puppet found in a parent

    // Unpins the puppet by `unpin` at this muscle (less at its neighbours) and applies `force`,
    // an impulse in kg·m/s, to this bone's body at the world point `position`.
    void Hit(float unpin, Vector3 force, Vector3 position);

    // A fast body striking a frozen puppet wakes it up.
    void OnCollisionEnter(const Collision& collision) override;
    float wakeSqrSpeed = 4.0f;

    static void Register();

private:
    Puppet* Owner();
};

}  // namespace engine
