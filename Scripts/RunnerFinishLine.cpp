/*
 * Turns the hero's crossing into a ride up the finish path and, at its end, into a won level.
 * OnTriggerEnter fixes the multiplier from the charge, has FinishScore supply the path, puts the
 * hero on it and subscribes to the follower's endReached. OnFinishPathEnd then stops the hero and
 * passes the stored multiplier and step to RunnerLevel::Win. The subscription is undone at the
 * path's end or when this object is destroyed.
 */
#include "Scripts/RunnerFinishLine.h"

#include "Scripts/Features/FinishScore.h"
#include "Scripts/Features/GravityCharge.h"
#include "Scripts/PlayerTrigger.h"
#include "Scripts/PuppetLocomotion.h"
#include "Scripts/RunnerLevel.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineFollower.h"

using namespace engine;

namespace zorvan {

void RunnerFinishLine::OnTriggerEnter(Collider* other) {
    // crossed_ is set only after the checks below have passed, so a refused entry leaves the line
    // ready for another, while a second collider tagged Player cannot start the ride twice.
    if (crossed_ || !other->CompareTag("Player")) return;
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    if (!hero || hero->isDead || !hero->motion) return;
    FinishScore* fs = finishScore ? finishScore.get() : GetComponent<FinishScore>();
    if (!fs || !fs->finishSpline) {
        Debug::LogError("RunnerFinishLine on \"" + gameObject()->name + "\": no FinishScore with a finish spline");
        return;
    }
    crossed_ = true;
    PuppetLocomotion* motion = hero->motion.get();
    GravityCharge* charge = motion->gravCharge.get();
    // Read before OnFinishReach, so the score rests on the charge at the crossing whatever that
    // call does to it. No GravityCharge counts as 0.
    const float value = charge ? charge->currentCharge : 0.0f;
    if (charge) charge->OnFinishReach();
    multiplier_ = fs->OnGetMultiplier(value, multiplierIndex_);
    // A negative index stands for no step reached. The log below adds one, so index 0 reads as
    // step 1 and -1 as step 0.
    fs->OnManageFailBox(multiplierIndex_ < 0);
    Spline* path = fs->OnGetFinishSpline(value);
    fs->OnSetFinishValues(hero->finishStartY, hero->finishEndY);
    // The charge now runs down over the climb instead of draining, and cannot kill.
    hero->isFinished = true;
    hero->ManageCamera(CameraType::Finish);
    motion->PrepareSwitchToSpline_Finish(path);
    // The win hangs on this subscription, since the follower's endReached is what leads to
    // OnFinishPathEnd.
    if (SplineFollower* f = motion->splineFollower.get()) {
        follower_ = f;
        f->endReached.Subscribe(this, &RunnerFinishLine::OnFinishPathEnd);
    }
    Debug::Log("Finish line crossed with charge " + std::to_string(value) + ": step " + std::to_string(multiplierIndex_ + 1));
}

void RunnerFinishLine::OnFinishPathEnd() {
    // follower_ is held as a plain Behaviour, hence the cast; an empty reference casts to null and
    // is skipped.
    if (auto* f = dynamic_cast<SplineFollower*>(follower_.get())) f->endReached.Unsubscribe(this, &RunnerFinishLine::OnFinishPathEnd);
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    if (hero) {
        // The hero stays on top of the column: no more running, no falling.
        hero->isLevelFinishCompleted = true;
        hero->DisableRgbdAndColl();
        // Upright on the top, facing the way the finish line faces; at once, so the run's root
        // motion carries it no further.
        const Quaternion upright = Quaternion::LookRotation(transform()->forward());
        hero->transform()->set_rotation(upright);
        // The body is turned along with the transform, so that the two agree on the pose.
        if (hero->rgbd) hero->rgbd->MoveRotation(upright);
        if (hero->anim) {
            hero->anim->SetFloat("InputMagnitude", 0.0f);
            hero->anim->Play("Victory");
        }
    }
    // Both values date from the crossing, so the charge running down during the climb does not
    // change the result.
    if (RunnerLevel::inst) RunnerLevel::inst->Win(multiplier_, multiplierIndex_);
}

// The follower belongs to the hero's motion and can outlive this object; it must not keep a
// handler on a destroyed finish line.
void RunnerFinishLine::OnDestroy() {
    if (auto* f = dynamic_cast<SplineFollower*>(follower_.get())) f->endReached.Unsubscribe(this, &RunnerFinishLine::OnFinishPathEnd);
}

void RunnerFinishLine::Register() {
    RegisterType<RunnerFinishLine, Behaviour>("RunnerFinishLine", [](TypeBuilder<RunnerFinishLine>& t) {
        t.field("finishScore", &RunnerFinishLine::finishScore);
    });
}

}  // namespace zorvan
