// The hero's rides on spline paths: when an entry is refused, how each entry sets the follower
// up, speed changes on a ride, and leaving the path at death.
#include <gtest/gtest.h>

#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::runner;
using zorvan::test::TestWorld;

namespace {

// Puts the rig's hero on spline paths by the three entries of its motion, by speed, by time and
// for the finish, and reads back how the follower was set up. MakePath gives them a straight path,
// 20 long in its own z. The entries act within the call, so the checks mostly follow at once, and
// only the timed ride is run for a while. The charge is set before an entry because an empty one
// can refuse it.
Spline* MakePath(TestWorld& w, Vector3 at = {2, 0, 5}) {
    GameObject* go = w.Create("Platform");
    go->transform()->set_position(at);
    auto* s = go->AddComponent<Spline>();
    SplinePoint a, b;
    a.position = {0, 0, 0};
    b.position = {0, 0, 20};
    s->points = {a, b};
    return s;
}

TEST(LocomotionSpline, TheSpeedEntryIsRefusedOnAnEmptyChargeAndAcceptedOnAnyOther) {
    struct Case {
        float charge;
        bool accepted;
    };
    // The smallest amount is enough: 0.01 is accepted and only zero is refused. After a refusal
    // the follower must have no path either, not just the flag unset.
    for (Case c : {Case{0.0f, false}, Case{0.01f, true}}) {
        SCOPED_TRACE(c.charge);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        Spline* path = MakePath(w);
        r.charge->currentCharge = c.charge;
        r.motion->PrepareSwitchToSpline(path, true, 1.0f);
        EXPECT_EQ(r.motion->isOnSpline, c.accepted);
        EXPECT_EQ(r.follower->spline.get(), c.accepted ? path : nullptr);
    }
}

TEST(LocomotionSpline, TheSpeedAndTimedEntriesRefuseASecondRideOrADeadHeroOrNoPath) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Spline* first = MakePath(w);
    Spline* second = MakePath(w, {0, 0, 40});
    r.charge->currentCharge = 1.0f;
    r.motion->PrepareSwitchToSpline(nullptr, false, 1.0f);
    EXPECT_FALSE(r.motion->isOnSpline);
    r.motion->PrepareSwitchToSpline(first, false, 1.0f);
    r.motion->PrepareSwitchToSpline(second, false, 1.0f);
    // The second path is tried by both entries. Each must leave the first ride as it is.
    r.motion->PrepareSwitchToSpline_Time(second, true, true, 1.0f);
    EXPECT_EQ(r.follower->spline.get(), first) << "already riding";
    r.hero->Die(Vector3::zero, false, HapticFeedbackType::None);
    EXPECT_FALSE(r.motion->isOnSpline) << "death leaves the path";
    EXPECT_EQ(r.follower->spline.get(), nullptr);
    EXPECT_FALSE(r.follower->follow);
    // No frame has run, so nothing has drained the full charge, and the death has already ended
    // the first ride. That leaves the hero's death as the reason for this refusal.
    r.motion->PrepareSwitchToSpline(second, false, 1.0f);
    EXPECT_FALSE(r.motion->isOnSpline) << "no ride for a dead hero";
}

TEST(LocomotionSpline, TheSpeedEntryRidesAtSpeedTimesMultiplierFromTheHerosSideOffset) {
    TestWorld w(kAssets);
    // The hero stands at x = 3.5 and the path at x = 2, so the follower should keep a side offset
    // of 1.5. The 0.2 in the expected offset is added by the entry, since both stand at height 0.
    Rig r = MakeRig(w, {.heroAt = {3.5f, 0, 4}});
    Spline* path = MakePath(w, {2, 0, 5});
    r.charge->currentCharge = 1.0f;
    r.motion->moveSpeed = 3.0f;
    // These three are set to the opposite of what the entry must leave, so the checks below see it
    // change them and not just find them at their defaults.
    r.motion->ignoreOutOfCharge = true;
    r.motion->_isJumping = true;
    r.puppet->mode = PuppetMode::Active;
    r.motion->PrepareSwitchToSpline(path, true, 1.5f);
    EXPECT_TRUE(r.motion->isOnSpline);
    EXPECT_FALSE(r.motion->ignoreOutOfCharge) << "the speed entry clears it";
    EXPECT_FALSE(r.motion->_isJumping);
    EXPECT_TRUE(r.motion->resetCameraOnSplineEnd);
    EXPECT_TRUE(r.motion->isGrounded);
    EXPECT_EQ(r.puppet->mode, PuppetMode::Kinematic);
    EXPECT_EQ(r.follower->followMode, SplineFollower::FollowMode::Uniform);
    // Move speed 3 times the multiplier 1.5.
    EXPECT_FLOAT_EQ(r.follower->followSpeed, 4.5f);
    EXPECT_EQ(r.follower->motion.offset, Vector2(1.5f, 0.2f));
    EXPECT_TRUE(r.follower->motion.applyPosition);
    EXPECT_TRUE(r.follower->motion.applyRotation);
    EXPECT_FALSE(r.follower->motion.applyScale);
    EXPECT_TRUE(r.follower->follow);
    // The hero began at z = 4, behind the path's start at z = 5, and is moved onto that start by
    // the call itself.
    EXPECT_NEAR(r.hero->transform()->position().z, 5.0f, 1e-4f) << "restarted at the path's start";
}

