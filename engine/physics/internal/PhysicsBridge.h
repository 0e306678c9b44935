#pragma once
// What the physics components (Collider, Rigidbody, Joint) tell the world about themselves, and
// the few things they ask of it. Nothing else calls these: tests and the host use PhysicsWorld's
// public section.
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class Collider;
class PhysicsWorld;
struct ColliderHandle;
struct BodyHandle;
struct JointHandle;

class PhysicsBridge {
public:
    static void ColliderEnabled(PhysicsWorld& w, ColliderHandle* h);
    static void ColliderDisabled(PhysicsWorld& w, ColliderHandle* h);
    static void ColliderChanged(PhysicsWorld& w, ColliderHandle* h);  // shape, trigger flag, parent: re-register
    static void ColliderMaterialChanged(PhysicsWorld& w, ColliderHandle* h);
    static void BodyEnabled(PhysicsWorld& w, BodyHandle* b);
    static void BodyDisabled(PhysicsWorld& w, BodyHandle* b);
    static void BodyChanged(PhysicsWorld& w, BodyHandle* b);  // kinematic switch, detectCollisions: rebuilt at the next flush
    static void BodyReparented(PhysicsWorld& w, BodyHandle* b);
    static void JointEnabled(PhysicsWorld& w, JointHandle* j);
    static void JointDisabled(PhysicsWorld& w, JointHandle* j);
    // The component is going away.
    static void Forget(PhysicsWorld& w, ColliderHandle* h);
    static void Forget(PhysicsWorld& w, BodyHandle* b);
    static void Forget(PhysicsWorld& w, JointHandle* j);

    // Mass, damping, gravity, factors and CCD onto the Bullet body.
    static void ApplyBodyProperties(PhysicsWorld& w, BodyHandle* b);
    // Gives a body at rest on its own its mass back before a script pushes it.
    static void Wake(PhysicsWorld& w, BodyHandle* b);
    // Moves a body in the simulation at once; kinematic velocity is not derived from it.
    static void Teleport(PhysicsWorld& w, BodyHandle* b, Vector3 position, Quaternion rotation);
    // The enabled body a collider belongs to, from the hierarchy.
    static BodyHandle* ResolveBody(const Collider* c);
};

}  // namespace engine
