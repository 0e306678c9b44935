#include "Scripts/PuppetLocomotion.h"

#include "Scripts/Features/GravityCharge.h"
#include "Scripts/PlayerTrigger.h"
#include "engine/animation/Animator.h"
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/Puppet.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineFollower.h"

using namespace engine;

namespace zorvan {

void PuppetLocomotion::set_isJumping(bool value) {
    if (value && !_isJumping) didLeaveGroundByJump = false;
    _isJumping = value;
}

void PuppetLocomotion::SetGrounded(bool _isTrue) {
    if (isGrounded == _isTrue) return;
    isGrounded = _isTrue;
    animator->SetBool("IsGrounded", _isTrue);
    if (_isTrue && !isOnSpline && !PlayerTrigger::IsDead()) PlayerTrigger::OnManageCamera(CameraType::Default);
}

void PuppetLocomotion::OnManageSplineSpeed(float _value) {
    moveSpeed = _value;
    if (!isOnSpline) return;
    SplineFollower* f = splineFollower.operator->();
    if (_value > 0.0f) {
        f->faceDirection = true;
        f->direction = Spline::Direction::Forward;
        f->followSpeed = moveSpeedMultiplier * _value;
    } else {
        f->faceDirection = false;
        f->direction = Spline::Direction::Backward;
        f->followSpeed = std::fabs(_value);
    }
}

void PuppetLocomotion::SetSplinMotionValues(bool _applyPosition, bool _applyRotation, bool _applyScale) {
    SplineMotion& m = splineFollower->motion;
    m.applyPosition = _applyPosition;
    m.applyRotation = _applyRotation;
    m.applyScale = _applyScale;
}

void PuppetLocomotion::SetSplineMotionValues_Position(bool _x, bool _y, bool _z) {
    SplineMotion& m = splineFollower->motion;
    m.applyPositionX = _x;
    m.applyPositionY = _y;
    m.applyPositionZ = _z;
}

bool PuppetLocomotion::CanEnterSpline(Spline* _splineComp) const {
    if (!_splineComp || isOnSpline || PlayerTrigger::IsDead()) return false;
    return !(gravCharge && gravCharge->currentCharge == 0.0f);
}

void PuppetLocomotion::SetHeroPuppetKinematic() {
    // The ragdoll follows the body exactly while the follower carries it.
    if (PlayerTrigger* hero = PlayerTrigger::instance.get())
        if (hero->ownPupMaster) hero->ownPupMaster->mode = PuppetMode::Kinematic;
}

void PuppetLocomotion::PrepareSwitchToSpline(Spline* _splineComp, bool _resetCamera, float _speed) {
    if (!CanEnterSpline(_splineComp)) return;
    SetHeroPuppetKinematic();
    ignoreOutOfCharge = false;
    isOnSpline = true;
    resetCameraOnSplineEnd = _resetCamera;
    SetSplinMotionValues(true, true, false);
    SplineFollower* f = splineFollower.operator->();
    f->followMode = SplineFollower::FollowMode::Uniform;
    f->spline = _splineComp;
    const Vector3 first = _splineComp->GetPoint(0, Spline::Space::World).position;
    f->motion.offset = Vector2(transform()->position().x - first.x, 0.2f);
    _isJumping = false;
    moveSpeedMultiplier = _speed;
    f->followSpeed = moveSpeed * _speed;
    f->Restart(0.0);
    f->follow = true;
    SetGrounded(true);
}

void PuppetLocomotion::PrepareSwitchToSpline_Time(Spline* _splineComp, bool _rotate, bool _followX, float _time) {
    if (!CanEnterSpline(_splineComp)) return;
    SetHeroPuppetKinematic();
    isOnSpline = true;
    resetCameraOnSplineEnd = true;
    SetSplinMotionValues(true, _rotate, false);
    SetSplineMotionValues_Position(_followX, true, true);
    SplineFollower* f = splineFollower.operator->();
    f->followMode = SplineFollower::FollowMode::Time;
    f->followDuration = _time;
    f->motion.offset = Vector2(0.0f, 0.0f);
    set_isJumping(true);
    clearJumpOnEnd = true;
    f->Restart(0.0);
    f->spline = _splineComp;
    f->follow = true;
}

void PuppetLocomotion::PrepareSwitchToSpline_Finish(Spline* _splineComp) {
    SetHeroPuppetKinematic();
    isOnSpline = true;
    resetCameraOnSplineEnd = false;
    SetSplinMotionValues(true, true, false);
    SplineFollower* f = splineFollower.operator->();
    f->followMode = SplineFollower::FollowMode::Uniform;
    f->spline = _splineComp;
    const Vector3 first = _splineComp->GetPoint(0, Spline::Space::World).position;
    const Vector3 hero = transform()->position();
    f->motion.offset = Vector2(hero.x - first.x, hero.y - first.y);
    f->followSpeed = moveSpeed;
    _isJumping = false;
    f->Restart(0.0);
    f->follow = true;
}

void PuppetLocomotion::OnDie() {
    isOnSpline = false;
    if (SplineFollower* f = splineFollower.get()) {
        f->follow = false;
        f->spline = nullptr;
    }
}

void PuppetLocomotion::AutoMove() {}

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
            .field("splineFollower", &PuppetLocomotion::splineFollower)
            .field("followCamera", &PuppetLocomotion::followCamera)
            .hidden("clearJumpOnEnd", &PuppetLocomotion::clearJumpOnEnd)
            .hidden("targetRot", &PuppetLocomotion::targetRot);
    });
}

}  // namespace zorvan