TEST(LocomotionSpline, SpeedChangesOnARideGoBackwardsWithoutTurning) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Spline* path = MakePath(w);
    r.charge->currentCharge = 1.0f;
    r.motion->PrepareSwitchToSpline(path, false, 1.5f);
    r.motion->OnManageSplineSpeed(-1.0f);
    EXPECT_EQ(r.follower->direction, Spline::Direction::Backward);
    EXPECT_FALSE(r.follower->faceDirection);
    // Going backwards at -1 the follower runs at 1.0, not 1.5, so the entry's multiplier does not
    // show here. The sign is carried by the direction, and the follow speed itself stays positive.
    EXPECT_FLOAT_EQ(r.follower->followSpeed, 1.0f);
    r.motion->OnManageSplineSpeed(4.0f);
    EXPECT_EQ(r.follower->direction, Spline::Direction::Forward);
    EXPECT_TRUE(r.follower->faceDirection);
    // Forward again the multiplier of 1.5 given at the entry still counts: 4 times 1.5 is 6. The
    // move speed keeps the plain 4.
    EXPECT_FLOAT_EQ(r.follower->followSpeed, 6.0f);
    EXPECT_FLOAT_EQ(r.motion->moveSpeed, 4.0f);
}

TEST(LocomotionSpline, OffAPathASpeedChangeOnlySetsTheSpeed) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.follower->followSpeed = 2.0f;
    r.motion->OnManageSplineSpeed(-1.0f);
    // The move speed is stored with its sign. The follower keeps its old speed and direction
    // because no ride is on.
    EXPECT_FLOAT_EQ(r.motion->moveSpeed, -1.0f);
    EXPECT_FLOAT_EQ(r.follower->followSpeed, 2.0f);
    EXPECT_EQ(r.follower->direction, Spline::Direction::Forward);
}

TEST(LocomotionSpline, TheTimedEntryIsAJumpThatMayKeepTheHerosOwnX) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w, {.heroAt = {1.0f, 0, 0}});
    Spline* arc = MakePath(w, {0, 0, 2});
    r.charge->currentCharge = 0.5f;
    // With both flags false the follower applies neither the path's rotation nor its x. The last
    // argument is the length of the ride in seconds.
    r.motion->PrepareSwitchToSpline_Time(arc, false, false, 0.8f);
    EXPECT_TRUE(r.motion->isOnSpline);
    EXPECT_TRUE(r.motion->isJumping());
    EXPECT_FALSE(r.motion->didLeaveGroundByJump);
    EXPECT_TRUE(r.motion->clearJumpOnEnd);
    EXPECT_EQ(r.follower->followMode, SplineFollower::FollowMode::Time);
    EXPECT_FLOAT_EQ(r.follower->followDuration, 0.8f);
    EXPECT_FALSE(r.follower->motion.applyRotation);
    EXPECT_FALSE(r.follower->motion.applyPositionX);
    EXPECT_TRUE(r.follower->motion.applyPositionY);
    // The offset is zero, so the hero's own x is kept by leaving that axis out and not by shifting
    // the path.
    EXPECT_EQ(r.follower->motion.offset, Vector2(0, 0));
    w.Seconds(0.4);
    EXPECT_FLOAT_EQ(r.hero->transform()->position().x, 1.0f) << "the hero keeps its own x across the arc";
    // Half of the 0.8 s has passed. The path runs from z = 2 to z = 22, so being beyond 5 shows
    // that the ride moves on along z while x stays put.
    EXPECT_GT(r.hero->transform()->position().z, 5.0f);
}

TEST(LocomotionSpline, TheFinishEntryChecksNothingAndKeepsTheHerosOffset) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w, {.heroAt = {2.5f, 1.0f, 0}});
    Spline* platform = MakePath(w);
    Spline* finish = MakePath(w, {2, 0.5f, 30});
    r.charge->currentCharge = 0.5f;
    r.motion->PrepareSwitchToSpline(platform, false, 1.0f);
    // Emptied during the ride, so the finish entry meets both things that would make the speed
    // entry refuse.
    r.charge->currentCharge = 0.0f;
    r.motion->moveSpeed = 3.0f;
    r.motion->PrepareSwitchToSpline_Finish(finish);
    EXPECT_EQ(r.follower->spline.get(), finish) << "neither the ride nor the empty charge stops it";
    EXPECT_FALSE(r.motion->resetCameraOnSplineEnd);
    EXPECT_FLOAT_EQ(r.follower->followSpeed, 3.0f);
}

}  // namespace
