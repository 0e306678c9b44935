/*
 * Ties joint components to the physics world and describes their fields to reflection. A joint
 * owns a JointHandle; enabling and disabling pass that handle to PhysicsBridge, and destruction
 * makes the world forget it. The joint settings are plain public members with no setters here, so
 * assigning one does not notify the bridge by itself.
 */
#include "engine/physics/Joint.h"

#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/internal/PhysicsFields.h"
#include "engine/physics/internal/PhysicsInternal.h"
#include "engine/physics/internal/PhysicsBridge.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Joint::Joint() : handle_(std::make_unique<JointHandle>(this)) {}

// Runs while the handle still exists, so the world can let go of its pointer before the memory is
// freed.
Joint::~Joint() {
    if (handle_ && handle_->world) PhysicsBridge::Forget(*handle_->world, handle_.get());
}

void Joint::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Of()) PhysicsBridge::JointEnabled(*w, handle_.get());
}

void Joint::OnDisable() {
    // The recorded world comes first, so the joint is removed from where it was added.
    if (PhysicsWorld* w = handle_->world ? handle_->world : PhysicsWorld::Of()) PhysicsBridge::JointDisabled(*w, handle_.get());
}

void Joint::OnDestroy() {}

namespace {
// Registers the fields shared by both joint types. Each Register below calls it before registering
// its own type, so the base is described whichever runs first.
void RegisterJointBase() {
    RegisterType<Joint, Component>("Joint", [](TypeBuilder<Joint>& t) {
        t.field("connectedBody", &Joint::connectedBody)
            .field("anchor", &Joint::anchor)
            .field("breakForce", &Joint::breakForce)
            .field("breakTorque", &Joint::breakTorque)
            .field("enableCollision", &Joint::enableCollision);
    });
}
}  // namespace

void FixedJoint::Register() {
    RegisterJointBase();
    RegisterType<FixedJoint, Joint>("FixedJoint");
}

// The three linear axes share one linearLimit, while angular X has separate low and high limits
// and angular Y and Z have one value each.
void ConfigurableJoint::Register() {
    RegisterJointBase();
    RegisterType<ConfigurableJoint, Joint>("ConfigurableJoint", [](TypeBuilder<ConfigurableJoint>& t) {
        t.field("xMotion", &ConfigurableJoint::xMotion)
            .field("yMotion", &ConfigurableJoint::yMotion)
            .field("zMotion", &ConfigurableJoint::zMotion)
            .field("angularXMotion", &ConfigurableJoint::angularXMotion)
            .field("angularYMotion", &ConfigurableJoint::angularYMotion)
            .field("angularZMotion", &ConfigurableJoint::angularZMotion)
            .field("linearLimit", &ConfigurableJoint::linearLimit)
            .field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit)
            .field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit)
            .field("angularYLimit", &ConfigurableJoint::angularYLimit)
            .field("angularZLimit", &ConfigurableJoint::angularZLimit)
            .field("projectionMode", &ConfigurableJoint::projectionMode)
            .field("projectionDistance", &ConfigurableJoint::projectionDistance)
            .field("projectionAngle", &ConfigurableJoint::projectionAngle)
            .field("enablePreprocessing", &ConfigurableJoint::enablePreprocessing);
    });
}

}  // namespace engine
