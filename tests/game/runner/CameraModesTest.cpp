// The hero's camera modes on the state-driven rig, the switch zones along the track and the
// rig's set-up at level start.
#include <gtest/gtest.h>

#include "Scripts/CamSwitchTrigger.h"
#include "Scripts/CameraReferencesSetup.h"
#include "engine/animation/Animator.h"
#include "engine/constraints/PositionConstraint.h"
#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::runner;
using zorvan::test::TestWorld;

namespace {

// Asks for camera modes in three ways, by ManageCamera on the hero, by the static
// PlayerTrigger::OnManageCamera and by a zone's OnTriggerEnter, then checks the rig. A mode shows
// up in two places: the follow and look-at targets, and the name of the animator state on layer 0,
// which this helper reads. The tests run a frame between a request and the check of the state
// name. The last test covers the set-up component, which changes the targets without a mode
// request.
std::string CameraState(const Rig& r) { return r.cameraRig->animator()->GetCurrentAnimatorStateInfo(0).name; }

TEST(CameraModes, EachModeTargetsItsCameraPointAndPlaysItsState) {
    struct Case {
        CameraType mode;
        const char* state;
        bool roller;  // the roller-coaster point, else the hint
    };
    const std::vector<Case> cases = {
        {CameraType::Default, "Default", false},       {CameraType::GravitySurface, "GravitySurface", false},
        {CameraType::Finish, "Finish", false},         {CameraType::RollerCoaster, "RollerCoaster", true},
        {CameraType::RunDown, "RunDown", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // A new world for each case keeps the mode and targets of one case from hiding a failure
        // in the next.
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        GameObject* coaster = w.Create("Coaster");
        r.hero->CameraRollerCoaster = coaster->transform();
        // A request for the mode already active is ignored, so the active mode is cleared first;
        // otherwise a case equal to the hero's starting mode could be dropped.
        r.hero->_activeCamType = CameraType::None;
        PlayerTrigger::OnManageCamera(c.mode);
        w.Frames(1);
        Transform* expected = c.roller ? coaster->transform() : r.hero->CameraHint.get();
        EXPECT_EQ(r.cameraRig->follow.get(), expected);
        EXPECT_EQ(r.cameraRig->lookAt.get(), expected);
        EXPECT_EQ(CameraState(r), c.state);
    }
}

TEST(CameraModes, TheSameModeTwiceDoesNothingAndDieStopsFollowing) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.hero->ManageCamera(CameraType::RunDown);
    GameObject* elsewhere = w.Create("Elsewhere");
    // Plants a foreign target as a probe: if the second RunDown request were carried out, it would
    // replace this target with the mode's own.
    r.cameraRig->follow = elsewhere->transform();
    r.hero->ManageCamera(CameraType::RunDown);
    EXPECT_EQ(r.cameraRig->follow.get(), elsewhere->transform()) << "the second request was ignored";

    w.Frames(1);
    // Die clears both targets but leaves the animator in RunDown, so targets and state can
    // disagree after a death.
    r.hero->ManageCamera(CameraType::Die);
    w.Frames(1);
    EXPECT_EQ(r.cameraRig->follow.get(), nullptr);
    EXPECT_EQ(r.cameraRig->lookAt.get(), nullptr);
    EXPECT_EQ(CameraState(r), "RunDown") << "no state is played for a death";

    // A death is not final for the camera: the next ordinary mode sets the targets again and plays
    // its own state.
    r.hero->ManageCamera(CameraType::Default);
    w.Frames(1);
    EXPECT_EQ(r.cameraRig->follow.get(), r.hero->CameraHint.get());
    EXPECT_EQ(CameraState(r), "Default");

    // None is the reverse of Die: it changes the animator state and keeps the targets set by
    // Default.
    r.hero->ManageCamera(CameraType::None);
    w.Frames(1);
    EXPECT_EQ(CameraState(r), "None");
    EXPECT_EQ(r.cameraRig->follow.get(), r.hero->CameraHint.get()) << "None leaves the targets";
}

TEST(CameraModes, ADeathLeavesTheCameraPointWhereTheHeroFell) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    auto* follow = r.hero->CameraHint->gameObject()->AddComponent<PositionConstraint>();
    // The constraint ties the camera point to the hero, so the point would go on moving with the
    // body unless Die switched the constraint off.
    follow->AddSource(r.hero->transform());
    w.Frames(1);
    r.hero->Die(r.hero->transform()->position(), false, HapticFeedbackType::None);
    EXPECT_FALSE(follow->enabled());
    // No frame runs after Die, so the target must already be cleared when the call returns.
    EXPECT_EQ(r.cameraRig->follow.get(), nullptr);
}

