// The hero's physics step: the steering input from the joystick, the animation inputs, turning
// towards the held direction, the ground state and the landing of a jump.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/math/Mathf.h"
#include "engine/input/InputState.h"
#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::runner;
using zorvan::test::TestWorld;

namespace {

double FixedTime() { return Runtime::current().clock().fixedTime; }
// Rounds instead of truncating, since the fixed clock is a sum of doubles: three steps may read
// 0.0599999 s, which a plain cast would cut to 2. The count is right only while the fixed step is
// 0.02 s.
int StepsSince(double t0) { return static_cast<int>(std::lround((FixedTime() - t0) / 0.02)); }

bool Near(Vector3 a, Vector3 b, float eps = 1e-4f) { return Vector3::Distance(a, b) < eps; }

// The box is 1 high and centred at y -0.5, so its upper face lies at y 0. It reaches 10 units to
// each side and 20 ahead and behind. The object is returned so that a test can change its layer
// later.
GameObject* Floor(TestWorld& w, int layer = 0) {
    GameObject* floor = w.Create("Floor");
    floor->set_layer(layer);
    floor->transform()->set_position({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->set_size({20, 1, 40});
    return floor;
}

TEST(Locomotion, TheStickLeansForwardWhenHeldSideways) {
    struct Case {
        Vector2 stick;
        Vector3 input;
    };
    // The rows fit z = stick.y + 0.05 * |stick.x| and then x = stick.x - 0.05 * |z|. Held right, z
    // is 0.05 and x is 1 - 0.0025 = 0.9975; held left, x is -1 - 0.0025 = -1.0025. The tolerance
    // of 0.002 is tighter than that 0.0025, so a plain 1 or -1 would fail.
    const std::vector<Case> cases = {
        {{1, 0}, {0.9975f, 0, 0.05f}},
        {{0, 1}, {-0.05f, 0, 1}},
        {{0, -1}, {-0.05f, 0, -1}},
        {{-1, 0}, {-1.0025f, 0, 0.05f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stick.x << "," << c.stick.y);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        HoldStick(w, c.stick);
        EXPECT_TRUE(Near(r.motion->GetInputVectorJoystick(), c.input, 2e-3f)) << r.motion->GetInputVectorJoystick().x << " "
                                                                             << r.motion->GetInputVectorJoystick().z;
    }
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    EXPECT_EQ(r.motion->GetInputVectorJoystick(), Vector3::zero) << "at rest";
    HoldStick(w, {1, 0});
    // The stick is already held here, so the zero that follows comes from the recovery flag and
    // not from a stick at rest.
    r.hero->recoveringFromObstacle = true;
    EXPECT_EQ(r.motion->GetInputVectorJoystick(), Vector3::zero) << "no steering while recovering";
}

TEST(Locomotion, TheTutorialHoldsTheHeroButLetsItTurn) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.motion->tutorialPop = r.hud->tutorialPop;
    r.hud->tutorialPop->SetActive(true);
    // A finger already down when the tutorial shows: the hero faces where it points.
    auto* input = Runtime::current().module<InputState>();
    input->QueuePointerDown({270, 480});
    w.Frames(1);
    // Shown again after the frame that took the press, so the popup is up for the following second
    // whatever that frame did to it.
    r.hud->tutorialPop->SetActive(true);
    input->QueuePointerMove(Vector2(270, 480) + Vector2(75, 0));
    w.Seconds(1.0);
    EXPECT_EQ(r.motion->animator->GetFloat("InputMagnitude"), 0.0f);
    // The forward vector has length 1, so an x above 0.5 means a turn of more than 30 degrees away
    // from +z.
    EXPECT_GT(r.hero->transform()->forward().x, 0.5f) << "turned right while standing";
    r.hud->tutorialPop->SetActive(false);
    w.Seconds(0.1);
    EXPECT_EQ(r.motion->animator->GetFloat("InputMagnitude"), 1.0f);
    EXPECT_NEAR(r.motion->animator->GetFloat("InputVertical"), r.hero->transform()->forward().z, 0.05f);
}

TEST(Locomotion, TheSideInputMovesTowardsTheStickAtEightPerSecond) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    HoldStick(w, {1, 0});
    // Both the clock and the starting value are taken after the stick is held, so input built up
    // before this point drops out of the difference.
    const double t0 = FixedTime();
    const float before = r.motion->animator->GetFloat("InputHorizontal");
    w.Frames(6);
    const int ran = StepsSince(t0);
    ASSERT_GT(ran, 0);
    // Each step adds 8 * 0.02 = 0.16, so five steps add 0.8. From zero the target of 0.9975 is
    // reached within the seventh step, and the straight-line expectation holds only before that.
    EXPECT_NEAR(r.motion->animator->GetFloat("InputHorizontal") - before, 8.0f * 0.02f * static_cast<float>(ran), 1e-4f);
    w.Seconds(1.0);
    EXPECT_NEAR(r.motion->animator->GetFloat("InputHorizontal"), 0.9975f, 2e-3f) << "lands on the target";
}

TEST(Locomotion, AQuarterTurnIsTakenAtMostOneAndAHalfDegreesAStep) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    HoldStick(w, {1, 0});
    // With x first and z second, atan2 gives 0 for a hero facing +z and grows towards +x, so a
    // right turn raises the heading.
    auto heading = [&] {
        const Vector3 f = r.hero->transform()->forward();
        return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    };
    float last = heading();
    int total = 0;
    for (int frame = 0; frame < 40; ++frame) {
        const double t0 = FixedTime();
        w.Frames(1);
        // A frame need not hold exactly one physics step, so the allowed turn is scaled by the
        // steps that really ran: none allows 0 degrees, two allow 3.
        const int steps = StepsSince(t0);
        total += steps;
        const float now = heading();
        EXPECT_LE(now - last, 1.5f * static_cast<float>(steps) + 1e-3f) << frame;
        EXPECT_GE(now, last - 1e-3f) << "turns one way only";
        last = now;
    }
    // The slack of 3.5 degrees is a little over two steps of turning, so 30 steps must give more
    // than 41.5 degrees. The held direction lies about 87 degrees from +z, which limits this bound
    // to roughly 60 steps.
    EXPECT_GT(last, 1.5f * static_cast<float>(total) - 3.5f) << "at the limit most of the way";
}

TEST(Locomotion, TheGroundStateFollowsTheProbeAndALandingAsksForTheDefaultCamera) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w, {.heroAt = {0, 0.1f, 0}});  // resting a little above the floor's face
    w.Frames(3);
    EXPECT_FALSE(r.motion->isGrounded) << "nothing below";
    // Set to another camera before the floor exists, so the Default seen below can only have been
    // written after it.
    r.hero->_activeCamType = CameraType::RollerCoaster;
    GameObject* floor = Floor(w);
    w.Frames(3);
    EXPECT_TRUE(r.motion->isGrounded);
    EXPECT_TRUE(r.motion->animator->GetBool("IsGrounded"));
    EXPECT_EQ(r.hero->_activeCamType, CameraType::Default);
    // The floor stays where it is and only its layer changes, so losing the ground here is due to
    // the probe's mask.
    floor->set_layer(8);  // the probe looks at layer 0 only
    w.Frames(3);
    EXPECT_FALSE(r.motion->isGrounded);
}

