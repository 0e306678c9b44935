#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class Animator;
class FloatingJoystick;
class GameObject;
class OrbitCameraController;
class Rigidbody;
class Spline;
class SplineFollower;
class Transform;
}  // namespace engine

namespace zorvan {

class GravityCharge;

// Moves the runner hero: feeds the run animation, turns towards the joystick relative to the
// camera, tracks the ground, lands jumps and switches onto spline paths.
class PuppetLocomotion : public engine::Behaviour {
public:
    engine::Ref<engine::OrbitCameraController> cameraController;
    engine::Ref<GravityCharge> gravCharge;
    engine::Ref<engine::FloatingJoystick> stick;
    engine::Ref<engine::Transform> playerModel;
    float accelerationTime = 0.2f;
    float turnTime = 0.2f;
    float moveSpeed = 3.0f;
    float moveSpeedMultiplier = 1.0f;
    float stickSpeed = 0.0f;
    engine::Ref<engine::GameObject> tutorialPop;
    engine::Ref<engine::Rigidbody> rgbd;
    engine::Ref<engine::Animator> animator;
    float angleVel = 0.0f;
    bool isGrounded = false;
    bool startedRun = false;
    bool isOnSpline = false;
    bool _isJumping = false;
    bool didLeaveGroundByJump = false;
    bool ignoreOutOfCharge = false;
    bool resetCameraOnSplineEnd = false;
    engine::Ref<engine::SplineFollower> splineFollower;
    bool followCamera = false;
    bool clearJumpOnEnd = false;
    engine::Quaternion targetRot;

    bool isJumping() const { return _isJumping; }
    void set_isJumping(bool value);

    void OnManageSplineSpeed(float _value);
    void PrepareSwitchToSpline(engine::Spline* _splineComp, bool _resetCamera, float _speed);
    void PrepareSwitchToSpline_Time(engine::Spline* _splineComp, bool _rotate, bool _followX, float _time);
    void PrepareSwitchToSpline_Finish(engine::Spline* _splineComp);
    void SetSplinMotionValues(bool _applyPosition, bool _applyRotation, bool _applyScale);
    void SetSplineMotionValues_Position(bool _x, bool _y, bool _z);
    void OnDie();
    void SetGrounded(bool _isTrue);
    void AutoMove();
    engine::Vector3 GetInputVectorJoystick() const;
    void UpdateAnimator();
    void Rotate();
    bool CheckSurfaceBelow() const;

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    static void Register();

private:
    // The speed and timed entries refuse a missing spline, a second ride, an empty charge and a dead hero.
    bool CanEnterSpline(engine::Spline* _splineComp) const;
    void SetHeroPuppetKinematic();
    void LandJump();
    bool warnedNoStick_ = false;
    bool warnedNoCamera_ = false;
};

}  // namespace zorvan
