// A waiting guard woken into the chase by scene content.
#include <gtest/gtest.h>

#include "Scripts/Features/ReplaceMeWith.h"
#include "Scripts/NavMeshPuppet.h"
#include "engine/core/SceneEvent.h"
#include "tests/game/agents/AgentRig.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;
namespace ag = zorvan::test::agents;

namespace {

// Checks that a named scene operation finds a waiting guard below its object and sends it into the
// chase. WaitingGuard builds a guard with its body parts linked and places it under a given
// parent. The first test compares two guards before and after the call, and the second makes the
// same call with no guard present.
NavMeshPuppet* WaitingGuard(const std::string& name, Transform* under, Vector3 at) {
    ag::Body b = ag::AddBody(name, at, "Animators/Follower.json");
    b.go->transform()->SetParent(under);
    auto* npc = b.go->AddComponent<NavMeshPuppet>();
    npc->puppet = b.puppet;
    npc->pm = b.pm;
    npc->agent = b.agent;
    npc->animator = b.animator;
    // The guard is switched on last, when its puppet, agent and animator are already linked.
    b.go->SetActive(true);
    return npc;
}

TEST(ReplaceMeWith, FollowPlayerWakesTheFirstGuardUnderItAndNothingElseDoes) {
    TestWorld w(zorvan::test::runner::kAssets);
    ag::AddArena();
    GameObject* swap = w.Create("Swap");
    auto* replace = swap->AddComponent<ReplaceMeWith>();
    GameObject* holder = w.Create("Holder", swap->transform());
    // First sits one level deeper than Second, but its holder is the earlier child of Swap. A
    // search that finishes one branch before the next therefore meets First before Second.
    Ref<NavMeshPuppet> first = WaitingGuard("First", holder->transform(), {0, 0, 0});
    Ref<NavMeshPuppet> second = WaitingGuard("Second", swap->transform(), {4, 0, 0});
    w.Frames(2);
    // The weight is raised beforehand so that the 0 expected after the call is a real change.
    first->animator->SetLayerWeight(1, 0.8f);
    w.Seconds(0.5);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->activeFollow) << "being there does nothing";
    EXPECT_FLOAT_EQ(first->agent->speed, 3.5f);

    ASSERT_TRUE(SceneEvent::CallOperation(replace, "FollowPlayer", {}));
    EXPECT_TRUE(first->activeFollow);
    EXPECT_FLOAT_EQ(first->animator->GetLayerWeight(1), 0.0f);
    EXPECT_EQ(first->pm->mode, PuppetMode::Active);
    EXPECT_FLOAT_EQ(first->agent->speed, 4.0f);
    EXPECT_FALSE(second->activeFollow) << "only the first guard found";
    EXPECT_FLOAT_EQ(second->agent->speed, 3.5f);
}

TEST(ReplaceMeWith, WithoutAGuardItSaysSo) {
    TestWorld w(zorvan::test::runner::kAssets);
    GameObject* swap = w.Create("Swap");
    auto* replace = swap->AddComponent<ReplaceMeWith>();
    // The call reports success even though no guard is found: the operation exists and ran, and
    // the missing guard shows up in the log.
    EXPECT_TRUE(SceneEvent::CallOperation(replace, "FollowPlayer", {}));
    EXPECT_EQ(w.log.Count("ReplaceMeWith on \"Swap\": FollowPlayer found no NavMeshPuppet on the object or under it"), 1u);
}

}  // namespace
