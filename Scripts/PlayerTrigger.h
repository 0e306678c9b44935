/*
 * Declares the shared state and entry points through which other gameplay scripts reach the hero.
 * Enemy spawning checks ownPupMaster before an attempt, the locomotion asks the static queries
 * whether it may move, steer or enter a spline, and a homing shot calls Die and then strikes
 * hitGroup. The data members are public, so other scripts read and write them straight through
 * instance, after testing it for null. The static functions can be called without holding the hero
 * at all.
 */
#pragma once
#include <vector>

#include "Scripts/GameLogic.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/reflection/EnumNames.h"

namespace engine {
class Animator;
class Collider;
class ConfigurableJoint;
class GameObject;
class ParticleSystem;
class Puppet;
class PuppetBehaviour;
class Rigidbody;
class SkinnedMeshRenderer;
class StateDrivenCamera;
class Transform;
}  // namespace engine

namespace zorvan {

class FinishScore;
class HitEnforceGroup;
class PuppetLocomotion;
class Shield;

// The numbers are explicit and leave gaps after 4 and after 10, so code must not use a mode as an
// array index. A new mode also has to be added to the ENGINE_ENUM_NAMES list below.
enum class CameraType { Default = 0, RollerCoaster = 1, Die = 2, RunDown = 3, GravitySurface = 4, Finish = 10, None = 100 };

// The runner hero's controller: ties the puppet, the locomotion, the shield, the camera modes
// and the HUD together. Other scripts reach it through its singleton and static state.
class PlayerTrigger : public engine::Behaviour {
public:
    float movementSpeed = 4.0f;
    // A homing shot looks for the state "JumpOver" on layer 0 of this animator to decide whether
    // the hero dodges it; renaming that state would end the dodge.
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::PuppetBehaviour> puppet;
    // The locomotion sets its mode to Kinematic when a spline takes the hero and back to Active
    // when a jump lands. Enemy spawning stops once its state is no longer Alive.
    engine::Ref<engine::Puppet> ownPupMaster;
    // Projectile::Throw sets moveSpeed to zero through this reference.
    engine::Ref<PuppetLocomotion> motion;
    engine::Ref<engine::ParticleSystem> hitFX;
    engine::Ref<Shield> shield;
    engine::Ref<engine::Animator> cameraAnimatorCtrl;
    engine::Ref<engine::StateDrivenCamera> stateDrivenCam;
    engine::Ref<engine::Transform> finishLine;
    std::vector<engine::Ref<engine::Puppet>> allPuppets;
    static engine::Ref<PlayerTrigger> instance;
    bool isFinished = false;
    bool finishedWithNoBoost = false;
    // Its ownSpine is the target of shots aimed at the hero. While this is empty, such a shot
    // finds no destination and stands still.
    engine::Ref<HitEnforceGroup> hitGroup;
    bool isBusy = false;
    engine::Ref<engine::Rigidbody> rgbd;
    engine::Ref<engine::Collider> coll;
    bool isDead = false;
    bool isLevelFinishCompleted = false;
    engine::Ref<FinishScore> _FinishScore;
    engine::Ref<engine::Transform> CameraHint;
    engine::Ref<engine::Transform> CameraRollerCoaster;
    engine::Ref<engine::GameObject> ParticleSpeed;
    bool CalculateFinishOnlyZ = false;
    float finishStartY = 0.0f;
    float finishEndY = 0.0f;
    bool recoveringFromObstacle = false;
    // Starts at None rather than Default, so it matches no real camera mode until one is set.
    CameraType _activeCamType = CameraType::None;
    engine::Vector3 startPos;
    engine::Vector3 finishPos;
    engine::Ref<engine::GameObject> startPosTransform;
    float _currentDistanceValue = 0.0f;
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> listOfRenderers;

    // Declared for scene content; no runner operation reads them.
    std::vector<engine::Ref<engine::ConfigurableJoint>> configurableJoints;
    std::vector<engine::Ref<HitEnforceGroup>> hitEnforceGroups;
    std::vector<engine::Ref<engine::Puppet>> connectedPuppets;
    bool isBoosted = false;
    engine::Ref<engine::GameObject> hardCamTarget;
    int scoreMultiplier_index = 0;
    float scoreMultiplier = 1.0f;
    float _lastDistanceValue = 0.0f;
    engine::Quaternion initRot;
    engine::Vector3 initPos;
    float hitMovementSpeed = 0.0f;
    float hitMovementTime = 0.0f;

    // The blink's working values.
    float blinkValue = 1.0f;
    int blinkTimes = 0;
    float waitTimeForBlink = 0.1f;

    static bool Finished();
    static bool FinishedNoBoost();
    static engine::Vector3 WorldPosition();
    // While true, CanEnterSpline refuses entry and touching ground no longer asks for the Default
    // camera.
    static bool IsDead();
    static bool IsJumping();
    static bool IsRuningOnSpecialPlatform();
    static bool IgnoreOutOfEnergy();
    static bool CanRetryFromHit();
    // While true, the locomotion's FixedUpdate returns at once, so animator input, turning, the
    // ground test and landing all pause.
    static bool IsMovementDisabled();
    // Weaker than IsMovementDisabled: the stick then reads as zero, but the run animation keeps
    // going.
    static bool IsInputDisabled();
    static float FinishRunCompletionValue();
    float FinishCompletionValue() const;

    static void OnManageCamera(CameraType _type);
    void ManageCamera(CameraType _type);
    static void OnManageEnergy(float _value);
    void ManageEnergy(float _value);
    static void OnAddScore(int _value);
    void AddScore(int _value);
    void Die(engine::Vector3 _pos, bool _addForce, HapticFeedbackType _hapticFeedback);
    void OnDisableSpeedParticle();
    void OnGetAllSkinnedMeshes();

    // Hit recovery, revive, boost and the small commands.
    static void OnHitCollisionRetry();
    engine::Routine HitCollisionRetry();
    engine::Routine HitCollisionBlink(float _delay);
    void Revive();
    void ReenablePlayerPM();
    void BoostPlayer();
    void DelayedDisableShield();
    void Unpin();
    void OnLoseBalance();
    void SetCamTarget();
    void ResetAnimatorLayerWeight();
    void EnableRgbdAndColl();
    void DisableRgbdAndColl();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Register();

private:
    void ApplyBlink();
    void FindFinishLine();
    void FinishSetUp();
    engine::Transform* FindSpine() const;
    void UpdateProgress();
    bool warnedNoHud_ = false;
};

}  // namespace zorvan

ENGINE_ENUM_NAMES(zorvan::CameraType, Default, RollerCoaster, Die, RunDown, GravitySurface, Finish, None);