TEST(Locomotion, AJumpLandsOnlyAfterItHasBeenAirborne) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Floor(w);
    r.hero->rgbd->set_isKinematic(false);
    // A mode other than Active is set first, so that the Active checked at the end has to come
    // from the landing.
    r.puppet->mode = PuppetMode::Kinematic;
    r.motion->set_isJumping(true);
    w.Frames(5);
    EXPECT_TRUE(r.motion->isJumping()) << "standing on the ground, the jump is still taking off";
    EXPECT_FALSE(r.motion->didLeaveGroundByJump);
    r.hero->transform()->set_position({0, 3, 0});
    w.Frames(2);
    EXPECT_TRUE(r.motion->didLeaveGroundByJump);
    bool landed = false;
    // The loop stops after 120 frames, so a jump that never lands fails the test instead of
    // hanging it.
    for (int i = 0; i < 120 && !landed; ++i) {
        w.Frames(1);
        landed = !r.motion->isJumping();
    }
    EXPECT_TRUE(landed);
    EXPECT_LT(r.hero->transform()->position().y, 1.0f) << "landed near the floor, within the probe's half metre";
    EXPECT_EQ(r.puppet->mode, PuppetMode::Active) << "the ragdoll takes over again on landing";
}

TEST(Locomotion, ADeadHeroIsNotMovedByTheStep) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Floor(w);
    w.Frames(2);
    r.hero->isDead = true;
    // 0.25 is neither the 0 of a held hero nor the 1 of a running one, so a write by the step
    // would show.
    r.motion->animator->SetFloat("InputMagnitude", 0.25f);
    HoldStick(w, {1, 0});
    w.Seconds(0.5);
    EXPECT_EQ(r.motion->animator->GetFloat("InputMagnitude"), 0.25f);
    EXPECT_NEAR(r.hero->transform()->forward().z, 1.0f, 1e-4f);
}

}  // namespace
