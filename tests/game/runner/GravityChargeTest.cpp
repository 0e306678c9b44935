// The hero's energy: drained while riding a special platform, death when it runs dry there,
// the finish run-down, resets, and what the bar and boot trails show.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Vibration.h"
#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::runner;
using zorvan::test::TestWorld;

namespace {

// Checks the rules of the hero's charge by setting the flags that steer it, running frames and
// reading the result. Riding, jumping and recovering are states of the motion and the hero, so the
// tests write them directly and do not stage a real ride. Sixty frames make one second and cost a
// quarter of a full charge while riding, and the frame counts and expected values follow from
// that. Finish and level resets are set off through their handlers, and the last tests look at the
// bar, the boot trails and a rig without a HUD.
TEST(GravityCharge, RidingDrainsAQuarterASecondAndRunningDryKills) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.charge->currentCharge = 0.5f;
    r.motion->isOnSpline = true;
    w.Frames(60);
    EXPECT_NEAR(r.charge->currentCharge, 0.25f, 1e-3f);
    EXPECT_FALSE(r.hero->isDead);
    auto* haptics = Runtime::current().module<HapticsDevice>();
    haptics->Vibrate(1);  // a marker: what follows is the death's
    // The 0.25 that is left lasts 60 frames. One frame more covers a sliver that rounding may
    // leave behind.
    w.Frames(61);
    EXPECT_EQ(r.charge->currentCharge, 0.0f);
    EXPECT_TRUE(r.hero->isDead);
    // One request is the marker and the other is the death's, so the count also shows that dying
    // vibrates just once.
    ASSERT_EQ(haptics->requests().size(), 2u);
    EXPECT_EQ(haptics->requests().back().milliseconds, 30) << "the Obstacle kind vibrates";
    EXPECT_FALSE(r.motion->isOnSpline) << "the death takes the hero off the platform";
}

TEST(GravityCharge, JumpingRecoveringOrRunningOffThePlatformFreezesTheCharge) {
    struct Case {
        const char* what;
        bool onSpline, jumping, recovering;
    };
    // Each row has a single reason not to drain: the first lacks the ride, and the other two ride
    // but jump or recover. A rule that breaks therefore points to its own row.
    const std::vector<Case> cases = {
        {"off the platform", false, false, false},
        {"jumping on it", true, true, false},
        {"recovering from a hit on it", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        r.charge->currentCharge = 0.5f;
        r.motion->isOnSpline = c.onSpline;
        r.motion->_isJumping = c.jumping;
        r.hero->recoveringFromObstacle = c.recovering;
        // A second and a half of plain riding would take 0.375 and leave 0.125. The exact
        // comparison below also catches a drain of a few frames.
        w.Frames(90);
        EXPECT_EQ(r.charge->currentCharge, 0.5f);
    }
}

TEST(GravityCharge, IgnoringOutOfEnergyKeepsTheHeroAliveAtZero) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.charge->currentCharge = 0.1f;
    r.motion->isOnSpline = true;
    r.motion->ignoreOutOfCharge = true;
    // The 0.1 lasts 0.4 s, or 24 frames. The hero then rides on at zero for about 36 more frames,
    // long enough for a death to happen if the flag were not respected.
    w.Frames(60);
    EXPECT_EQ(r.charge->currentCharge, 0.0f);
    EXPECT_FALSE(r.hero->isDead);
}

TEST(GravityCharge, AddingClampsAndNeverKills) {
    // Each pair is the amount added and the charge expected from a start of 0.3. Adding 2 would
    // give 2.3 and is held at 1, taking 1 away would give -0.7 and is held at 0, and 0.2 lands
    // inside the range at 0.5.
    const std::vector<std::pair<float, float>> cases = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {0.2f, 0.5f}};
    for (auto [add, expected] : cases) {
        SCOPED_TRACE(add);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        r.motion->isOnSpline = false;
        r.charge->currentCharge = 0.3f;
        r.charge->OnAddCharge(add);
        EXPECT_NEAR(r.charge->currentCharge, expected, 1e-6f);
        // Frames run after the change because the charge is at zero in the second case. Off the
        // platform that must not kill the hero.
        w.Frames(2);
        EXPECT_FALSE(r.hero->isDead);
    }
}

