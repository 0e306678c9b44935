/*
 * Steers the hero, tracks ground and jump state, and hands him over to splines. Each fixed step
 * feeds the animator; off a spline it also turns the body towards the stick and, unless a jump is
 * running, tests the ground. During a jump LandJump watches for the landing. The
 * PrepareSwitchToSpline methods set up splineFollower and raise isOnSpline, which suspends
 * steering and the ground test, and OnDie lets go of the spline. The speed in moveSpeed is shared
 * with other scripts, which may write it directly.
 */
#include "Scripts/PuppetLocomotion.h"

#include "Scripts/Features/GravityCharge.h"
#include "Scripts/GameLogic.h"
#include "Scripts/GameplayUI.h"
#include "Scripts/PlayerTrigger.h"
#include "engine/animation/Animator.h"
#include <cmath>

#include <limits>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/vcam/OrbitCameraController.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/Puppet.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineFollower.h"

using namespace engine;

namespace zorvan {

// Looks up the scene objects once and keeps them. The animator must sit on this same object, since
// UpdateAnimator uses it without a test; the stick and camera may be missing, which is logged on
// first use.
void PuppetLocomotion::Start() {
    if (GameplayUI::inst) tutorialPop = GameplayUI::inst->tutorialPop;
    cameraController = FindObjectOfType<OrbitCameraController>();
    stick = FindObjectOfType<FloatingJoystick>();
    animator = GetComponent<Animator>();
    // The controller's own update would place a camera the rig already drives; only its input is wanted.
    if (cameraController) cameraController->autoUpdate = false;
    rgbd = GetComponent<Rigidbody>();
}

void PuppetLocomotion::LateUpdate() {
    // Stands in for the controller's own update, which Start switched off.
    if (cameraController) cameraController->UpdateInput();
}

// The ground test is left out during a jump, because its ray would still reach the floor just
// after take-off. LandJump runs on splines too, since a timed spline counts as a jump.
void PuppetLocomotion::FixedUpdate() {
    if (PlayerTrigger::IsMovementDisabled()) return;
    UpdateAnimator();
    if (!isOnSpline) {
        Rotate();
        if (!isJumping()) SetGrounded(CheckSurfaceBelow());
    }
    if (isJumping()) LandJump();
}

// Landing takes two stages, because the hero still touches the ground when a jump begins. Contact
// is ignored until one step has found no ground; the next contact after that ends the jump.
// Without a GameLogic hub, ground reads as false and the jump stays open.
void PuppetLocomotion::LandJump() {
    GameLogic* hub = GameLogic::Instance();
    const bool ground = hub && Physics::CheckSphere(transform()->position(), 0.5f, GameLogic::AnyGroundID());
    if (!ground) {
        didLeaveGroundByJump = true;
        return;
    }
    if (!didLeaveGroundByJump) return;  // still taking off
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    if (hero && hero->rgbd) {
        Vector3 v = hero->rgbd->velocity();
        // Halves the vertical speed and leaves the rest: a fall at -6 becomes -3, which softens
        // the landing without slowing the run.
        v.y *= 0.5f;
        hero->rgbd->set_velocity(v);
    }
    // Ends the Kinematic mode that SetHeroPuppetKinematic may have set.
    if (hero && hero->ownPupMaster) hero->ownPupMaster->mode = PuppetMode::Active;
    _isJumping = false;
}

void PuppetLocomotion::UpdateAnimator() {
    if (tutorialPop && tutorialPop->activeSelf()) {
        animator->SetFloat("InputMagnitude", 0.0f);
        return;
    }
    // Taken from the heading, not the stick: 1 when facing world +z, 0 when facing sideways, -1
    // when turned right round.
    animator->SetFloat("InputVertical", transform()->forward().z);
    const float h = animator->GetFloat("InputHorizontal");
    // Limits the change to 8 per second, so going from 0 to full sideways takes 0.125 s and the
    // lean doesn't snap.
    animator->SetFloat("InputHorizontal", Mathf::MoveTowards(h, GetInputVectorJoystick().x, 8.0f * Time::fixedDeltaTime()));
    // Constant, so the hero keeps running with the stick released; the stick only steers.
    animator->SetFloat("InputMagnitude", 1.0f);
}

// Gives the stick as a direction on the ground plane, before the camera's rotation is applied.
// Disabled input and a missing stick both give zero.
Vector3 PuppetLocomotion::GetInputVectorJoystick() const {
    if (PlayerTrigger::IsInputDisabled()) return Vector3::zero;
    const FloatingJoystick* s = stick.get();
    if (!s) {
        if (!warnedNoStick_) {
            Debug::LogError("PuppetLocomotion on \"" + gameObject()->name + "\": the level has no FloatingJoystick; the hero cannot be steered");
            // The cast is there because the method is const; the flag keeps the message from
            // repeating at every step.
            const_cast<PuppetLocomotion*>(this)->warnedNoStick_ = true;
        }
        return Vector3::zero;
    }
    const float h = s->Horizontal();
    const float v = s->Vertical();
    // A sideways stick leans the input forward a little.
    const float z = v + 0.05f * std::fabs(h);
    // Uses the z just worked out, not the raw v. A stick pushed fully right (h 1, v 0) gives z
    // 0.05 and then x 0.9975.
    const float x = h - 0.05f * std::fabs(z);
    return Vector3(x, 0.0f, z);
}

// Turns the body towards the stick as seen from the camera, first smoothing the heading and then
// capping the turn rate. With no input the direction is zero, its angle comes out as 0, and the
// hero turns back to face world +z.
void PuppetLocomotion::Rotate() {
    Quaternion view = Quaternion::identity;
    if (cameraController) {
        view = cameraController->rotation();
    } else if (!warnedNoCamera_) {
        warnedNoCamera_ = true;
        Debug::LogError("PuppetLocomotion on \"" + gameObject()->name + "\": the level has no OrbitCameraController; steering is along the world axes");
    }
    const Vector3 direction = view * GetInputVectorJoystick();
    const Vector3 forward = transform()->forward();
    const float a = std::atan2(forward.x, forward.z) * Mathf::Rad2Deg;
    const float b = std::atan2(direction.x, direction.z) * Mathf::Rad2Deg;
    // Takes the shorter way round: from 170 to -170 degrees is +20, not -340. Smoothing towards a
    // + d therefore never swings the long way across the wrap.
    const float d = Mathf::DeltaAngle(a, b);
    // angleVel carries the turning speed from one call to the next, so it must persist between
    // steps. The infinite limit leaves the cap to RotateTowards below.
    const float heading = Mathf::SmoothDamp(a, a + d, angleVel, turnTime, std::numeric_limits<float>::infinity(), Time::deltaTime());
    targetRot = Quaternion::AngleAxis(heading, Vector3::up);
    // At most 75 degrees per second, which is 1.5 degrees in a 0.02 s step; a quarter turn takes
    // at least 1.2 s.
    const Quaternion next = Quaternion::RotateTowards(transform()->rotation(), targetRot, 75.0f * Time::fixedDeltaTime());
    // Through the body, so a root-motion turn queued for the same step does not undo it.
    if (rgbd) {
        rgbd->MoveRotation(next);
    } else {
        transform()->set_rotation(next);
    }
}

// Casts along the body's own down direction rather than the world's, so it follows the hero when
// he is tilted.
bool PuppetLocomotion::CheckSurfaceBelow() const {
    return Physics::Raycast(transform()->position(), -transform()->up(), nullptr, 1.0f, 1);
}

void PuppetLocomotion::set_isJumping(bool value) {
    // Only the start of a new jump clears the flag. Setting true again in mid-air keeps it, or the
    // landing would wait for the hero to leave the ground a second time.
    if (value && !_isJumping) didLeaveGroundByJump = false;
    _isJumping = value;
}

void PuppetLocomotion::SetGrounded(bool _isTrue) {
    // Acts on changes only, so the camera is asked for Default once per landing and not at every
    // step on the ground.
    if (isGrounded == _isTrue) return;
    isGrounded = _isTrue;
    animator->SetBool("IsGrounded", _isTrue);
    if (_isTrue && !isOnSpline && !PlayerTrigger::IsDead()) PlayerTrigger::OnManageCamera(CameraType::Default);
}

// The sign picks the direction. With a multiplier of 1.5, a value of 4 follows forward at 6, while
// -3 runs backward at 3 without the multiplier; zero stands still. Off a spline the value is just
// stored, and serves as the base speed at the next uniform entry.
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

// Refuses a null spline, a second entry while on one, a dead hero and an empty charge. With no
// gravCharge assigned, charge sets no limit.
bool PuppetLocomotion::CanEnterSpline(Spline* _splineComp) const {
    if (!_splineComp || isOnSpline || PlayerTrigger::IsDead()) return false;
    return !(gravCharge && gravCharge->currentCharge == 0.0f);
}

void PuppetLocomotion::SetHeroPuppetKinematic() {
    // The ragdoll follows the body exactly while the follower carries it.
    if (PlayerTrigger* hero = PlayerTrigger::instance.get())
        if (hero->ownPupMaster) hero->ownPupMaster->mode = PuppetMode::Kinematic;
}

// Enters a spline at a speed that scales with moveSpeed. Does nothing if CanEnterSpline refuses,
// so callers may try freely.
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
    // Keeps the hero's sideways place: at x 3 with the first point at x 1, he follows 2 units to
    // the side. The height offset is fixed at 0.2 instead of being taken from him.
    f->motion.offset = Vector2(transform()->position().x - first.x, 0.2f);
    _isJumping = false;
    moveSpeedMultiplier = _speed;
    // The same product as the forward case of OnManageSplineSpeed, so a later speed change scales
    // alike.
    f->followSpeed = moveSpeed * _speed;
    f->Restart(0.0);
    f->follow = true;
    // Comes after isOnSpline is set, so SetGrounded updates the animator without switching the
    // camera to Default.
    SetGrounded(true);
}

