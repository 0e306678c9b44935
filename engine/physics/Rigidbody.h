#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsWorld;
struct BodyHandle;

// A simulated body. Its shape is made of the colliders on its object and on children that have
// no body of their own. Kinematic bodies follow MovePosition/MoveRotation and their transform;
// dynamic bodies are moved by the simulation and write their pose back to the transform.
class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void set_mass(float m);
    float drag() const { return drag_; }
    void set_drag(float d);
    float angularDrag() const { return angularDrag_; }
    void set_angularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void set_useGravity(bool g);
    bool isKinematic() const { return isKinematic_; }
    void set_isKinematic(bool k);
    RigidbodyConstraints constraints() const { return constraints_; }
    void set_constraints(RigidbodyConstraints c);
    CollisionDetectionMode collisionDetectionMode() const { return collisionDetection_; }
    void set_collisionDetectionMode(CollisionDetectionMode m);
    bool detectCollisions() const { return detectCollisions_; }
    void set_detectCollisions(bool d);

    Vector3 velocity() const;
    void set_velocity(Vector3 v);
    Vector3 angularVelocity() const;
    void set_angularVelocity(Vector3 w);
    float maxAngularVelocity = 7.0f;

    // The body's pose in the simulation (may lead the transform between steps).
    Vector3 position() const;
    void set_position(Vector3 p);
    Quaternion rotation() const;
    void set_rotation(Quaternion q);
    Vector3 worldCenterOfMass() const;

    // Kinematic bodies reach the target at the next step, sweeping through what lies between, so
    // they make contacts on the way; a dynamic body is teleported there.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    // The usual falloff: full strength at the centre, fading linearly to 0 at `radius`
    // (a radius of 0 means no falloff); applied at the body's point nearest the centre.
    void AddExplosionForce(float force, Vector3 center, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override;

    static void Register();

    BodyHandle* handle() const { return handle_.get(); }  // the bridge's state; physics internals only

private:
    friend class PhysicsWorld;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool detectCollisions_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetection_ = CollisionDetectionMode::Discrete;
    std::unique_ptr<BodyHandle> handle_;
};

}  // namespace engine
