// The hero's leap over jumpable obstacles: which triggers jump, what a jump costs and shows, and
// what an empty charge still does.
#include <gtest/gtest.h>

#include "Scripts/Features/JumpOver.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Vibration.h"
#include "engine/spline/Spline.h"
#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::runner;
using zorvan::test::TestWorld;

namespace {

// Stages a leap from two halves: MakeHurdle builds an obstacle with a trigger zone, a bar and a
// side wall, and MakeJumper gives the rig's hero a JumpOver with a single path. The tests pass the
// hurdle's colliders straight to the handlers, so no physics contact is needed. They then look at
// the obstacle, the ride, the charge, the bonus text and the haptics. The obstacle's parts go off
// within the call while the ride begins only at the end of the frame, so it matters whether a
// check stands before or after Frames.
struct Hurdle {
    JumpOverHelper* helper;
    Collider* trigger;
    GameObject* bar;   // switched off once jumped
    GameObject* wall;  // a side wall
};

Hurdle MakeHurdle(TestWorld& w, float z) {
    Hurdle h{};
    GameObject* root = w.Create("Hurdle");
    root->transform()->set_position({0, 0, z});
    // The turn of 10 degrees gives the test of the path's rotation something to see. A path left
    // unturned would then fail it.
    root->transform()->set_rotation(Quaternion::Euler(0, 10, 0));
    h.helper = root->AddComponent<JumpOverHelper>();
    h.helper->_scoreToAdd = 25;
    // The zone hangs below the object that holds the helper, and the jump finds the helper by
    // looking on the trigger and above it. A zone outside this hierarchy leads to the logged
    // refusal tested at the end.
    GameObject* zone = w.Create("JumpZone", root->transform());
    zone->set_tag("JumpOver");
    auto* box = zone->AddComponent<BoxCollider>();
    box->set_isTrigger(true);
    h.trigger = box;
    h.bar = w.Create("Bar", root->transform());
    h.bar->set_tag("DisableJumpOver");
    h.bar->AddComponent<BoxCollider>();
    h.wall = w.Create("SideWall", root->transform());
    // Bar and wall go into separate lists because they are treated differently: a jump switches
    // off both, while running into the bar leaves the wall standing.
    h.helper->listOfJumpOvers.emplace_back(h.bar);
    h.helper->listOfSideWalls.emplace_back(h.wall);
    return h;
}

struct Jumper {
    JumpOver* jump;
    Spline* path;
};

Jumper MakeJumper(TestWorld& w, Rig& r) {
    r.hero->anim->controller = "Animators/Runner.json";
    Jumper j{};
    GameObject* pathGo = w.Create("JumpPath");
    j.path = pathGo->AddComponent<Spline>();
    j.path->points = {SplinePoint{}, SplinePoint{}, SplinePoint{}};
    // The points are local to the path object, which is moved to the hero when a jump starts. They
    // make an arc that peaks 1.5 up at z = 2 and comes down at z = 4.
    j.path->points[1].position = {0, 1.5f, 2};
    j.path->points[2].position = {0, 0, 4};
    j.jump = r.hero->gameObject()->AddComponent<JumpOver>();
    j.jump->anim = r.hero->anim;
    j.jump->motion = r.motion;
    // With a single entry the choice of variant is certain, so tests can name the path and the
    // value they expect. The 2.0 is what later shows up as the animator's JumpType.
    j.jump->listOfJumpAnimations.push_back({j.path, "hop", 2.0f, 0.6f});
    w.Seconds(0.3);  // into the run first: a trigger waits while the animator blends
    return j;
}

// This is a running total, so tests take it before the action and compare the difference. Requests
// made during setup then do not matter.
size_t Haptics() { return Runtime::current().module<HapticsDevice>()->requests().size(); }

TEST(JumpOver, ATriggerLevelWithOrBehindTheHeroOnlyDisarms) {
    // Zero stands for a trigger exactly level with the hero and -1 for one behind. Level counts as
    // not ahead, so neither may start a jump.
    for (float z : {0.0f, -1.0f}) {
        SCOPED_TRACE(z);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        r.charge->currentCharge = 1.0f;
        Jumper j = MakeJumper(w, r);
        Hurdle h = MakeHurdle(w, z);
        const size_t haptics = Haptics();
        j.jump->OnTriggerEnter(h.trigger);
        w.Frames(3);
        // Disarming means that the trigger's collider is disabled, so it cannot fire again. Bar,
        // wall, charge and haptics stay as they were.
        EXPECT_FALSE(h.trigger->enabled());
        EXPECT_FLOAT_EQ(r.charge->currentCharge, 1.0f);
        EXPECT_TRUE(h.bar->activeSelf());
        EXPECT_TRUE(h.wall->activeSelf());
        EXPECT_FALSE(r.motion->isOnSpline);
        EXPECT_EQ(Haptics(), haptics);
        // A quick text is shown by way of its parent object, so it is the parent's state that
        // tells whether a bonus appeared.
        EXPECT_FALSE(r.hud->listOfQuickTexts[0]->gameObject()->transform()->parent()->gameObject()->activeSelf());
    }
}

TEST(JumpOver, AJumpRidesThePathPaysAndShowsItsBonus) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    // This is less than the 0.4 that a jump costs, and the jump is still accepted. Only an empty
    // charge refuses the ride, and the price is held at zero.
    r.charge->currentCharge = 0.3f;
    Jumper j = MakeJumper(w, r);
    Hurdle h = MakeHurdle(w, 3.0f);
    const size_t haptics = Haptics();
    j.jump->OnTriggerEnter(h.trigger);
    EXPECT_FALSE(h.bar->activeSelf());
    EXPECT_FALSE(h.wall->activeSelf());
    // The path is laid from the hero, turned as the obstacle.
    EXPECT_LT(Vector3::Distance(j.path->transform()->position(), r.hero->transform()->position()), 1e-5f);
    EXPECT_LT(Quaternion::Angle(j.path->transform()->rotation(), h.helper->transform()->rotation()), 1e-3f);
    EXPECT_FALSE(r.motion->isOnSpline) << "the ride starts at the end of the frame";
    w.Frames(1);
    EXPECT_TRUE(r.motion->isOnSpline);
    EXPECT_TRUE(r.motion->isJumping());
    EXPECT_EQ(r.follower->spline.get(), j.path) << "the only variant is the one taken";
    EXPECT_FLOAT_EQ(r.charge->currentCharge, 0.0f) << "0.3 less 0.4, held at 0";
    EXPECT_EQ(r.hud->listOfQuickTexts[0]->text, "+25");
    EXPECT_FLOAT_EQ(r.hero->anim->GetFloat("JumpType"), 2.0f);
    EXPECT_EQ(Haptics(), haptics + 1);
    // The animator needs a few frames to get into the jump state, so the state is not checked
    // right after the call.
    w.Frames(5);
    EXPECT_TRUE(r.hero->anim->GetCurrentAnimatorStateInfo(0).IsName("JumpOver"));
    // While the hero rides its jump the empty charge does not kill it.
    w.Seconds(0.4);
    EXPECT_FALSE(PlayerTrigger::IsDead());
}