// Builds a zone with a trigger collider. The test calls OnTriggerEnter itself, so the zone's
// position and size play no part.
CamSwitchTrigger* Zone(TestWorld& w, CameraType type) {
    GameObject* go = w.Create("Zone");
    auto* box = go->AddComponent<BoxCollider>();
    box->set_isTrigger(true);
    auto* zone = go->AddComponent<CamSwitchTrigger>();
    zone->_type = type;
    return zone;
}

TEST(CamSwitchTrigger, OnlyTheHeroSwitchesTheCamera) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    // Starts from a known mode, so that the stranger's entry can be shown to leave it unchanged.
    r.hero->ManageCamera(CameraType::Default);
    CamSwitchTrigger* roller = Zone(w, CameraType::RollerCoaster);
    CamSwitchTrigger* back = Zone(w, CameraType::Default);
    EXPECT_TRUE(roller->CanResetSplineCameraOnEnd());
    GameObject* stranger = w.Create("Stranger");
    auto* strangerBody = stranger->AddComponent<SphereCollider>();
    w.Frames(1);
    roller->OnTriggerEnter(strangerBody);
    // Reads the mode field directly, which needs no frame, unlike the animator state checked
    // below.
    EXPECT_EQ(r.hero->_activeCamType, CameraType::Default);
    // The hero is recognised by its own collider, hero->coll, so the same call that did nothing
    // for the stranger now switches the mode.
    roller->OnTriggerEnter(r.hero->coll.get());
    w.Frames(1);
    EXPECT_EQ(CameraState(r), "RollerCoaster");
    back->OnTriggerEnter(r.hero->coll.get());
    w.Frames(1);
    EXPECT_EQ(CameraState(r), "Default");
    EXPECT_EQ(r.cameraRig->follow.get(), r.hero->CameraHint.get());
}

TEST(CameraReferencesSetup, PointsTheRigAtTheHeroAtOnceOrFollowsItTwoSecondsLater) {
    for (bool delayed : {false, true}) {
        SCOPED_TRACE(delayed ? "delayed" : "at once");
        TestWorld w(kAssets);
        Rig r = MakeRig(w, {.cameraRig = true});
        GameObject* sceneTarget = w.Create("SceneTarget");
        // Both targets start on a separate object, so that each later check can tell a changed
        // target from one left alone.
        r.cameraRig->follow = sceneTarget->transform();
        r.cameraRig->lookAt = sceneTarget->transform();
        auto* setup = r.cameraRig->gameObject()->AddComponent<CameraReferencesSetup>();
        // Set before the first frame, which is when the undelayed variant is expected to have done
        // its work.
        setup->delayedFocusOnPlayer = delayed;
        w.Frames(1);
        if (!delayed) {
            EXPECT_EQ(r.cameraRig->follow.get(), r.motion->transform());
            EXPECT_EQ(r.cameraRig->lookAt.get(), r.motion->transform());
            continue;
        }
        // With the frame already run, this stops a little short of 2 s; the further 0.2 s then
        // passes the mark, at about 2.1 s.
        w.Seconds(1.9);
        EXPECT_EQ(r.cameraRig->follow.get(), sceneTarget->transform()) << "the scene's targets for the first 2 s";
        w.Seconds(0.2);
        // The delayed variant moves only the follow target, and to the hero's transform, while the
        // undelayed one sets both targets to the transform of r.motion.
        EXPECT_EQ(r.cameraRig->follow.get(), r.hero->transform());
        EXPECT_EQ(r.cameraRig->lookAt.get(), sceneTarget->transform()) << "the look-at target stays";
    }
}

}  // namespace
