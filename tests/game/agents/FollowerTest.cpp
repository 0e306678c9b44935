// Followers: waving at a hero passing within reach, falling in behind it once it comes close and
// keeping to its trail; the alternative idle far away; the log line without a hero.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/Features/PlayerTrailRecord.h"
#include "Scripts/NavMeshPuppetAlly.h"
#include "engine/physics/Collider.h"
#include "tests/game/agents/AgentRig.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;
namespace runner = zorvan::test::runner;
namespace ag = zorvan::test::agents;

namespace {

// Puts one follower and, in three of the four tests, the runner rig's hero on the arena and
// watches how distance alone changes what the follower does. MakeFollower assembles the body, the
// marker and the near trigger; the tests then step the world and read the marker, the yaw and the
// weight of animator layer 1. That weight tells the behaviours apart: it climbs while waving,
// stays 0 when following and jumps to 1 for the alternative idle.
struct Follower {
    NavMeshPuppetAlly* npc = nullptr;
    ag::Body body;
    GameObject* marker = nullptr;
    SphereCollider* near = nullptr;
};

Follower MakeFollower(TestWorld& w, Vector3 at) {
    Follower f;
    f.body = ag::AddBody("Follower", at, "Animators/Follower.json");
    f.marker = w.Create("Hello", f.body.go->transform());
    f.marker->SetActive(false);
    f.near = f.body.go->AddComponent<SphereCollider>();
    f.near->set_isTrigger(true);
    f.near->set_enabled(false);
    f.npc = f.body.go->AddComponent<NavMeshPuppetAlly>();
    f.npc->puppet = f.body.puppet;
    f.npc->pm = f.body.pm;
    f.npc->agent = f.body.agent;
    f.npc->animator = f.body.animator;
    f.npc->indicator = f.marker;
    f.npc->triggerRadius = f.near;
    // Activation comes last, once the references above are assigned, so new wiring belongs above
    // this line.
    f.body.go->SetActive(true);
    return f;
}

float Yaw(Transform* t) {
    const Vector3 f = t->forward();
    // Degrees from +z towards +x: facing +z gives 0, facing +x gives 90. The result jumps from 180
    // to -180, so differences hold only for turns that stay clear of -z.
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

TEST(Follower, WithoutAHeroItSaysSoEveryStep) {
    TestWorld w(runner::kAssets);
    ag::AddArena();
    Follower f = MakeFollower(w, {0, 0, 0});
    w.Seconds(0.2);
    // A fixed step lasts 0.02 s, so 0.2 s holds about ten steps; nine leaves room for one lost at
    // the edges.
    EXPECT_GE(ag::LinesWith(w.log, "Player is not ready yet"), 9u);
    EXPECT_FALSE(f.npc->following());
}

TEST(Follower, TenAwayItWavesTurningAtMostFourDegreesAStep) {
    TestWorld w(runner::kAssets);
    ag::AddArena();
    runner::MakeRig(w, {.heroAt = {10, 0, 0}});  // at +x: a quarter turn from the follower's +z
    Follower f = MakeFollower(w, {0, 0, 0});
    ASSERT_TRUE(ag::StepUntil(w, 0.5, [&] { return f.marker->activeSelf(); }));
    float before = Yaw(f.body.go->transform());
    const float weight = f.body.animator->GetLayerWeight(1);
    int turns = 0;
    // A frame holds a fixed step or none: each step turns exactly 4 degrees and waves a bit more.
    for (int i = 0; i < 12; ++i) {
        // Turns must be full ones, so the loop has to end before the follower faces the hero at 90
        // degrees. Twelve frames add at most 12 x 4 = 48 degrees and 12 x 0.02 = 0.24 of weight.
        w.Frames(1);
        const float now = Yaw(f.body.go->transform());
        if (now > before + 1e-3f) {
            EXPECT_NEAR(now - before, 4.0f, 1e-3f);
            ++turns;
        } else {
            EXPECT_NEAR(now, before, 1e-3f);
        }
        before = now;
    }
    EXPECT_GE(turns, 9);
    EXPECT_NEAR(f.body.animator->GetLayerWeight(1), weight + 0.02f * static_cast<float>(turns), 1e-4f);
    EXPECT_FALSE(f.npc->following());
    EXPECT_FALSE(f.body.agent->hasPath());
}

TEST(Follower, AHeroWithinThreeTakesItAlongItsTrail) {
    TestWorld w(runner::kAssets);
    ag::AddArena();
    runner::Rig r = runner::MakeRig(w, {.heroAt = {0, 0, 2.5f}});
    GameObject* trailGo = w.Create("Trail");
    auto* trail = trailGo->AddComponent<PlayerTrailRecord>();
    Follower f = MakeFollower(w, {0, 0, 0});
    w.Frames(2);
    ASSERT_TRUE(f.npc->following());
    EXPECT_TRUE(f.near->enabled());
    EXPECT_FALSE(f.marker->activeSelf());
    EXPECT_FLOAT_EQ(f.body.animator->GetLayerWeight(1), 0.0f);
    // The hero walks off; its trail goes with it and the follower keeps near the last mile.
    for (int i = 1; i <= 12; ++i) {
        const Vector3 at(0, 0, 2.5f + i);
        r.hero->transform()->set_position(at);
        // The trail object is not a child of the hero, so it has to be moved by hand to the same
        // spot.
        trailGo->transform()->set_position(at);
        w.Seconds(0.5);
    }
    EXPECT_GT(trail->milestones.size(), 5u);
    // The follower aims at the last milestone plus its own offset, not at the hero, hence the
    // tighter bound here than below.
    EXPECT_LT(ag::Flat(f.body.go->transform()->position(), trail->lastMile + f.npc->trailOffset()), 0.5f);
    EXPECT_LT(ag::Flat(f.body.go->transform()->position(), r.hero->transform()->position()), 4.0f);
}

TEST(Follower, FarFromTheHeroItPlaysAnAlternativeIdleNowAndThen) {
    TestWorld w(runner::kAssets);
    ag::AddArena();
    runner::MakeRig(w, {.heroAt = {0, 0, 18}});
    Follower f = MakeFollower(w, {0, 0, -2});
    // The two stand 20 apart. Nothing may play in the first 4.9 s, and the idle must then start
    // within another 5.5 s.
    w.Seconds(4.9);
    EXPECT_FLOAT_EQ(f.body.animator->GetLayerWeight(1), 0.0f);
    ASSERT_TRUE(ag::StepUntil(w, 5.5, [&] { return f.body.animator->GetLayerWeight(1) == 1.0f; }));
    EXPECT_FALSE(f.marker->activeSelf());
}

}  // namespace