// Enters a spline for a set duration, whatever its length: 20 units with _time 2 means 10 units
// per second. moveSpeed plays no part.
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
    // Goes through the setter so that didLeaveGroundByJump is cleared for a fresh jump; writing
    // the field directly would keep the old value.
    set_isJumping(true);
    clearJumpOnEnd = true;
    f->Restart(0.0);
    f->spline = _splineComp;
    f->follow = true;
}

// Skips CanEnterSpline, so it works with an empty charge or while another spline is being
// followed. The caller must pass a spline that isn't null.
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
    // Keeps both side and height offsets, so the hero doesn't jump on entry: at (3, 1.5) with the
    // first point at (1, 0.5) the offset is (2, 1).
    f->motion.offset = Vector2(hero.x - first.x, hero.y - first.y);
    f->followSpeed = moveSpeed;
    _isJumping = false;
    f->Restart(0.0);
    f->follow = true;
}

// Also works when the hero is off a spline or no follower is assigned. Clearing follow and spline
// stops the follower from carrying the body any further.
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
        t.hidden("cameraController", &PuppetLocomotion::cameraController)
            .field("gravCharge", &PuppetLocomotion::gravCharge)
            .hidden("stick", &PuppetLocomotion::stick)
            .field("playerModel", &PuppetLocomotion::playerModel)
            .field("accelerationTime", &PuppetLocomotion::accelerationTime)
            .field("turnTime", &PuppetLocomotion::turnTime)
            .field("moveSpeed", &PuppetLocomotion::moveSpeed)
            .field("moveSpeedMultiplier", &PuppetLocomotion::moveSpeedMultiplier)
            .field("stickSpeed", &PuppetLocomotion::stickSpeed)
            .hidden("tutorialPop", &PuppetLocomotion::tutorialPop)
            .hidden("rgbd", &PuppetLocomotion::rgbd)
            .hidden("animator", &PuppetLocomotion::animator)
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
