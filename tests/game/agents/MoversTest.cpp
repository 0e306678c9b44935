// Route recording, the world conveyor and slow motion.
#include <gtest/gtest.h>

#include "Scripts/Features/GlobalObjectMover.h"
#include "Scripts/Features/GlobalTimescale.h"
#include "Scripts/Features/ObjectPoints.h"
#include "engine/core/Clock.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;
namespace runner = zorvan::test::runner;

namespace {

// Checks three small components by changing their inputs and stepping the world. ObjectPoints
// takes a flag as a request for one recording and clears it itself. GlobalTimescale offers static
// calls that act through its current instance, and scales the physics step along with time.
// GlobalObjectMover pushes listed bodies towards -z for as long as the hero lives.
TEST(ObjectPoints, TickingTheBoxRecordsTheCurrentPlaceOnce) {
    TestWorld w;
    GameObject* go = w.Create("Marker");
    auto* points = go->AddComponent<ObjectPoints>();
    go->transform()->set_position({1, 0, 2});
    points->savePosition = true;
    w.Frames(1);
    go->transform()->set_position({3, 0, 4});
    w.Frames(2);  // not ticked: nothing more
    points->savePosition = true;
    w.Frames(1);
    ASSERT_EQ(points->savedPositions.size(), 2u);
    EXPECT_EQ(points->savedPositions[0], Vector3(1, 0, 2));
    EXPECT_EQ(points->savedPositions[1], Vector3(3, 0, 4));
    EXPECT_FALSE(points->savePosition);
}

TEST(GlobalTimescale, SlowMotionScalesTimeAndThePhysicsStepAndNormalRestoresBoth) {
    TestWorld w;
    auto* ts = w.Create("Time")->AddComponent<GlobalTimescale>();
    w.Frames(1);
    // The static calls below go through this instance, which is registered by the end of the first
    // frame.
    ASSERT_EQ(GlobalTimescale::inst.get(), ts);
    GlobalTimescale::OnInvokeSlowMo();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);
    // The step shrinks with time, 0.02 x 0.3 = 0.006, so physics keeps as many steps per real
    // second as before.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.006f);
    // A second of real time is 0.3 s of game time.
    const float before = Time::time();
    w.Seconds(1.0);
    EXPECT_NEAR(Time::time() - before, 0.3f, 0.01f);
    GlobalTimescale::OnInvokeNormalScale();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST(GlobalTimescale, WithoutAnInstanceTheStaticsDoNothing) {
    TestWorld w;
    w.Frames(1);
    GlobalTimescale::OnInvokeSlowMo();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST(GlobalTimescale, TheLevelsSlowMotionEndsWithIt) {
    TestWorld w;
    GameObject* go = w.Create("Time");
    go->AddComponent<GlobalTimescale>()->InvokeSlowMo();
    w.Frames(1);
    Object::Destroy(go);
    // Destruction takes effect during the frame, so the scales are read after it.
    w.Frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

struct Conveyor {
    GlobalObjectMover* mover;
    Rigidbody* body;
    ParticleSystem* ps;
};

Conveyor MakeConveyor(TestWorld& w) {
    Conveyor c{};
    GameObject* belt = w.Create("Conveyor");
    belt->transform()->set_position({0, 0, 0});
    c.mover = belt->AddComponent<GlobalObjectMover>();
    c.mover->moveSpeed = 2.0f;
    GameObject* block = w.Create("Block");
    block->transform()->set_position({0, 0, 20});
    block->AddComponent<BoxCollider>();
    c.body = block->AddComponent<Rigidbody>();
    // Kinematic and without gravity, the block moves only when the mover moves it.
    c.body->set_isKinematic(true);
    c.body->set_useGravity(false);
    c.mover->rgbds.emplace_back(c.body);
    c.ps = w.Create("Dust")->AddComponent<ParticleSystem>();
    c.ps->velocityOverLifetime.enabled = true;
    c.mover->ps = c.ps;
    return c;
}

TEST(GlobalObjectMover, SlidesItsBodiesBackWhileTheHeroLivesAndStopsTheDustOnceItDies) {
    TestWorld w(runner::kAssets);
    runner::Rig r = runner::MakeRig(w);
    Conveyor c = MakeConveyor(w);
    w.Seconds(1.0);
    const float afterOne = c.body->position().z;
    // At speed 2 the block should be near 18 after a second; the bounds of 17.5 and 19 allow for
    // the start and for step rounding.
    EXPECT_LT(afterOne, 20.0f - 1.0f);  // about 2 units a second towards -z
    EXPECT_GT(afterOne, 20.0f - 2.5f);
    EXPECT_TRUE(c.ps->velocityOverLifetime.enabled);

    r.hero->Die(r.hero->transform()->position(), false, HapticFeedbackType::None);
    // The death is given two frames to reach the mover before the resting place is noted.
    w.Frames(2);
    const float atDeath = c.body->position().z;
    w.Seconds(0.5);
    EXPECT_FLOAT_EQ(c.body->position().z, atDeath);
    EXPECT_FALSE(c.ps->velocityOverLifetime.enabled);
    EXPECT_FALSE(c.mover->ps);  // used once
    // Switched on again by hand: if the mover still held the dust it would turn it off once more.
    c.ps->velocityOverLifetime.enabled = true;
    w.Frames(2);
    EXPECT_TRUE(c.ps->velocityOverLifetime.enabled);

    r.hero->Revive();
    w.Seconds(0.5);
    // Half a second at speed 2 is about one unit, so half a unit proves the belt is running again.
    EXPECT_LT(c.body->position().z, atDeath - 0.5f);
}

}  // namespace
