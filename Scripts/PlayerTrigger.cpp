/*
 * Runs the hero of a level: camera mode, energy, progress, death and hit recovery. Other scripts
 * come in through static methods that forward to the instance set in Awake. Awake does the set-up
 * and Start fills in what was not found yet; after that FixedUpdate computes progress, while
 * Update shows it and watches for a fall. A hit ends either in Die, which takes effect once, or in
 * OnHitCollisionRetry, whose coroutine takes energy and clears its flag 1.5 seconds later.
 */
#include "Scripts/PlayerTrigger.h"

#include <algorithm>

#include "Scripts/Features/AudioBoxBehavior.h"
#include "Scripts/Features/FinishScore.h"
#include "Scripts/Features/GravityCharge.h"
#include "Scripts/GameplayUI.h"
#include "Scripts/HitEnforceGroup.h"
#include "Scripts/Projectile.h"
#include "Scripts/PuppetLocomotion.h"
#include "Scripts/Shield.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/Puppet.h"
#include "engine/puppet/PuppetBehaviour.h"
#include "engine/view/Renderer.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/constraints/PositionConstraint.h"
#include "engine/vcam/StateDrivenCamera.h"

using namespace engine;

namespace zorvan {

Ref<PlayerTrigger> PlayerTrigger::instance;

namespace {
// Null until Awake sets the instance, and again after the statics hook in Register resets it;
// callers have to check.
PlayerTrigger* Hero() { return PlayerTrigger::instance.get(); }

// The camera animator's states are named after the modes; a value outside them reads as its number.
std::string CameraStateName(CameraType type) {
    // Compares by value and returns the enumerator's own name, so renaming a CameraType also
    // changes which animator state is asked for.
    for (const auto& [name, value] : EnumNames<CameraType>::entries())
        if (value == type) return std::string(name);
    return std::to_string(static_cast<int>(type));
}

// The puppet a behaviour balances: its own reference, else the hero's.
Puppet* PuppetOf(PuppetBehaviour* behaviour, Puppet* fallback) {
    if (behaviour && behaviour->puppet) return behaviour->puppet.get();
    return fallback;
}

// Everything else as a kill's defaults (damper, freeze speed, limits and collisions on).
PuppetKillSettings DeathKillSettings() { return PuppetKillSettings{.killDuration = 3.0f, .deadMuscleWeight = 0.01f}; }
}  // namespace

// ---- state read by the other runner scripts; without a hero they read as an idle one ----

bool PlayerTrigger::Finished() { return Hero() && Hero()->isFinished; }
bool PlayerTrigger::FinishedNoBoost() { return Hero() && Hero()->finishedWithNoBoost; }
Vector3 PlayerTrigger::WorldPosition() { return Hero() ? Hero()->transform()->position() : Vector3::zero; }
bool PlayerTrigger::IsDead() { return Hero() && Hero()->isDead; }
bool PlayerTrigger::IsJumping() { return Hero() && Hero()->motion && Hero()->motion->isJumping(); }
bool PlayerTrigger::IsRuningOnSpecialPlatform() { return Hero() && Hero()->motion && Hero()->motion->isOnSpline; }
bool PlayerTrigger::IgnoreOutOfEnergy() { return Hero() && Hero()->motion && Hero()->motion->ignoreOutOfCharge; }
// Any charge above zero is enough, although a recovery takes 0.2. With 0.05 left the hero survives
// this hit with 0, and the next one is refused.
bool PlayerTrigger::CanRetryFromHit() {
    return Hero() && Hero()->motion && Hero()->motion->gravCharge && Hero()->motion->gravCharge->currentCharge > 0.0f;
}
// Does not cover a recovery in progress, which IsInputDisabled reports on its own.
bool PlayerTrigger::IsMovementDisabled() { return Hero() && (Hero()->isDead || Hero()->isLevelFinishCompleted); }
bool PlayerTrigger::IsInputDisabled() { return Hero() && Hero()->recoveringFromObstacle; }
float PlayerTrigger::FinishRunCompletionValue() { return Hero() ? Hero()->FinishCompletionValue() : 0.0f; }

// Share of the climb between the two heights: from 2 to 12, a hero at 7 gives 0.5. It also works
// downwards, since both differences turn negative: from 10 to 0, a hero at 4 gives 0.6. Equal
// heights return 0 instead of dividing by zero.
float PlayerTrigger::FinishCompletionValue() const {
    if (finishStartY == finishEndY) return 0.0f;
    return std::clamp((transform()->position().y - finishStartY) / (finishEndY - finishStartY), 0.0f, 1.0f);
}

// ---- set-up ----

void PlayerTrigger::Awake() {
    // Set ahead of the early return below, so the static calls reach the hero even when no camera
    // rig was found.
    instance = this;
    allPuppets.clear();
    for (Puppet* p : FindObjectsOfType<Puppet>()) allPuppets.emplace_back(p);

    startPos = transform()->position();
    GameObject* marker = GameObject::Create("StartPos");
    startPosTransform = Instantiate(marker, startPos, Quaternion::identity);

    // Needs startPos already set, because it copies the x from there.
    FindFinishLine();

    stateDrivenCam = FindObjectOfType<StateDrivenCamera>();
    if (!stateDrivenCam) return;  // the rest waits for Start (or does not happen without a rig)
    FinishSetUp();
}

// Places the goal 3 units short in z: a finish at z 100 gives 97. Without a finish object the
// world origin stands in, which gives -3, and finishLine stays null so that Start searches again.
// The x is taken from the start, so a finish set off to the side does not lengthen the run.
void PlayerTrigger::FindFinishLine() {
    if (GameObject* finish = GameObject::FindWithTag("Finish_Line")) {
        finishLine = finish->transform();
        _FinishScore = finish->GetComponent<FinishScore>();
        finishPos = finish->transform()->position() - Vector3(0, 0, 3);
    } else {
        finishPos = Vector3(0, 0, -3);
    }
    finishPos.x = startPos.x;
}

// Needs stateDrivenCam. Awake calls it if the rig is there, and Start only if it was missing until
// then, so one HitEnforceGroup is added.
void PlayerTrigger::FinishSetUp() {
    cameraAnimatorCtrl = stateDrivenCam->GetComponent<Animator>();
    initRot = transform()->rotation();
    initPos = transform()->position();
    hitGroup = gameObject()->AddComponent<HitEnforceGroup>();
    hitGroup->ownSpine = FindSpine();
    hitGroup->layers = LayerMask(9);
    hitGroup->unpin = 10000.0f;
    OnGetAllSkinnedMeshes();
}

// Tries the fixed bone path, then the muscle list. A null result is kept in ownSpine, and Start
// looks once more.
Transform* PlayerTrigger::FindSpine() const {
    if (!ownPupMaster) return nullptr;
    if (Transform* spine = ownPupMaster->transform()->Find("character_Hips_W/Spine1")) return spine;
    // A ragdoll generated from the skeleton names its spine muscle plainly.
    for (const PuppetMuscle& m : ownPupMaster->muscles)
        if (m.name == "Spine" && m.body) return m.body->transform();
    return nullptr;
}

void PlayerTrigger::Start() {
    // Our scenes wake object by object, in file order: what lies later in the file than the hero
    // (its ragdoll, the finish line, the camera rig) exists only now.
    if (!finishLine) FindFinishLine();
    // A larger count means puppets appeared after Awake. The list is rebuilt rather than extended,
    // so the earlier ones are not entered twice.
    if (allPuppets.size() < FindObjectsOfType<Puppet>().size()) {
        allPuppets.clear();
        for (Puppet* p : FindObjectsOfType<Puppet>()) allPuppets.emplace_back(p);
    }
    if (!stateDrivenCam) {
        stateDrivenCam = FindObjectOfType<StateDrivenCamera>();
        // Stopping here leaves hitGroup and cameraAnimatorCtrl null and the renderer list empty,
        // because FinishSetUp fills all three.
        if (!stateDrivenCam) {
            Debug::LogError("PlayerTrigger on \"" + gameObject()->name + "\": the level has no state-driven camera; the hero's set-up stops there");
            return;
        }
        FinishSetUp();
    }
    // Covers a rig that was present in Awake while the ragdoll was not.
    if (hitGroup && !hitGroup->ownSpine) hitGroup->ownSpine = FindSpine();
}

// Clears first, so a repeated call does not list a mesh twice. ApplyBlink works from this list;
// meshes added later do not blink until this runs again.
void PlayerTrigger::OnGetAllSkinnedMeshes() {
    listOfRenderers.clear();
    for (SkinnedMeshRenderer* r : GetComponentsInChildren<SkinnedMeshRenderer>(true)) listOfRenderers.emplace_back(r);
}

// ---- camera ----

void PlayerTrigger::OnManageCamera(CameraType _type) {
    if (Hero()) Hero()->ManageCamera(_type);
}

void PlayerTrigger::ManageCamera(CameraType _type) {
    // Repeats are dropped, so callers may ask on every step without restarting the camera state.
    if (_type == _activeCamType) return;
    _activeCamType = _type;
    auto target = [this](Transform* t) {
        if (!stateDrivenCam) return;
        stateDrivenCam->follow = t;
        stateDrivenCam->lookAt = t;
    };
    switch (_type) {
        case CameraType::Default:
        case CameraType::GravitySurface:
        case CameraType::Finish: target(CameraHint.get()); break;
        case CameraType::RollerCoaster:
        case CameraType::RunDown: target(CameraRollerCoaster.get()); break;
        // Returns before Play: the animator keeps its last state while the camera loses both
        // targets.
        case CameraType::Die: target(nullptr); return;
        // Modes not listed keep the current target and only change the animator state.
        default: break;
    }
    // Without a camera rig (a content fault the set-up reported) there is no state to play.
    if (cameraAnimatorCtrl) cameraAnimatorCtrl->Play(CameraStateName(_type));
}

// ---- energy and score ----

void PlayerTrigger::OnManageEnergy(float _value) {
    if (Hero()) Hero()->ManageEnergy(_value);
}

// A negative value spends energy. The result stays within 0 and 1, so 0.9 plus 0.3 gives 1. Needs
// motion and its gravCharge assigned.
void PlayerTrigger::ManageEnergy(float _value) {
    GravityCharge* charge = motion->gravCharge.operator->();
    charge->currentCharge = std::clamp(charge->currentCharge + _value, 0.0f, 1.0f);
}

void PlayerTrigger::OnAddScore(int _value) {
    if (Hero()) Hero()->AddScore(_value);
}

// Only shows the number above the hero; no total is changed here.
void PlayerTrigger::AddScore(int _value) { GameplayUI::OnShowWorldText_Quick("+" + std::to_string(_value), transform()); }

// ---- progress and the fall ----

void PlayerTrigger::FixedUpdate() { UpdateProgress(); }

void PlayerTrigger::UpdateProgress() {
    const Vector3 hero = transform()->position();
    if (CalculateFinishOnlyZ) {
        // Guards the division for a start level with the goal in z.
        if (startPos.z == finishPos.z) {
            _currentDistanceValue = 0.0f;
        } else {
            // Height and sideways moves do not count. From z 0 to 97, a hero at 48.5 gives 0.5;
            // running backwards stays at 0 and overshooting stays at 1.
            const float v = (hero.z - startPos.z) / (finishPos.z - startPos.z);
            _currentDistanceValue = std::clamp(v, 0.0f, 1.0f);
        }
        return;
    }
    // The goal's x follows the hero, so a sidestep adds nothing to the remaining distance. Height
    // does count in this mode, unlike the one above.
    finishPos.x = hero.x;
    _currentDistanceValue = 1.0f - Vector3::Distance(hero, finishPos) / Vector3::Distance(startPos, finishPos);
}

void PlayerTrigger::Update() {
    // The UI is looked up on each frame, so the bar works as soon as one exists; its absence is
    // logged once.
    if (GameplayUI* hud = GameplayUI::inst.get()) {
        hud->ProgressBarFill(_currentDistanceValue);
    } else if (!warnedNoHud_) {
        warnedNoHud_ = true;
        Debug::LogError("PlayerTrigger on \"" + gameObject()->name + "\": the level has no GameplayUI; the progress bar is not shown");
    }
    const Vector3 hero = transform()->position();
    // Stays true on each frame of a long fall; Die ignores the repeats.
    if (hero.y < -6.0f) Die(hero, true, HapticFeedbackType::Die);
}

// ---- death ----

void PlayerTrigger::Die(Vector3 _pos, bool _addForce, HapticFeedbackType _hapticFeedback) {
    // The first cause wins: later calls add no force, sound or haptic, whichever script makes
    // them.
    if (isDead) return;
    // Set before the calls below, so a Die raised from inside one of them returns at once.
    isDead = true;
    motion->OnDie();
    GameLogic::OnGameOver();
    // Clears the camera's follow and lookAt, so it stops tracking the body.
    ManageCamera(CameraType::Die);
    OnDisableSpeedParticle();
    puppet->SetState(PuppetBehaviourState::Unpinned);
    ownPupMaster->Kill(DeathKillSettings());
    // The blow is aimed from the offset, not from the point itself.
    if (_addForce) hitGroup->HitArtificial(_pos - transform()->position(), 10000.0f);
    anim->SetTrigger("KO");
    hitFX->Play();
    AudioBoxBehavior::OnPlayPunchHit();
    // The punch sound plays on each death, the voice only when the draw is 2.
    if (Random::Range(0, 3) == 2 && AudioBoxBehavior::inst) AudioBoxBehavior::inst->PlayDamageVoiceSFX();
    // None lets a caller end the run without a vibration.
    if (_hapticFeedback != HapticFeedbackType::None) GameLogic::OnHapticFeedback(_hapticFeedback);
    GameplayUI::inst->Invoke("ShowKO", 1.0f);
    // The camera target stays where the hero fell.
    if (CameraHint)
        if (auto* follow = CameraHint->GetComponent<PositionConstraint>()) follow->set_enabled(false);
}

void PlayerTrigger::OnDisableSpeedParticle() { ParticleSpeed->SetActive(false); }

// ---- hit recovery ----

void PlayerTrigger::OnHitCollisionRetry() {
    if (Hero()) Hero()->StartCoroutine(Hero()->HitCollisionRetry());
}

// Holds the hero in a recovery for 1.5 seconds: puppet Kinematic and spline speed -1 during the
// wait, then Active and movementSpeed again. Energy is taken before the wait, so the cost is
// already visible while the hero recovers.
Routine PlayerTrigger::HitCollisionRetry() {
    // Obstacle reads this through IsInputDisabled and absorbs further contacts until it is cleared
    // after the wait.
    recoveringFromObstacle = true;
    ownPupMaster->mode = PuppetMode::Kinematic;
    motion->OnManageSplineSpeed(-1.0f);
    anim->SetTrigger("CollideRetry");
    // Started on its own and not awaited, so the blinking neither delays the recovery nor ends
    // with it.
    StartCoroutine(HitCollisionBlink(0.5f));
    if (GameObject* coins = GameLogic::OnGetPrefab(PrefabType::DropCoins)) {
        Instantiate(coins, transform()->position(), Quaternion::identity);
    } else {
        Debug::LogError("PlayerTrigger on \"" + gameObject()->name + "\": the GameLogic hub has no drop-coins effect");
    }
    AudioBoxBehavior::OnPlayPunchHit();
    GravityCharge* charge = motion->gravCharge.operator->();
    charge->currentCharge = std::clamp(charge->currentCharge - 0.2f, 0.0f, 1.0f);
    co_await WaitForSeconds(1.5f);
    motion->OnManageSplineSpeed(movementSpeed);
    recoveringFromObstacle = false;
    ownPupMaster->mode = PuppetMode::Active;
}

// The null check skips meshes destroyed since the list was filled.
void PlayerTrigger::ApplyBlink() {
    for (const Ref<SkinnedMeshRenderer>& r : listOfRenderers)
        if (r) r->material()->SetFloat("_Transparency", blinkValue);
}

// Switches the meshes between 0.5 and 1.0. After the delay there is a first wait of 0.1 s, then
// nine passes of 0.1 s; from the tenth on the wait shrinks by 0.02 (0.08, 0.06, 0.04, 0.02), so
// the blink speeds up. With the 0.5 s delay this comes to about 1.7 s plus a frame per pass.
Routine PlayerTrigger::HitCollisionBlink(float _delay) {
    co_await WaitForSeconds(_delay);
    // These fields keep their values from the previous blink, so each run has to reset them.
    blinkValue = 0.5f;
    blinkTimes = 0;
    waitTimeForBlink = 0.1f;
    ApplyBlink();
    co_await WaitForSeconds(waitTimeForBlink);
    while (true) {
        blinkTimes += 1;
        if (blinkTimes >= 10) waitTimeForBlink -= 0.02f;
        blinkValue = blinkValue > 0.5f ? 0.5f : 1.0f;
        co_await NextFrame{};
        // Leaves before ApplyBlink. Odd passes give 1.0 and even ones 0.5, so the last value
        // written is the 1.0 of pass 15, and the 0.5 computed in pass 16 does not reach the
        // meshes.
        if (blinkTimes >= 16) {
            co_await WaitForEndOfFrame{};
            co_return;
        }
        ApplyBlink();
        co_await WaitForSeconds(waitTimeForBlink);
    }
}

// ---- revive, boost and the small commands ----

void PlayerTrigger::Revive() {
    // A plain state change, not the puppet's own resurrection; isDead stays set.
    ownPupMaster->set_state(PuppetState::Alive);
    puppet->SetState(PuppetBehaviourState::Puppet);
    // The puppet is Disabled while the animator goes back to "Base"; ReenablePlayerPM then makes
    // it Kinematic and restores moveSpeed.
    ownPupMaster->mode = PuppetMode::Disabled;
    // Drops a jump still waiting in the animator, which could otherwise fire after the revival.
    anim->ResetTrigger("Jump");
    anim->Play("Base");
    Invoke("ReenablePlayerPM", 0.0f);
    motion->set_enabled(true);
    if (FloatingJoystick* stick = motion->stick.get()) stick->Release();
}

void PlayerTrigger::ReenablePlayerPM() {
    motion->moveSpeed = movementSpeed;
    ownPupMaster->mode = PuppetMode::Kinematic;
}

void PlayerTrigger::BoostPlayer() {
    shield->EnableShield();
    motion->moveSpeed = 6.0f;
    // A new boost restarts the countdown: boosted at 0 s and again at 3 s, the shield ends at 7 s,
    // not at 4 s.
    if (IsInvoking("DelayedDisableShield")) CancelInvoke();
    Invoke("DelayedDisableShield", 4.0f);
    PuppetOf(puppet, ownPupMaster)->mode = PuppetMode::Kinematic;
    isBoosted = false;
}

// Ends the boost: moveSpeed goes from 6 back to movementSpeed, while the puppet stays Kinematic.
void PlayerTrigger::DelayedDisableShield() {
    shield->DisableShield();
    motion->moveSpeed = movementSpeed;
    PuppetOf(puppet, ownPupMaster)->mode = PuppetMode::Kinematic;
}

void PlayerTrigger::Unpin() { puppet->SetState(PuppetBehaviourState::Unpinned); }

void PlayerTrigger::OnLoseBalance() { gameObject()->set_layer(14); }

// Writes the camera targets directly and leaves _activeCamType as it was, so ManageCamera called
// with that same mode will not take them back. Without a projectile both targets become null.
void PlayerTrigger::SetCamTarget() {
    Transform* ball = Projectile::inst ? Projectile::inst->transform() : nullptr;
    stateDrivenCam->follow = ball;
    stateDrivenCam->lookAt = ball;
}

void PlayerTrigger::ResetAnimatorLayerWeight() { anim->SetLayerWeight(1, 0.0f); }

// Acts on the registered hero, so Awake must have run. Physics moves the body again and it
// collides; DisableRgbdAndColl reverses both.
void PlayerTrigger::EnableRgbdAndColl() {
    instance->rgbd->set_isKinematic(false);
    instance->coll->set_enabled(true);
}

void PlayerTrigger::DisableRgbdAndColl() {
    instance->rgbd->set_isKinematic(true);
    instance->coll->set_enabled(false);
}

// Contacts are answered by the scripts on the other side, such as Obstacle, which calls Die or
// starts the recovery.
void PlayerTrigger::OnTriggerEnter(Collider*) {}

void PlayerTrigger::OnCollisionEnter(const Collision&) {}

// The statics hook drops the instance, after which the static readers return their idle values
// until another hero wakes.
void PlayerTrigger::Register() {
    RegisterType<PlayerTrigger, Behaviour>("PlayerTrigger", [](TypeBuilder<PlayerTrigger>& t) {
        t.field("movementSpeed", &PlayerTrigger::movementSpeed)
            .field("anim", &PlayerTrigger::anim)
            .field("puppet", &PlayerTrigger::puppet)
            .field("ownPupMaster", &PlayerTrigger::ownPupMaster)
            .field("motion", &PlayerTrigger::motion)
            .field("hitFX", &PlayerTrigger::hitFX)
            .field("shield", &PlayerTrigger::shield)
            .hidden("cameraAnimatorCtrl", &PlayerTrigger::cameraAnimatorCtrl)
            .hidden("stateDrivenCam", &PlayerTrigger::stateDrivenCam)
            .hidden("finishLine", &PlayerTrigger::finishLine)
            .hidden("allPuppets", &PlayerTrigger::allPuppets)
            .hidden("isFinished", &PlayerTrigger::isFinished)
            .hidden("finishedWithNoBoost", &PlayerTrigger::finishedWithNoBoost)
            .hidden("hitGroup", &PlayerTrigger::hitGroup)
            .hidden("isBusy", &PlayerTrigger::isBusy)
            .field("rgbd", &PlayerTrigger::rgbd)
            .field("coll", &PlayerTrigger::coll)
            .hidden("isDead", &PlayerTrigger::isDead)
            .hidden("isLevelFinishCompleted", &PlayerTrigger::isLevelFinishCompleted)
            .hidden("_FinishScore", &PlayerTrigger::_FinishScore)
            .field("CameraHint", &PlayerTrigger::CameraHint)
            .field("CameraRollerCoaster", &PlayerTrigger::CameraRollerCoaster)
            .field("ParticleSpeed", &PlayerTrigger::ParticleSpeed)
            .field("CalculateFinishOnlyZ", &PlayerTrigger::CalculateFinishOnlyZ)
            .hidden("finishStartY", &PlayerTrigger::finishStartY)
            .hidden("finishEndY", &PlayerTrigger::finishEndY)
            .hidden("recoveringFromObstacle", &PlayerTrigger::recoveringFromObstacle)
            .hidden("_activeCamType", &PlayerTrigger::_activeCamType)
            .hidden("startPos", &PlayerTrigger::startPos)
            .hidden("finishPos", &PlayerTrigger::finishPos)
            .hidden("startPosTransform", &PlayerTrigger::startPosTransform)
            .hidden("_currentDistanceValue", &PlayerTrigger::_currentDistanceValue)
            .hidden("listOfRenderers", &PlayerTrigger::listOfRenderers)
            .field("configurableJoints", &PlayerTrigger::configurableJoints)
            .field("hitEnforceGroups", &PlayerTrigger::hitEnforceGroups)
            .field("connectedPuppets", &PlayerTrigger::connectedPuppets)
            .hidden("isBoosted", &PlayerTrigger::isBoosted)
            .field("hardCamTarget", &PlayerTrigger::hardCamTarget)
            .field("scoreMultiplier_index", &PlayerTrigger::scoreMultiplier_index)
            .field("scoreMultiplier", &PlayerTrigger::scoreMultiplier)
            .hidden("_lastDistanceValue", &PlayerTrigger::_lastDistanceValue)
            .hidden("initRot", &PlayerTrigger::initRot)
            .hidden("initPos", &PlayerTrigger::initPos)
            .field("hitMovementSpeed", &PlayerTrigger::hitMovementSpeed)
            .field("hitMovementTime", &PlayerTrigger::hitMovementTime)
            .hidden("blinkValue", &PlayerTrigger::blinkValue)
            .hidden("blinkTimes", &PlayerTrigger::blinkTimes)
            .hidden("waitTimeForBlink", &PlayerTrigger::waitTimeForBlink)
            .op("Revive", &PlayerTrigger::Revive)
            .op("ReenablePlayerPM", &PlayerTrigger::ReenablePlayerPM)
            .op("BoostPlayer", &PlayerTrigger::BoostPlayer)
            .op("DelayedDisableShield", &PlayerTrigger::DelayedDisableShield)
            .op("Unpin", &PlayerTrigger::Unpin)
            .op("OnLoseBalance", &PlayerTrigger::OnLoseBalance)
            .op("SetCamTarget", &PlayerTrigger::SetCamTarget)
            .op("ResetAnimatorLayerWeight", &PlayerTrigger::ResetAnimatorLayerWeight)
            .op("EnableRgbdAndColl", &PlayerTrigger::EnableRgbdAndColl)
            .op("DisableRgbdAndColl", &PlayerTrigger::DisableRgbdAndColl)
            .op("OnDisableSpeedParticle", &PlayerTrigger::OnDisableSpeedParticle)
            .op("OnGetAllSkinnedMeshes", &PlayerTrigger::OnGetAllSkinnedMeshes)
            .statics([] { instance.reset(); });
    });
}

}  // namespace zorvan
