/*
 * Hands each notice or request from a physics component straight to the PhysicsWorld given as
 * argument, on the caller's stack. It keeps no state and does no checking, queueing or reordering,
 * so any rule about when a call is allowed has to be kept by the component or by the world's
 * method of the same name.
 */
#include "engine/physics/internal/PhysicsBridge.h"

#include "engine/physics/internal/PhysicsInternal.h"
#include "engine/physics/internal/PhysicsWorld.h"

namespace engine {


void PhysicsBridge::ColliderEnabled(PhysicsWorld& w, ColliderHandle* h) { w.ColliderEnabled(h); }
void PhysicsBridge::ColliderDisabled(PhysicsWorld& w, ColliderHandle* h) { w.ColliderDisabled(h); }
void PhysicsBridge::ColliderChanged(PhysicsWorld& w, ColliderHandle* h) { w.ColliderChanged(h); }
void PhysicsBridge::ColliderMaterialChanged(PhysicsWorld& w, ColliderHandle* h) { w.ColliderMaterialChanged(h); }
void PhysicsBridge::BodyEnabled(PhysicsWorld& w, BodyHandle* b) { w.BodyEnabled(b); }
void PhysicsBridge::BodyDisabled(PhysicsWorld& w, BodyHandle* b) { w.BodyDisabled(b); }
void PhysicsBridge::BodyChanged(PhysicsWorld& w, BodyHandle* b) { w.BodyChanged(b); }
void PhysicsBridge::BodyReparented(PhysicsWorld& w, BodyHandle* b) { w.BodyReparented(b); }
void PhysicsBridge::JointEnabled(PhysicsWorld& w, JointHandle* j) { w.JointEnabled(j); }
void PhysicsBridge::JointDisabled(PhysicsWorld& w, JointHandle* j) { w.JointDisabled(j); }
// The handle's type picks the overload, here and in the world alike, so a new kind of handle needs
// a pair of its own.
void PhysicsBridge::Forget(PhysicsWorld& w, ColliderHandle* h) { w.Forget(h); }
void PhysicsBridge::Forget(PhysicsWorld& w, BodyHandle* b) { w.Forget(b); }
void PhysicsBridge::Forget(PhysicsWorld& w, JointHandle* j) { w.Forget(j); }
void PhysicsBridge::ApplyBodyProperties(PhysicsWorld& w, BodyHandle* b) { w.ApplyBodyProperties(b); }
void PhysicsBridge::Wake(PhysicsWorld& w, BodyHandle* b) { w.Wake(b); }
void PhysicsBridge::Teleport(PhysicsWorld& w, BodyHandle* b, Vector3 position, Quaternion rotation) { w.Teleport(b, position, rotation); }
// Takes no world, because the lookup is a static function that starts from the collider alone.
BodyHandle* PhysicsBridge::ResolveBody(const Collider* c) { return PhysicsWorld::ResolveBody(c); }

}  // namespace engine
