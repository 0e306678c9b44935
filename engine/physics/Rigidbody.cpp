/*
 * Puts a Rigidbody component in front of a Bullet body. Property setters store their value in a
 * member and, when a Bullet body exists, reapply it through PhysicsBridge. Motion calls go through
 * Live, which flushes queued registrations and yields the Bullet body or null; without one, reads
 * fall back to values kept in the handle or to the transform. Calls that push the body also go
 * through Stirred, then activate it. Non-finite input is refused with a logged error before it can
 * reach the simulation.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/internal/PhysicsFields.h"
#include "engine/physics/internal/PhysicsInternal.h"
#include "engine/physics/internal/PhysicsShapes.h"
#include "engine/physics/internal/PhysicsBridge.h"
#include "engine/physics/internal/PhysicsWorld.h"

namespace engine {

// One line per refused call, naming the object, so a NaN is traced to the script that made it.
namespace {
// Returns true in every case, so the checks below can chain it after && and hand the result
// straight to the caller.
bool RefuseWith(const Component* c, const char* call, const std::string& what) {
    Debug::LogError(std::string(call) + " on '" + c->gameObject()->name + "' refused a non-finite " + what);
    return true;
}
std::string Number(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", f);
    return buf;
}
}  // namespace

// True means the value was refused and logged, and the caller must return without storing it. The
// message is built only on failure, because && stops at a finite value.
bool RefuseNonFinite(const Component* c, const char* call, float v) {
    return !Finite(v) && RefuseWith(c, call, "value " + Number(v));
}
// Prints all three components, so the log shows which one was bad.
bool RefuseNonFinite(const Component* c, const char* call, Vector3 v) {
    return !Finite(v) && RefuseWith(c, call, "value (" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + ")");
}
bool RefuseNonFinite(const Component* c, const char* call, Quaternion q) { return !Finite(q) && RefuseWith(c, call, "rotation"); }

namespace {
// Adds the class name to the call name. Testing Finite first avoids building that string for good
// values.
template <class T>
bool Refuse(const Rigidbody* rb, const char* what, T v) {
    return !Finite(v) && RefuseNonFinite(rb, ("Rigidbody." + std::string(what)).c_str(), v);
}
}  // namespace

Rigidbody::Rigidbody() : handle_(std::make_unique<BodyHandle>(this)) {}

// The world must drop the handle before the member that owns it is destroyed.
Rigidbody::~Rigidbody() {
    if (handle_ && handle_->world) PhysicsBridge::Forget(*handle_->world, handle_.get());
}

namespace {
PhysicsWorld* WorldOf(BodyHandle* h) { return h->world ? h->world : PhysicsWorld::Of(); }

// The Bullet body, once the body is simulated; queued registrations are applied first.
btRigidBody* Live(BodyHandle* h) {
    // An unwanted body has nothing to flush for. inWorld is read after the flush, since the flush
    // may be what adds the body.
    if (!h->wanted) return nullptr;
    if (PhysicsWorld* w = WorldOf(h)) w->Flush();
    return h->inWorld ? h->rb.get() : nullptr;
}

// The Bullet body about to be pushed or set going: a body at rest on its own gets its mass back.
btRigidBody* Stirred(BodyHandle* h) {
    // Live comes first because its flush can change the handle's state, including whether it
    // rests.
    btRigidBody* rb = Live(h);
    if (rb && h->resting) PhysicsBridge::Wake(*WorldOf(h), h);
    return rb;
}

// Skips a body that does not exist yet or is still pending; the new value stays in the component's
// member.
void Reapply(BodyHandle* h) {
    if (h->rb && !h->pending)
        if (PhysicsWorld* w = WorldOf(h)) PhysicsBridge::ApplyBodyProperties(*w, h);
}
}  // namespace

void Rigidbody::set_mass(float m) {
    // Unlike drag, a bad mass is not clamped: 0 or -1 is refused with a warning and the previous
    // mass stays.
    if (!Finite(m) || m <= 0.0f) {
        Debug::LogWarning("Rigidbody.mass on '" + gameObject()->name + "' must be a positive number; it stays " + std::to_string(mass_));
        return;
    }
    mass_ = m;
    Reapply(handle_.get());
}

void Rigidbody::set_drag(float d) {
    if (Refuse(this, "drag", d)) return;
    // Negative drag becomes 0.
    drag_ = std::max(0.0f, d);
    Reapply(handle_.get());
}

void Rigidbody::set_angularDrag(float d) {
    if (Refuse(this, "angularDrag", d)) return;
    angularDrag_ = std::max(0.0f, d);
    Reapply(handle_.get());
}

void Rigidbody::set_useGravity(bool g) {
    useGravity_ = g;
    Reapply(handle_.get());
}

void Rigidbody::set_isKinematic(bool k) {
    // Returning early spares an unchanged body the change of kind below.
    if (isKinematic_ == k) return;
    isKinematic_ = k;
    // Bullet needs the body out of the world to change what kind it is.
    if (handle_->rb)
        if (PhysicsWorld* w = WorldOf(handle_.get())) PhysicsBridge::BodyChanged(*w, handle_.get());
}

void Rigidbody::set_constraints(RigidbodyConstraints c) {
    constraints_ = c;
    // Records the pose at this moment as the frozen one, before the constraints are reapplied. It
    // is Bullet's pose, so the position is the centre of mass and not the object's origin.
    if (btRigidBody* rb = handle_->rb.get()) {
        Pose p = FromBt(rb->getWorldTransform());
        handle_->frozenPosition = p.position;
        handle_->frozenRotation = p.rotation;
    }
    Reapply(handle_.get());
}

void Rigidbody::set_collisionDetectionMode(CollisionDetectionMode m) {
    collisionDetection_ = m;
    Reapply(handle_.get());
}

void Rigidbody::set_detectCollisions(bool d) { detectCollisions_ = d; }

Vector3 Rigidbody::velocity() const {
    if (btRigidBody* rb = Live(handle_.get())) return FromBt(rb->getLinearVelocity());
    return handle_->velocity;
}

// Sets the velocity on a live body, or keeps it in the handle, where velocity() reads it back. A
// live kinematic body ignores the call.
void Rigidbody::set_velocity(Vector3 v) {
    if (Refuse(this, "velocity", v)) return;
    if (btRigidBody* rb = Live(handle_.get())) {
        if (!isKinematic_) Stirred(handle_.get());
        if (isKinematic_) return;
        // The linear factor masks axes: with a factor of (1, 0, 1), a velocity of (3, 4, 5)
        // becomes (3, 0, 5).
        rb->setLinearVelocity(ToBt(v) * rb->getLinearFactor());
        rb->activate(true);
        return;
    }
    handle_->velocity = v;
}

Vector3 Rigidbody::angularVelocity() const {
    if (btRigidBody* rb = Live(handle_.get())) return FromBt(rb->getAngularVelocity());
    return handle_->angularVelocity;
}

void Rigidbody::set_angularVelocity(Vector3 w) {
    if (Refuse(this, "angularVelocity", w)) return;
    if (btRigidBody* rb = Live(handle_.get())) {
        if (!isKinematic_) Stirred(handle_.get());
        if (isKinematic_) return;
        // Masked by the angular factor in the same way as the linear velocity.
        rb->setAngularVelocity(ToBt(w) * rb->getAngularFactor());
        rb->activate(true);
        return;
    }
    handle_->angularVelocity = w;
}

Vector3 Rigidbody::position() const {
    // Bullet places a body by its centre of mass, so the offset is undone to get the object's
    // origin. With com (0, 1, 0) and an unrotated body at (0, 5, 0), the result is (0, 4, 0).
    if (btRigidBody* rb = Live(handle_.get()))
        return FromBt(rb->getWorldTransform() * (-handle_->com));
    return transform()->position();
}

void Rigidbody::set_position(Vector3 p) {
    if (Refuse(this, "position", p)) return;
    if (Live(handle_.get())) {
        // Passes the current rotation along, so only the position changes.
        PhysicsBridge::Teleport(*handle_->world, handle_.get(), p, rotation());
        handle_->writeBack = true;
        return;
    }
    transform()->set_position(p);
}

Quaternion Rigidbody::rotation() const {
    if (btRigidBody* rb = Live(handle_.get())) return FromBt(rb->getWorldTransform().getRotation());
    return transform()->rotation();
}

void Rigidbody::set_rotation(Quaternion q) {
    if (Refuse(this, "rotation", q)) return;
    if (Live(handle_.get())) {
        // position() is the object's origin, so the body turns about that point and not about its
        // centre of mass.
        PhysicsBridge::Teleport(*handle_->world, handle_.get(), position(), q.normalized());
        handle_->writeBack = true;
        return;
    }
    transform()->set_rotation(q);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    // Bullet's body origin is the centre of mass, so no offset is needed here, unlike in
    // position().
    if (btRigidBody* rb = Live(handle_.get())) return FromBt(rb->getWorldTransform().getOrigin());
    return transform()->position();
}

// Only records a target; nothing moves during the call. A later call replaces a target that is
// still waiting.
void Rigidbody::MovePosition(Vector3 p) {
    if (Refuse(this, "MovePosition", p)) return;
    handle_->hasMovePosition = true;
    handle_->movePosition = p;
}

void Rigidbody::MoveRotation(Quaternion q) {
    if (Refuse(this, "MoveRotation", q)) return;
    handle_->hasMoveRotation = true;
    handle_->moveRotation = q.normalized();
}

// Pushes through the centre of mass, so no spin results. For mass 2 and f = (0, 10, 0), Force
// accelerates by 5 and Acceleration by 10, while Impulse changes the velocity by 5 and
// VelocityChange by 10. The first two build up until the next step; the last two act at once.
void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
    if (Refuse(this, "AddForce", f)) return;
    btRigidBody* rb = Live(handle_.get());
    // Tested before Stirred, so a push that is dropped does not wake a resting body.
    if (!rb || isKinematic_) return;
    Stirred(handle_.get());
    btVector3 v = ToBt(f);
    switch (mode) {
        case ForceMode::Force: rb->applyCentralForce(v); break;
        case ForceMode::Acceleration: rb->applyCentralForce(v * mass_); break;
        case ForceMode::Impulse: rb->applyCentralImpulse(v); break;
        case ForceMode::VelocityChange: rb->applyCentralImpulse(v * mass_); break;
    }
    // Bullet does not move a sleeping body, and applying a force does not wake it.
    rb->activate(true);
}

void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) {
    // Checked here as well as in AddForce, so the error names the function that was called.
    if (Refuse(this, "AddRelativeForce", f)) return;
    AddForce(rotation() * f, mode);
}

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
    if (Refuse(this, "AddTorque", t)) return;
    btRigidBody* rb = Live(handle_.get());
    if (!rb || isKinematic_) return;
    Stirred(handle_.get());
    btVector3 v = ToBt(t);
    switch (mode) {
        case ForceMode::Force: rb->applyTorque(v); break;
        // Bullet stores the inverse inertia, so inverting it gives the inertia tensor that turns
        // an angular acceleration into a torque.
        case ForceMode::Acceleration: rb->applyTorque(rb->getInvInertiaTensorWorld().inverse() * v); break;
        case ForceMode::Impulse: rb->applyTorqueImpulse(v); break;
        // Adds to the spin directly, so inertia plays no part; the factor still masks axes.
        case ForceMode::VelocityChange: rb->setAngularVelocity(rb->getAngularVelocity() + v * rb->getAngularFactor()); break;
    }
    rb->activate(true);
}

void Rigidbody::AddRelativeTorque(Vector3 t, ForceMode mode) {
    if (Refuse(this, "AddRelativeTorque", t)) return;
    AddTorque(rotation() * t, mode);
}

void Rigidbody::AddForceAtPosition(Vector3 f, Vector3 p, ForceMode mode) {
    if (Refuse(this, "AddForceAtPosition", f) || Refuse(this, "AddForceAtPosition", p)) return;
    btRigidBody* rb = Live(handle_.get());
    if (!rb || isKinematic_) return;
    Stirred(handle_.get());
    btVector3 v = ToBt(f);
    // Bullet wants the point relative to the centre of mass. With the centre at (0, 1, 0) and p at
    // (0, 2, 0), rel is (0, 1, 0), and a force of (10, 0, 0) adds a torque of (0, 0, -10).
    btVector3 rel = ToBt(p) - rb->getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force: rb->applyForce(v, rel); break;
        case ForceMode::Acceleration: rb->applyForce(v * mass_, rel); break;
        case ForceMode::Impulse: rb->applyImpulse(v, rel); break;
        // Multiplying by mass cancels it for the linear part only; the spin still depends on the
        // inertia.
        case ForceMode::VelocityChange: rb->applyImpulse(v * mass_, rel); break;
    }
    rb->activate(true);
}

// Finds the nearest point on the body's colliders, weakens the force linearly with distance and
// applies it there, so an off-centre blast also spins the body.
void Rigidbody::AddExplosionForce(float force, Vector3 center, float radius, float upwardsModifier, ForceMode mode) {
    if (!Finite(force) || !Finite(radius) || !Finite(upwardsModifier) || !Finite(center)) {
        Debug::LogError("Rigidbody.AddExplosionForce on '" + gameObject()->name + "' refused a non-finite value");
        return;
    }
    btRigidBody* rb = Live(handle_.get());
    if (!rb || isKinematic_) return;
    const Vector3 com = FromBt(rb->getWorldTransform().getOrigin());
    // The body's surface point nearest the blast; its centre of mass when it has no collider.
    Vector3 at = com;
    // Squared distances order the same as real ones and need no square root. On a tie the earlier
    // collider wins, and solids come before triggers.
    float best = Mathf::Infinity;
    for (auto* list : {&handle_->solids, &handle_->triggers})
        for (ColliderHandle* h : *list) {
            Vector3 q = ColliderClosestPoint(*h->owner, center);
            float d = (q - center).sqrMagnitude();
            if (d < best) {
                best = d;
                at = q;
            }
        }
    const float distance = (at - center).magnitude();
    // A radius of 0 or less means no range limit and no falloff.
    if (radius > 0.0f && distance > radius) return;
    // With force 100, radius 10 and distance 4, the falloff is 0.6 and the push is 60.
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // Lifting comes from pretending the blast happened lower down, for direction only.
    const Vector3 source = center - Vector3(0.0f, upwardsModifier, 0.0f);
    // With the blast at the origin, upwardsModifier 2 and the nearest point at (3, 0, 0), the push
    // points along (3, 2, 0).
    Vector3 dir = (at - source).normalized();
    // A blast exactly on the nearest point gives no direction, so the centre of mass is tried, and
    // then straight up.
    if (dir == Vector3::zero) dir = (com - source).normalized();
    if (dir == Vector3::zero) dir = Vector3::up;
    AddForceAtPosition(dir * (force * falloff), at, mode);
}

void Rigidbody::Sleep() {
    btRigidBody* rb = Live(handle_.get());
    if (!rb || isKinematic_) return;
    // The velocities are cleared first, so the body does not resume its old motion when it wakes.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (btRigidBody* rb = Stirred(handle_.get())) rb->activate(true);
}

// A body that is not in the simulation counts as not sleeping.
bool Rigidbody::IsSleeping() const {
    btRigidBody* rb = Live(handle_.get());
    return rb && rb->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Awake() {}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Of()) PhysicsBridge::BodyEnabled(*w, handle_.get());
}

void Rigidbody::OnDisable() {
    // Prefers the world that holds the body over the current one.
    if (PhysicsWorld* w = WorldOf(handle_.get())) PhysicsBridge::BodyDisabled(*w, handle_.get());
}

void Rigidbody::OnDestroy() {}

// The bridge is told only about a wanted body; for others there is nothing in the simulation to
// move.
void Rigidbody::OnTransformParentChanged() {
    if (handle_->wanted)
        if (PhysicsWorld* w = WorldOf(handle_.get())) PhysicsBridge::BodyReparented(*w, handle_.get());
}

// Binds names to the members directly, without the setters' checks, and allows one Rigidbody per
// object.
void Rigidbody::Register() {
    RegisterType<Rigidbody, Component>("Rigidbody", [](TypeBuilder<Rigidbody>& t) {
        t.field("mass", &Rigidbody::mass_)
            .field("drag", &Rigidbody::drag_)
            .field("angularDrag", &Rigidbody::angularDrag_)
            .field("useGravity", &Rigidbody::useGravity_)
            .field("isKinematic", &Rigidbody::isKinematic_)
            .field("constraints", &Rigidbody::constraints_)
            .field("collisionDetectionMode", &Rigidbody::collisionDetection_)
            .field("detectCollisions", &Rigidbody::detectCollisions_)
            .field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
            .disallowMultiple();
    });
}

}  // namespace engine
