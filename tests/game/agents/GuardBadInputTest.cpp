// Guards on bad navigation content: no mesh in the level, a guard placed off it, a hero it cannot
// reach. Each says so in one line naming the guard, the guard stands, the level goes on.
#include <gtest/gtest.h>

#include "Scripts/NavMeshPuppet.h"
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

}  // namespace
