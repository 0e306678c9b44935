#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/reflection/StructFields.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

enum class PuppetMode { Kinematic, Active, Disabled };
enum class PuppetState { Alive, Dead, Frozen };

// How a puppet dies. The members are in the order game code lists them.
struct PuppetKillSettings {
    float killDuration = 1.0f;            // seconds over which muscle weight falls to deadMuscleWeight
    float deadMuscleWeight = 0.01f;
    float deadMuscleDamper = 2.0f;        // replaces muscleDamper (a damping ratio) while dead
    float maxFreezeSqrVelocity = 0.02f;   // squared speed every body must stay under to freeze
    bool freezePermanently = false;       // true: a frozen puppet ignores later hits
    bool enableAngularLimitsOnKill = true;
    bool enableInternalCollisionsOnKill = true;

    static constexpr const char* kName = "kill settings";
    static constexpr bool kPlural = true;
    template <class V>
    static void Fields(V&& v) {
        v("killDuration", &PuppetKillSettings::killDuration);
        v("deadMuscleWeight", &PuppetKillSettings::deadMuscleWeight);
        v("deadMuscleDamper", &PuppetKillSettings::deadMuscleDamper);
        v("maxFreezeSqrVelocity", &PuppetKillSettings::maxFreezeSqrVelocity);
        v("freezePermanently", &PuppetKillSettings::freezePermanently);
        v("enableAngularLimitsOnKill", &PuppetKillSettings::enableAngularLimitsOnKill);
        v("enableInternalCollisionsOnKill", &PuppetKillSettings::enableInternalCollisionsOnKill);
    }
};

// One ragdoll bone and the animated bone it follows.
struct PuppetMuscle {
    std::string name;
    Ref<Transform> target;      // the animated bone
    Ref<Rigidbody> body;        // the ragdoll bone; its joint's connectedBody names the parent muscle
    float pinWeight = 1.0f;     // multiplies the puppet's pinWeight
    float muscleWeight = 1.0f;  // multiplies the puppet's muscleWeight

    // Measured when the puppet is first set up, with the ragdoll placed on its targets, and kept
    // (copies too) so that setting up again never measures a pose the body happens to be in.
    bool measured = false;
    Quaternion offsetRot, restRot;
    Vector3 offsetPos, restPos;

    static constexpr const char* kName = "muscle";
    template <class V>
    static void Fields(V&& v) {
        v("name", &PuppetMuscle::name);
        v("target", &PuppetMuscle::target);
        v("body", &PuppetMuscle::body);
        v("pinWeight", &PuppetMuscle::pinWeight);
        v("muscleWeight", &PuppetMuscle::muscleWeight);
    }
};

// An active ragdoll that follows a target skeleton. While alive, Kinematic copies the target
// pose onto kinematic bodies; Active pulls dynamic bodies toward it with pins (world-space
// attraction, gravity compensated, scaled by pinWeight) and muscles (torques between a bone and
// its parent, scaled by muscleWeight). Disabled deactivates the ragdoll. A killed puppet drops
// its pins and goes limp under gravity; when it has lain still long enough it freezes.
// Alive, the joints' angular limits are off (the muscles hold the pose, and a limb flung past a
// tight limit could stick there); a kill turns them on unless its settings say otherwise.
class Puppet final : public Behaviour {
public:
    using Mode = PuppetMode;
    using State = PuppetState;

    std::vector<PuppetMuscle> muscles;
    PuppetMode mode = PuppetMode::Active;  // read every fixed step; changing it switches the bodies
    float muscleWeight = 1.0f;             // 0..1
    float pinWeight = 1.0f;                // 0..1; ignored while dead

    // Drive strengths. Springs are per unit of inertia (1/s²), so light and heavy bones respond
    // alike; dampers are damping ratios of the full-strength spring (1 is critical). Both scale
    // with the weights, so a low weight is weak and loosely damped: limp.
    float pinSpring = 900.0f;
    float pinDamper = 1.0f;
    float muscleSpring = 600.0f;
    float muscleDamper = 0.8f;
    float maxAngularVelocity = 20.0f;
    float teleportDistance = 1.0f;   // a target jump longer than this in one step moves the ragdoll with it
    float pinRecoverySpeed = 0.5f;   // how fast a hit muscle's pin comes back, per second
    float unpinFalloff = 0.5f;       // share of a hit's unpin each joint away from the hit muscle gets
    float freezeDelay = 1.0f;        // seconds a dead puppet must lie still before it freezes
    // A hit changes the whole ragdoll's velocity by at most about this much (m/s), eased so that a
    // harder hit still knocks harder: v = maxHitSpeed * tanh(v' / maxHitSpeed), v' the hit's own
    // change. 0: no limit.
    float maxHitSpeed = 0.0f;
    bool internalCollisions = false; // while alive
    std::vector<Ref<Collider>> ignoreColliders;  // besides the colliders under this object
    PuppetKillSettings killSettings;             // what Kill() uses

