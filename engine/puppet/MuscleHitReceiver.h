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
    Ref<Puppet> puppet;        // the puppet sets it up; absent: the Puppet found in a parent
    float wakeSqrSpeed = 4.0f;  // a body striking a frozen puppet faster than this wakes it

    // Unpins the puppet by `unpin` at this muscle (less at its neighbours) and applies `force`
    // (newtons, acting for one fixed step; eased by the puppet's maxHitSpeed) to this bone's body
    // at the world point `position`.
    void Hit(float unpin, Vector3 force, Vector3 position);

    void OnCollisionEnter(const Collision& collision) override;

    static void Register();

private:
    Puppet* Owner();
};

}  // namespace engine