TEST(GravityCharge, AfterTheFinishTheCapturedChargeRunsDownOverTheFinishRun) {
    // Each pair is the share of the climb done and the charge expected, which is 0.8 times the
    // share still to go. A quarter of the way up, at y = 1 of 4, leaves 0.6. At 1.5 the hero is
    // above the end, at y = 6, and the charge stays at 0 instead of going negative.
    const std::vector<std::pair<float, float>> cases = {{0.0f, 0.8f}, {0.25f, 0.6f}, {1.0f, 0.0f}, {1.5f, 0.0f}};
    for (auto [completion, expected] : cases) {
        SCOPED_TRACE(completion);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        r.charge->currentCharge = 0.8f;
        // This captures the charge at that moment as the value to run down from, so the 0.8 has to
        // be set before the call.
        r.charge->OnFinishReach();
        r.hero->isFinished = true;
        r.hero->finishStartY = 0.0f;
        r.hero->finishEndY = 4.0f;
        r.hero->transform()->set_position({0, 4.0f * completion, 0});
        r.motion->isOnSpline = true;  // the finish path is a spline too, yet nothing drains or kills
        w.Frames(3);
        EXPECT_NEAR(r.charge->currentCharge, expected, 1e-5f);
        EXPECT_FALSE(r.hero->isDead);
    }
}

TEST(GravityCharge, ALevelResetEmptiesTheChargeAndSetsTheLayerRules) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.charge->player_collisionLayerID = 9;
    r.charge->puppet_collisionLayerID = 15;
    r.charge->obstacle_collisionLayerID = 17;
    r.charge->help_collisionLayerID = 20;
    // The pair is set to the opposite of what the reset must leave, so the check below sees a real
    // change. The layer numbers are assigned before the reset because the rules are built from
    // them.
    Physics::IgnoreLayerCollision(15, 17, true);
    r.charge->currentCharge = 0.7f;
    r.charge->OnFinishReach();
    GameLogic::OnLevelLoaded(2);
    EXPECT_EQ(r.charge->currentCharge, 0.0f);
    EXPECT_FLOAT_EQ(r.charge->finishCharge, 0.7f) << "the captured finish charge stays until the next finish";
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(15, 17));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 20));
    r.charge->currentCharge = 0.4f;
    // The level start is a second way to empty the charge, so a new value is set first to give it
    // something to clear.
    r.charge->OnLevelStart();
    EXPECT_EQ(r.charge->currentCharge, 0.0f);
}

TEST(GravityCharge, TheBarAndTrailsShowTheChargeAndAreLeftAloneWhenItIsShown) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    GameObject* boot = w.Create("Boot", r.hero->transform());
    auto* trail = boot->AddComponent<TrailRenderer>();
    trail->startColor = Color(1, 0.5f, 0, 1);
    trail->endColor = Color(0, 0, 1, 1);
    r.charge->listOfPlayerBootsTrails = {trail};
    r.charge->currentCharge = 0.6f;
    w.Frames(1);
    EXPECT_FLOAT_EQ(r.gravityBar->fillAmount(), 0.6f);
    // The trail time is half the charge, so 0.6 gives 0.3. Both trail colours take the charge as
    // their alpha and keep their other channels.
    EXPECT_FLOAT_EQ(trail->time, 0.3f);
    EXPECT_FLOAT_EQ(trail->startColor.a, 0.6f);
    EXPECT_FLOAT_EQ(trail->startColor.g, 0.5f) << "the colour keeps its hue";
    EXPECT_FLOAT_EQ(trail->endColor.a, 0.6f);
    EXPECT_FLOAT_EQ(trail->endColor.b, 1.0f);
    // A value that the charge could not produce serves as a marker. The charge does not change
    // over the next two frames, so any write to the trail would replace the 9.
    trail->time = 9.0f;
    w.Frames(2);
    EXPECT_EQ(trail->time, 9.0f) << "the bar already showed the charge, so the trails were not written";
}

TEST(GravityCharge, WithoutAHudTheChargeStillWorksAndTheFaultIsLoggedOnce) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w, {.hud = false});
    r.charge->currentCharge = 0.5f;
    r.motion->isOnSpline = true;
    w.Frames(60);
    EXPECT_NEAR(r.charge->currentCharge, 0.25f, 1e-3f);
    size_t lines = 0;
    // Every one of the 60 frames meets the missing bar, yet just one line may mention it. The
    // check for 0.25 above is the same as with a HUD, so the drain does not depend on the display.
    for (const std::string& m : w.log.Messages()) lines += m.find("gravity bar") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

}  // namespace