    PuppetState state() const { return state_; }
    void set_state(PuppetState s);  // Dead kills, Alive resurrects, Frozen freezes a dead puppet

    void Kill();
    void Kill(const PuppetKillSettings& settings);
    void Resurrect();

    // Unpins muscle `index` by `amount` (pin weight; more than 1 reaches further) and its
    // neighbours by unpinFalloff less per joint.
    void Unpin(int index, float amount);
    // Brings a frozen puppet back to simulation unless it froze for good.
    void Unfreeze();

    int MuscleIndexOf(const Rigidbody* body) const;
    int MuscleIndexOf(const GameObject* boneObject) const;
    // The pin factor left on a muscle after hits (1 when none).
    float MusclePinFactor(int index) const;
    // Mass-weighted mean distance of the bodies from where their targets want them.
    float pinError() const { return pinError_; }
    // Combined centre of mass of the ragdoll.
    Vector3 CenterOfMass() const;
    float TotalMass() const;
    // The impulse a hit delivers once maxHitSpeed has eased it.
    Vector3 EaseHitImpulse(Vector3 impulse) const;
    bool initialized() const { return initialized_; }
    // Sets the ragdoll up from `muscles` now (Start does it otherwise).
    void Initialize();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The puppet module's per-step work, before the physics step, and the after-animation copy.
    void FixedStep(float dt);
    void LateFrame();

    static void Register();

private:
    struct Bone {
        Ref<Rigidbody> body;  // both absent when the muscle is faulty
        Ref<Transform> target;
        Ref<ConfigurableJoint> joint;
        int parent = -1;
        std::vector<int> neighbours;
        std::vector<Ref<Collider>> colliders;
        Quaternion offsetRot;  // ragdoll bone rotation in the target bone's frame
        Vector3 offsetPos;     // ragdoll bone origin in the target bone's frame (unscaled)
        Quaternion restRot;    // rotation and origin in the parent bone's frame, as set up
        Vector3 restPos;
        Vector3 inertia{1, 1, 1};  // principal moments about the centre, in the bone's frame (estimated)
        ConfigurableJointMotion jointMotion[3]{};
        float hitPin = 1.0f;
        // The desired pose this step and the previous one.
        Vector3 wantPos, wantCom, lastWantCom, wantVel;
        Quaternion wantRot, lastWantRot;
        Vector3 wantAngVel;
        bool haveLast = false;
    };

    void ReadTargets(float dt);
    void ApplyMode();
    void SetBodiesKinematic(bool kinematic);
    void SetRagdollActive(bool active);
    void SnapToTargets(bool keepVelocity);
    void DrivePins(float dt);
    void DriveMuscles(float dt);
    void UpdateKill(float dt);
    void UpdateFreeze(float dt);
    void Freeze();
    void SetInternalCollisions(bool collide);
    void SetAngularLimits(bool on);
    void AtRestPose(const std::function<void()>& change);
    void IgnoreOwnColliders();
    float MassOf(int i) const;

    std::vector<Bone> bones_;
    bool initialized_ = false;
    bool registered_ = false;
    PuppetState state_ = PuppetState::Alive;
    PuppetMode applied_ = PuppetMode::Active;
    PuppetMode modeBeforeKill_ = PuppetMode::Active;
    bool modeApplied_ = false;
    PuppetKillSettings dying_;
    float killTimer_ = 0.0f;
    float killStartMuscle_ = 1.0f;
    float aliveMuscleWeight_ = 1.0f;
    float alivePinWeight_ = 1.0f;
    float stillTime_ = 0.0f;
    float pinError_ = 0.0f;
    bool permanentFreeze_ = false;
    bool limitsOn_ = true;  // as the joints were made; alive puppets run with them off
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::PuppetMode, Kinematic, Active, Disabled);
ENGINE_ENUM_NAMES(engine::PuppetState, Alive, Dead, Frozen);
