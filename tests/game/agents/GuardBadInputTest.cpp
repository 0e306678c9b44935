// Guards on bad navigation content: no mesh in the level, a guard placed off it, a hero it cannot
// reach. Each says so in one line naming the guard, the guard stands, the level goes on.
#include <gtest/gtest.h>

#include "Scripts/AttackAgentBehavior.h"
#include "Scripts/Features/ObjectMoveToPoints.h"
#include "Scripts/Features/ObjectPoints.h"
#include "Scripts/InteractInFOV.h"
#include "Scripts/NavMeshPuppet.h"
#include "Scripts/NavMeshPuppetAlly.h"
#include "Scripts/NavMeshPuppetNeutral.h"
#include "Scripts/SecurityCameraBehavior.h"
#include "engine/physics/Rigidbody.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "tests/game/agents/AgentRig.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;
namespace runner = zorvan::test::runner;
namespace ag = zorvan::test::agents;

namespace {

TEST(GuardBadInput, OneLineNamingTheGuardWhichStandsWhileTheLevelGoesOn) {
    struct Case {
        const char* what;
        bool surface;
        Vector3 guardAt;
        Vector3 heroAt;
        const char* says;
    };
    const Case cases[] = {
        {"no navigation mesh in the level", false, {0, 0, 0}, {0, 0, 10}, "NavMeshAgent on \"Guard\": the scene has no navigation mesh"},
        {"guard placed off the mesh", true, {0, 0, 80}, {0, 0, 10}, "NavMeshAgent on \"Guard\": not on the navigation mesh"},
        {"hero on an island it cannot reach", true, {0, 0, 0}, {0, 0, 60}, "NavMeshAgent on \"Guard\": destination"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(runner::kAssets);
        if (c.surface) {
            ag::AddArena();
            ag::AddWall("Island", {0, -0.5f, 60}, {10, 1, 10});
        } else {
            ag::AddWall("Floor", {0, -0.5f, 0}, {40, 1, 40});
        }
        runner::Rig r = runner::MakeRig(w, {.heroAt = c.heroAt});
        ag::Body b = ag::AddBody("Guard", c.guardAt, "Animators/Guard.json");
        auto* guard = b.go->AddComponent<NavMeshPuppet>();
        guard->puppet = b.puppet;
        guard->pm = b.pm;
        guard->agent = b.agent;
        guard->animator = b.animator;
        b.go->SetActive(true);
        const double start = w.rt().clock().time;
        w.Seconds(3.0);
        EXPECT_GT(w.rt().clock().time, start + 2.9);
        EXPECT_EQ(ag::LinesWith(w.log, c.says), 1u);
        EXPECT_EQ(ag::LinesWith(w.log, "NavMeshAgent on \"Guard\""), 1u);
        EXPECT_LT(ag::Flat(b.go->transform()->position(), c.guardAt), 0.05f);
        EXPECT_FALSE(r.hero->isDead);
    }
}

// Scene content with its references left out: each agent skips what needs them, and the level
// runs on (the check names them, see AgentCheckTest).
TEST(GuardBadInput, AgentsMissingTheirPartsStandAndTheLevelGoesOn) {
    TestWorld w(runner::kAssets);
    ag::AddArena();
    runner::Rig r = runner::MakeRig(w, {.heroAt = {0, 0, 1}});
    GameObject* bare = w.Create("Bare");
    bare->set_tag("Enemy");
    bare->AddComponent<Rigidbody>()->set_isKinematic(true);
    auto* light = bare->AddComponent<BoxCollider>();
    light->set_isTrigger(true);
    light->set_size({4, 4, 4});
    auto* guard = bare->AddComponent<NavMeshPuppet>();
    guard->enemyType = EnemyType::ranged;
    bare->AddComponent<NavMeshPuppetAlly>();
    bare->AddComponent<NavMeshPuppetNeutral>();
    bare->AddComponent<AttackAgentBehavior>()->attackDelay = 0.5f;
    bare->AddComponent<MoveAgentBehavior>();
    bare->AddComponent<SecurityCameraBehavior>();
    bare->AddComponent<InteractInFOV>();
    auto* route = w.Create("Route")->AddComponent<ObjectPoints>();
    route->savedPositions = {{5, 0, 5}, {-5, 0, 5}};
    auto* patrol = w.Create("Patrol")->AddComponent<ObjectMoveToPoints>();
    patrol->points = route;
    patrol->pauseOnReachDestination = true;
    patrol->enemy = guard;
    const double start = w.rt().clock().time;
    w.Seconds(3.0);
    GameObject* hitBox = w.Create("HitBox");
    hitBox->set_tag("HitBox");
    guard->OnTriggerEnter(hitBox->AddComponent<BoxCollider>());  // knocked out with no body to knock out
    w.Seconds(1.0);
    EXPECT_GT(w.rt().clock().time, start + 3.9);
    EXPECT_EQ(bare->transform()->position(), Vector3(0, 0, 0));
    EXPECT_FALSE(r.hero->isDead);
    // Nothing reaches through a missing reference (the runtime would abandon the call and log it).
    EXPECT_EQ(ag::LinesWith(w.log, "Exception"), 0u);
}

}  // namespace