TEST(JumpOver, AnEmptyChargeRefusesTheRideButTheRestHappens) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.charge->currentCharge = 0.0f;
    Jumper j = MakeJumper(w, r);
    Hurdle h = MakeHurdle(w, 3.0f);
    const size_t haptics = Haptics();
    j.jump->OnJumpOverObstacle(h.trigger);
    w.Frames(5);
    // Compared with the paid jump only the ride is missing. The obstacle is still cleared, the
    // bonus shown, the vibration sent and the animation played, so the hero runs through on the
    // ground.
    EXPECT_FALSE(r.motion->isOnSpline);
    EXPECT_FALSE(h.bar->activeSelf());
    EXPECT_FALSE(h.wall->activeSelf());
    EXPECT_EQ(r.hud->listOfQuickTexts[0]->text, "+25");
    EXPECT_EQ(Haptics(), haptics + 1);
    EXPECT_TRUE(r.hero->anim->GetCurrentAnimatorStateInfo(0).IsName("JumpOver"));
}

TEST(JumpOver, RunningIntoTheBarSwitchesOffOnlyTheParts) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Jumper j = MakeJumper(w, r);
    Hurdle h = MakeHurdle(w, 3.0f);
    // The collision is filled in by hand, so collider, object and transform must all belong to the
    // bar, as they would in a real contact.
    Collision c;
    c.collider = h.bar->GetComponent<BoxCollider>();
    c.gameObject = h.bar;
    c.transform = h.bar->transform();
    j.jump->OnCollisionEnter(c);
    EXPECT_FALSE(h.bar->activeSelf());
    EXPECT_TRUE(h.wall->activeSelf());
    // The trigger stays armed and the wall stays up, which tells this apart from a jump.
    EXPECT_TRUE(h.trigger->enabled());
}

TEST(JumpOver, ATriggerWithoutItsHelperOrAHeroWithoutPathsSaysSo) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.charge->currentCharge = 1.0f;
    Jumper j = MakeJumper(w, r);
    // The zone has no parent and no helper of its own, so the search for a helper comes up empty.
    GameObject* loose = w.Create("LooseZone");
    loose->transform()->set_position({0, 0, 2});
    auto* box = loose->AddComponent<BoxCollider>();
    box->set_isTrigger(true);
    j.jump->OnJumpOverObstacle(box);
    w.Frames(1);
    EXPECT_TRUE(w.log.Contains("JumpOver on \"Hero\": the jump trigger \"LooseZone\" has no JumpOverHelper on it or above it; no jump"));

    // The second case goes on in the same world. The log still holds the first message, which is
    // why the two checks look for different full texts.
    j.jump->listOfJumpAnimations.clear();
    Hurdle h = MakeHurdle(w, 3.0f);
    j.jump->OnJumpOverObstacle(h.trigger);
    w.Frames(1);
    EXPECT_TRUE(w.log.Contains("JumpOver on \"Hero\": listOfJumpAnimations is empty; the obstacle is disarmed without a jump"));
    EXPECT_FALSE(h.bar->activeSelf());
    EXPECT_FALSE(r.motion->isOnSpline);
    // Neither refused jump was paid for: the charge is still full after both, although the second
    // one did clear the bar.
    EXPECT_FLOAT_EQ(r.charge->currentCharge, 1.0f);
}

}  // namespace
