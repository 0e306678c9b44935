// Patrols over a recorded route: an object that moves itself from point to point with a pause at
// each, and a guard handed the points while it is calm.
#include <gtest/gtest.h>

#include "Scripts/Features/ObjectMoveToPoints.h"
#include "Scripts/Features/ObjectPoints.h"
#include "Scripts/HiveAI.h"
#include "Scripts/NavMeshPuppet.h"
#include "tests/game/agents/AgentRig.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;
namespace runner = zorvan::test::runner;
namespace ag = zorvan::test::agents;

namespace {

// Builds a route and a mover wired to it. The mover's object stays inactive until its fields are
// set, so the component does not start half configured. It begins on point 0, which is why the
// tests below expect point 1 as the first target.
ObjectMoveToPoints* MakeMover(TestWorld& w, std::vector<Vector3> route, bool active, bool pause) {
    auto* points = w.Create("Route")->AddComponent<ObjectPoints>();
    points->savedPositions = std::move(route);
    GameObject* go = w.Create("Mover");
    go->SetActive(false);
    // An empty route has no element 0 to read, so the mover then keeps the position it was created
    // with.
    if (!points->savedPositions.empty()) go->transform()->set_position(points->savedPositions[0]);
    auto* m = go->AddComponent<ObjectMoveToPoints>();
    m->points = points;
    m->isActive = active;
    m->pauseOnReachDestination = pause;
    go->SetActive(true);
    return m;
}

TEST(ObjectMoveToPoints, GoesToPointOneFirstPausesThreeSecondsAtEachAndComesRound) {
    TestWorld w(runner::kAssets);
    ObjectMoveToPoints* m = MakeMover(w, {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}, true, true);
    Transform* t = m->transform();
    // Three points but four arrivals, 1, 2, 0 and 1 again, so the wrap from the last index to 0
    // and the leg after it are both covered.
    const Vector3 order[] = {{4, 0, 0}, {4, 0, 4}, {0, 0, 0}, {4, 0, 0}};
    double arrived = 0.0;
    for (size_t i = 0; i < std::size(order); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(ag::StepUntil(w, 6.5, [&] { return Vector3::Distance(t->position(), order[i]) <= 0.1f; }));
        const double now = w.rt().clock().time;
        // 4 (or 5.66) units at 2 per second, after a 3 s pause at the last point.
        if (i > 0) {
            // The first arrival has no pause before it and is skipped. For the diagonal leg the
            // sum is 3.0 + 5.66 / 2 = 5.83 s. Arrival is stamped 0.1 short of the point at both
            // ends of a leg, so that offset cancels out.
            EXPECT_NEAR(now - arrived, 3.0 + Vector3::Distance(order[i - 1], order[i]) / 2.0, 0.1);
        }
        arrived = now;
        w.Seconds(2.8);
        EXPECT_LE(Vector3::Distance(t->position(), order[i]), 0.1f);  // still pausing
    }
}

// Two units at 2 per second take 1 s. A mover that went on after a 3 s pause would be at {2, 0, 2}
// by about 5 s, so 8 s is long enough to tell staying from pausing.
TEST(ObjectMoveToPoints, WithoutPauseOnReachItStaysAtTheFirstPointItReaches) {
    TestWorld w(runner::kAssets);
    ObjectMoveToPoints* m = MakeMover(w, {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}}, true, false);
    w.Seconds(8.0);
    EXPECT_LE(Vector3::Distance(m->transform()->position(), {2, 0, 0}), 0.1f);
    EXPECT_EQ(m->pointIndex(), 1);
}

TEST(ObjectMoveToPoints, InactiveWithoutAGuardNothingHappens) {
    TestWorld w(runner::kAssets);
    ObjectMoveToPoints* m = MakeMover(w, {{0, 0, 0}, {2, 0, 0}}, false, true);
    w.Seconds(3.0);
    EXPECT_EQ(m->transform()->position(), Vector3(0, 0, 0));
    EXPECT_EQ(m->pointIndex(), 1);
}

TEST(ObjectMoveToPoints, ARouteOfFewerThanTwoPointsIsNamedOnceAndNothingMoves) {
    for (size_t count : {size_t{0}, size_t{1}}) {
        SCOPED_TRACE(count);
        TestWorld w(runner::kAssets);
        std::vector<Vector3> route(count, Vector3(1, 0, 1));
        ObjectMoveToPoints* m = MakeMover(w, route, true, true);
        const Vector3 start = m->transform()->position();
        w.Seconds(2.0);
        EXPECT_EQ(m->transform()->position(), start);
        // Two seconds of frames must give one line, not one per frame. The fresh world for each
        // count keeps the other count's line out of this log.
        EXPECT_EQ(ag::LinesWith(w.log, "ObjectMoveToPoints on \"Mover\": the route has " + std::to_string(count) + " point"), 1u);
    }
}

TEST(ObjectMoveToPoints, AnAlertedGuardOrAWinningHiveFreezesThePatrol) {
    struct Case {
        const char* what;
        bool alert;
        bool win;
    };
    const Case cases[] = {{"guard alerted", true, false}, {"hive has won", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(runner::kAssets);
        ag::AddArena();
        runner::MakeRig(w, {.heroAt = {0, 0, 19}});
        auto* hive = w.Create("Hive")->AddComponent<HiveAI>();
        ag::Body b = ag::AddBody("Guard", {-6, 0, -10}, "Animators/Guard.json");
        auto* guard = b.go->AddComponent<NavMeshPuppet>();
        guard->puppet = b.puppet;
        guard->pm = b.pm;
        guard->agent = b.agent;
        guard->animator = b.animator;
        auto* route = w.Create("Route")->AddComponent<ObjectPoints>();
        route->savedPositions = {{-6, 0, -10}, {6, 0, -10}};
        auto* patrol = b.go->AddComponent<ObjectMoveToPoints>();
        patrol->points = route;
        patrol->pauseOnReachDestination = true;
        patrol->enemy = guard;
        patrol->destination = w.Create("Marker")->transform();
        b.go->SetActive(true);
        w.Seconds(1.0);  // on its way to point 1
        const float x = b.go->transform()->position().x;
        // More than 1 unit from the start at x = -6 shows the patrol was under way; otherwise an
        // unchanged index afterwards would prove nothing.
        EXPECT_GT(x, -5.0f);
        // Half a second on the clock and a full second of running: a countdown that still ticked
        // would have run out halfway.
        patrol->timeout = 0.5f;
        guard->isAlert = c.alert;
        if (c.win) hive->state = HiveAI::States::win;
        w.Seconds(1.0);
        EXPECT_FLOAT_EQ(patrol->timeout, 0.5f);  // the countdown stops too
        EXPECT_EQ(patrol->pointIndex(), 1);
    }
}

}  // namespace
