#include "Scripts/PuppetLocomotion.h"

#include "Scripts/Features/GravityCharge.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace zorvan {

void PuppetLocomotion::set_isJumping(bool value) {
    if (value && !_isJumping) didLeaveGroundByJump = false;
    _isJumping = value;
}

void PuppetLocomotion::OnManageSplineSpeed(float _value) { moveSpeed = _value; }

void PuppetLocomotion::OnDie() { isOnSpline = false; }

void PuppetLocomotion::ReleaseStick() {}

void PuppetLocomotion::Register() {
    RegisterType<PuppetLocomotion, Behaviour>("PuppetLocomotion", [](TypeBuilder<PuppetLocomotion>& t) {
        t.field("gravCharge", &PuppetLocomotion::gravCharge)
            .field("playerModel", &PuppetLocomotion::playerModel)
            .field("accelerationTime", &PuppetLocomotion::accelerationTime)
            .field("turnTime", &PuppetLocomotion::turnTime)
            .field("moveSpeed", &PuppetLocomotion::moveSpeed)
            .field("moveSpeedMultiplier", &PuppetLocomotion::moveSpeedMultiplier)
            .field("stickSpeed", &PuppetLocomotion::stickSpeed)
            .field("tutorialPop", &PuppetLocomotion::tutorialPop)
            .field("rgbd", &PuppetLocomotion::rgbd)
            .field("animator", &PuppetLocomotion::animator)
            .hidden("angleVel", &PuppetLocomotion::angleVel)
            .hidden("isGrounded", &PuppetLocomotion::isGrounded)
            .hidden("startedRun", &PuppetLocomotion::startedRun)
            .hidden("isOnSpline", &PuppetLocomotion::isOnSpline)
            .hidden("_isJumping", &PuppetLocomotion::_isJumping)
            .hidden("didLeaveGroundByJump", &PuppetLocomotion::didLeaveGroundByJump)
            .field("ignoreOutOfCharge", &PuppetLocomotion::ignoreOutOfCharge)
            .hidden("resetCameraOnSplineEnd", &PuppetLocomotion::resetCameraOnSplineEnd)
            .field("followCamera", &PuppetLocomotion::followCamera)
            .hidden("clearJumpOnEnd", &PuppetLocomotion::clearJumpOnEnd)
            .hidden("targetRot", &PuppetLocomotion::targetRot);
    });
}

}  // namespace zorvan
