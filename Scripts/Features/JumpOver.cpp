/*
 * Detects jumpable obstacles by collider tag and carries the hero over them. A trigger hit disarms
 * the obstacle and, if it lies ahead, starts a coroutine that places a randomly chosen path at the
 * hero, waits for the end of the frame, then hands the path to the locomotion and starts the
 * matching animation. The helper found on the obstacle or above it supplies the direction, the
 * bonus and the parts to switch off.
 */
#include "Scripts/Features/JumpOver.h"

#include "Scripts/GameLogic.h"
#include "Scripts/PlayerTrigger.h"
#include "Scripts/PuppetLocomotion.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/reflection/StructFields.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/spline/Spline.h"

using namespace engine;

namespace zorvan {

float JumpOver::JumpEnergyCost = 0.4f;

// ---- JumpOverHelper ----

void JumpOverHelper::OnDisableJumpOver() {
    // Empty entries are skipped, so parts already destroyed do no harm.
    for (const Ref<GameObject>& part : listOfJumpOvers)
        if (part) part->SetActive(false);
}

void JumpOverHelper::OnDisableSideWalls() {
    for (const Ref<GameObject>& wall : listOfSideWalls)
        if (wall) wall->SetActive(false);
}

void JumpOverHelper::OnDisableAll() {
    OnDisableJumpOver();
    OnDisableSideWalls();
}

void JumpOverHelper::Register() {
    RegisterType<JumpOverHelper, Behaviour>("JumpOverHelper", [](TypeBuilder<JumpOverHelper>& t) {
        t.field("listOfJumpOvers", &JumpOverHelper::listOfJumpOvers)
            .field("listOfSideWalls", &JumpOverHelper::listOfSideWalls)
            .field("_scoreToAdd", &JumpOverHelper::_scoreToAdd)
            .op("OnDisableJumpOver", &JumpOverHelper::OnDisableJumpOver)
            .op("OnDisableSideWalls", &JumpOverHelper::OnDisableSideWalls)
            .op("OnDisableAll", &JumpOverHelper::OnDisableAll);
    });
}

// ---- JumpOver ----

void JumpOver::OnTriggerEnter(Collider* other) {
    if (other->CompareTag("JumpOver")) OnJumpOverObstacle(other);
}

void JumpOver::OnCollisionEnter(const Collision& collision) {
    if (!collision.collider || !collision.collider->CompareTag("DisableJumpOver")) return;
    // Bumping into this collider cancels the jump parts but leaves the side walls standing.
    if (JumpOverHelper* helper = collision.collider->GetComponentInParent<JumpOverHelper>(true)) helper->OnDisableJumpOver();
}

void JumpOver::OnJumpOverObstacle(Collider* _obstacle) {
    _obstacle->set_enabled(false);  // it fires once
    // An obstacle level with the hero or behind it is only disarmed.
    if (_obstacle->transform()->position().z > transform()->position().z) StartCoroutine(OnJumpCourantine(_obstacle));
}

// The collider is taken as a Ref by value, so the coroutine holds its own copy across the wait
// instead of a raw pointer.
Routine JumpOver::OnJumpCourantine(Ref<Collider> _obstacle) {
    Ref<JumpOverHelper> helper = _obstacle ? _obstacle->GetComponentInParent<JumpOverHelper>(true) : nullptr;
    if (!helper) {
        Debug::LogError("JumpOver on \"" + gameObject()->name + "\": the jump trigger \"" + (_obstacle ? _obstacle->gameObject()->name : std::string("?")) +
                        "\" has no JumpOverHelper on it or above it; no jump");
        co_return;
    }
    // Done before the animation check and the wait, so the obstacle's parts are out of the way
    // even when no jump follows.
    helper->OnDisableJumpOver();
    helper->OnDisableSideWalls();
    if (listOfJumpAnimations.empty()) {
        Debug::LogError("JumpOver on \"" + gameObject()->name + "\": listOfJumpAnimations is empty; the obstacle is disarmed without a jump");
        co_return;
    }
    // A copy, so the chosen entry stays valid after the wait even if the list changes meanwhile.
    const JumpAnimData data = listOfJumpAnimations[static_cast<size_t>(Random::Range(0, static_cast<int>(listOfJumpAnimations.size())))];
    if (Spline* path = data.spline.get()) {
        // The path starts where the hero is now but takes the obstacle's rotation, so the leap
        // crosses the obstacle squarely whichever way the hero was facing.
        path->transform()->set_position(transform()->position());
        path->transform()->set_rotation(helper->transform()->rotation());
    }
    co_await WaitForEndOfFrame{};
    motion->PrepareSwitchToSpline_Time(data.spline.get(), false, false, data.time);
    // Paid after the switch tested the charge: any charge above 0 allows the jump.
    PlayerTrigger::OnManageEnergy(-JumpEnergyCost);
    // The helper is tested again because the obstacle may have been destroyed during the wait; the
    // jump then goes on with no bonus.
    PlayerTrigger::OnAddScore(helper ? helper->ScoreToAdd() : 0);
    // Set before the trigger, so the animator already has the right jump type when it reacts.
    anim->SetFloat("JumpType", data.value);
    anim->SetTrigger("JumpOver");
    GameLogic::OnHapticFeedback(HapticFeedbackType::Jump);
}

void JumpOver::Register() {
    RegisterType<JumpOver, Behaviour>("JumpOver", [](TypeBuilder<JumpOver>& t) {
        // The energy cost is static and outlives any one component, so the statics callback puts
        // its starting value back.
        t.field("anim", &JumpOver::anim)
            .field("motion", &JumpOver::motion)
            .field("listOfJumpAnimations", &JumpOver::listOfJumpAnimations)
            .statics([] { JumpEnergyCost = 0.4f; });
    });
}

}  // namespace zorvan
