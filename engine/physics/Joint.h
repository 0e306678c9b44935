#pragma once
#include <limits>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class Rigidbody;
struct JointHandle;

// Connects the body on this object to `connectedBody` (or to the world when none).
// A joint whose force exceeds breakForce breaks: it is removed and its component destroyed.
class Joint : public Component {
public:
    ~Joint() override;
    Ref<Rigidbody> connectedBody;
    Vector3 anchor{0, 0, 0};  // in this body's local space
    float breakForce = std::numeric_limits<float>::infinity();
    float breakTorque = std::numeric_limits<float>::infinity();
    bool enableCollision = false;  // whether the two connected bodies collide with each other

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    JointHandle* handle() const { return handle_.get(); }

protected:
    Joint();

private:
    friend class PhysicsWorld;
    std::unique_ptr<JointHandle> handle_;
};

class FixedJoint final : public Joint {
public:
    static void Register();
};

enum class ConfigurableJointMotion { Locked, Limited, Free };

// After each step, a joint that has drifted past its tolerance is put back: the connected body
// (or, when that cannot move, the joint's own body) is moved onto the joint's locked pose.
enum class JointProjectionMode { None, PositionOnly, PositionAndRotation };

// Each linear and angular axis is locked, limited or free.
class ConfigurableJoint final : public Joint {
public:
    ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
    float linearLimit = 0.0f;         // Limited linear axes move within ±linearLimit
    float lowAngularXLimit = -45.0f;  // degrees
    float highAngularXLimit = 45.0f;
    float angularYLimit = 45.0f;
    float angularZLimit = 45.0f;
    JointProjectionMode projectionMode = JointProjectionMode::None;
    float projectionDistance = 0.1f;  // linear drift along the locked axes that is put back
    float projectionAngle = 180.0f;   // degrees; rotation is put back only when every angular axis is locked
    // Kept for content that sets it; the solver here has no such pass, so it changes nothing.
    bool enablePreprocessing = true;
    static void Register();
};

}  // namespace engine
