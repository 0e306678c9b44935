// Bodies at rest one by one. Bullet puts a whole island to sleep or none of it, and in a heap some
// body always creeps or rocks a little, so nothing in it ever sleeps. A body Bullet has wanted
// asleep for a while, whose island stays awake, is put to rest alone: its mass is taken away, so
// the solver holds it still like a static collider under what lies on it. Anything that moves
// into it, or any script that pushes or moves it, gives the mass back first.
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsBullet.h"
#include "engine/physics/internal/PhysicsInternal.h"
#include "engine/physics/internal/PhysicsWorld.h"

namespace engine {

namespace {
// Steps in "wants sleeping" Bullet gets to put the island to sleep itself first.
constexpr int kCalmSteps = 2;
}  // namespace

bool PhysicsWorld::MayRestAlone(const BodyHandle* b) const {
    // Frozen axes are put back by the bridge each step, and joints need both ends solved.
    return b->inWorld && !b->loose && !b->owner->isKinematic_ && !b->constrained && !b->solids.empty() && !Jointed(b);
}

void PhysicsWorld::RestBodies() {
    for (BodyHandle* b : boundBodies_) {
        btRigidBody* rb = b->rb.get();
        if (b->resting || rb->getActivationState() != WANTS_DEACTIVATION || !MayRestAlone(b)) {
            b->calmSteps = 0;
            continue;
        }
        if (++b->calmSteps < kCalmSteps) continue;
        b->calmSteps = 0;
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setMassProps(0.0f, btVector3(0, 0, 0));
        rb->updateInertiaTensor();
        rb->forceActivationState(ISLAND_SLEEPING);
        b->resting = true;
        ++restingCount_;
    }
}

void PhysicsWorld::Wake(BodyHandle* b) {
    if (b->resting) ApplyBodyProperties(b);
}

void PhysicsWorld::RouseActivated() {
    if (restingCount_ == 0) return;
    // Teleports, forces, velocities and the wake around a moved collider all activate the body.
    for (BodyHandle* b : boundBodies_)
        if (b->resting && b->rb->getActivationState() != ISLAND_SLEEPING) ApplyBodyProperties(b);
}

void PhysicsWorld::RouseTouched() {
    if (restingCount_ == 0) return;
    btDispatcher& d = bt_->dispatcher;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0 || (!m->getBody0()->isActive() && !m->getBody1()->isActive())) continue;
        BodyHandle* b0 = m->getBody0()->getUserIndex() == kProxyBody ? BodyOfObject(m->getBody0()) : nullptr;
        BodyHandle* b1 = m->getBody1()->getUserIndex() == kProxyBody ? BodyOfObject(m->getBody1()) : nullptr;
        const bool r0 = b0 && b0->resting, r1 = b1 && b1->resting;
        if (r0 == r1) continue;
        BodyHandle* resting = r0 ? b0 : b1;
        const btCollisionObject* other = r0 ? m->getBody1() : m->getBody0();
        if (!other->hasContactResponse() || !other->isActive()) continue;  // triggers push nothing
        const BodyHandle* mover = BodyOfObject(other);
        if (!mover || !mover->rb) continue;
        // Moving by the resting body's own measure of still.
        const btRigidBody* rb = resting->rb.get();
        const float lin = rb->getLinearSleepingThreshold(), ang = rb->getAngularSleepingThreshold();
        if (mover->rb->getLinearVelocity().length2() > lin * lin || mover->rb->getAngularVelocity().length2() > ang * ang)
            ApplyBodyProperties(resting);
    }
}

}  // namespace engine
