// Agents walking the mesh: arriving, going round walls, braking, being moved, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/engine/nav/NavTestSupport.h"

namespace zorvan::test::nav {
namespace {

// Counts messages that contain the text, not how often it occurs in them. The tests use it to tell
// a warning given once from one repeated every step.
size_t LinesAbout(const CaptureLogSink& log, const std::string& text) {
    size_t n = 0;
    for (const std::string& m : log.Messages())
        if (m.find(text) != std::string::npos) ++n;
    return n;
}

// Supplies a surface and a floor. Tests may still add walls or further floors in their body,
// before the first frame, and have them counted in the mesh.
class NavAgent : public ::testing::Test {
protected:
    void SetUp() override {
        AddSurface();
        AddFloor();
    }
    TestWorld w;
};

// Follows one walk through its stages: destination accepted but not planned, path present, moving
// at speed, arrived, at rest. While the plan is pending the remaining distance is infinite, so
// code that waits for a small distance does not take the pending state for an arrival.
TEST_F(NavAgent, WalksToItsDestinationAndArrives) {
    NavMeshAgent* a = AddAgent("Walker", Vector3(-6, 0, 0));
    w.Frames(1);
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->SetDestination(Vector3(6, 0, 0)));
    EXPECT_TRUE(a->pathPending());  // planned in the next fixed step
    EXPECT_FALSE(a->hasPath());
    EXPECT_TRUE(std::isinf(a->remainingDistance()));

    ASSERT_TRUE(StepUntil(w, 1.0, [&] { return a->hasPath(); }));
    EXPECT_FALSE(a->pathPending());
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
    // The way from x = -6 to x = 6 is 12 long. The tolerance allows for the ground covered since
    // planning and for the agent being set onto the mesh.
    EXPECT_NEAR(a->remainingDistance(), 12.0f, 0.5f);

    w.Seconds(1.0);
    EXPECT_GT(a->velocity().x, 2.0f);  // heading +x at near its top speed
    EXPECT_LE(a->velocity().magnitude(), a->speed + 1e-3f);
    EXPECT_GT(a->transform()->forward().x, 0.9f);  // turned to face its way

    // Arrival is seen by the path disappearing. Waiting for hasPath first matters, since it is
    // also false before planning and this wait would then end at once.
    ASSERT_TRUE(StepUntil(w, 8.0, [&] { return !a->hasPath(); }));
    EXPECT_LT(Flat(a->transform()->position(), Vector3(6, 0, 0)), 0.2f);
    EXPECT_EQ(a->remainingDistance(), 0.0f);
    // The path ends before the agent has lost all its speed, so it gets half a second to brake.
    // The position is checked again to show that braking does not carry it past the goal.
    w.Seconds(0.5);
    EXPECT_LT(a->velocity().magnitude(), 0.01f);  // braked to a stop
    EXPECT_LT(Flat(a->transform()->position(), Vector3(6, 0, 0)), 0.2f);
}

// The walk ends about 2 short of the goal. The lower bound of 1.6 leaves 0.4 for the way covered
// while braking, and the upper one of 2.1 catches an agent that stops too soon.
TEST_F(NavAgent, StoppingDistanceEndsTheWalkEarly) {
    NavMeshAgent* a = AddAgent("Walker", Vector3(-6, 0, 0));
    a->stoppingDistance = 2.0f;
    a->SetDestination(Vector3(6, 0, 0));
    ASSERT_TRUE(StepUntil(w, 1.0, [&] { return a->hasPath(); }));
    ASSERT_TRUE(StepUntil(w, 8.0, [&] { return !a->hasPath(); }));
    const float left = Flat(a->transform()->position(), Vector3(6, 0, 0));
    EXPECT_GT(left, 1.6f);
    EXPECT_LT(left, 2.1f);
}

TEST_F(NavAgent, GoesRoundAWallAndNeverThroughIt) {
    // The wall covers x from -0.5 to 0.5 and z from -7 to 7, so the straight line from (-5, 0, 0)
    // to (5, 0, 0) is blocked and the way leads round an end.
    AddBox("Wall", Vector3(0, 1.5f, 0), Vector3(1, 3, 14));
    NavMeshAgent* a = AddAgent("Walker", Vector3(-5, 0, 0));
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-5, 0, 0), Vector3(5, 0, 0), NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // Start and goal make two corners, so three or more mean at least one bend.
    EXPECT_GE(path.corners.size(), 3u);  // a bend round the wall's end

    a->SetDestination(Vector3(5, 0, 0));
    bool crossedWall = false;
    ASSERT_TRUE(StepUntil(w, 20.0, [&] {
        const Vector3 p = a->transform()->position();
        // Checked after each step and kept once true, so a brief crossing is not forgotten. The
        // zone is the wall widened by half the agent's radius, less than the full radius, so that
        // brushing along the wall does not count.
        crossedWall = crossedWall || (std::fabs(p.x) < 0.5f + a->radius * 0.5f && std::fabs(p.z) < 7.0f);
        // The distance is needed as well, because hasPath is also false before the path is planned
        // and the wait would end at the start.
        return a->hasPath() == false && Flat(p, Vector3(5, 0, 0)) < 0.2f;
    }));
    EXPECT_FALSE(crossedWall);
}

// Stopping is a pause, not a cancellation. After a second to brake, the position must hold for
// another half second, and clearing the flag is enough to go on to the old goal without a new
// SetDestination.
TEST_F(NavAgent, IsStoppedBrakesAndResumes) {
    NavMeshAgent* a = AddAgent("Walker", Vector3(-6, 0, 0));
    a->SetDestination(Vector3(6, 0, 0));
    w.Seconds(1.0);
    a->set_isStopped(true);
    w.Seconds(1.0);
    EXPECT_LT(a->velocity().magnitude(), 0.01f);
    EXPECT_TRUE(a->hasPath());  // the path is kept
    const Vector3 held = a->transform()->position();
    w.Seconds(0.5);
    EXPECT_LT(Flat(a->transform()->position(), held), 1e-3f);
    a->set_isStopped(false);
    ASSERT_TRUE(StepUntil(w, 8.0, [&] { return !a->hasPath(); }));
    EXPECT_LT(Flat(a->transform()->position(), Vector3(6, 0, 0)), 0.2f);
}

// In contrast to isStopped the path is gone at once, but the agent still needs time to brake. The
// position is therefore sampled after 1.5 s and compared half a second later. A negative x shows
// that it did not carry on to the goal.
TEST_F(NavAgent, ResetPathStandsStill) {
    NavMeshAgent* a = AddAgent("Walker", Vector3(-6, 0, 0));
    a->SetDestination(Vector3(6, 0, 0));
    w.Seconds(1.0);
    a->ResetPath();
    EXPECT_FALSE(a->hasPath());
    w.Seconds(1.5);
    const Vector3 held = a->transform()->position();
    w.Seconds(0.5);
    EXPECT_LT(Flat(a->transform()->position(), held), 1e-3f);
    EXPECT_LT(held.x, 0.0f);
}

// With a body on the object, three positions have to agree after a step: the transform, the body
// and the agent's own nextPosition. If the agent moved the transform past the body, they would
// drift apart. The walk must still reach its goal.
TEST_F(NavAgent, DrivesAKinematicBodyThroughThePhysicsStep) {
    NavMeshAgent* a = AddAgent("Walker", Vector3(-6, 0, 0));
    auto* body = a->gameObject()->AddComponent<Rigidbody>();
    body->set_isKinematic(true);
    a->gameObject()->AddComponent<CapsuleCollider>()->set_center(Vector3(0, 1, 0));
    a->SetDestination(Vector3(6, 0, 0));
    w.Seconds(1.0);
    const Vector3 p = a->transform()->position();
    EXPECT_GT(p.x, -5.0f);
    EXPECT_LT(Vector3::Distance(body->position(), p), 1e-4f);
    EXPECT_LT(Vector3::Distance(p, a->nextPosition()), 1e-4f);
    ASSERT_TRUE(StepUntil(w, 8.0, [&] { return !a->hasPath(); }));
    EXPECT_LT(Flat(a->transform()->position(), Vector3(6, 0, 0)), 0.2f);
}

// Two agents on separate lanes, z = -3 and z = 3, so they do not get in each other's way. The
// lifted one starts at y = 1 and must stay there while walking, 1 above the mesh. For the other,
// nextPosition moves on and the transform stays exactly in place, which leaves moving the object
// to game code.
TEST_F(NavAgent, BaseOffsetAndUpdatePosition) {
    NavMeshAgent* lifted = AddAgent("Lifted", Vector3(-6, 1, -3));
    lifted->baseOffset = 1.0f;
    NavMeshAgent* ghost = AddAgent("Ghost", Vector3(-6, 0, 3));
    ghost->updatePosition = false;
    w.Frames(1);
    EXPECT_NEAR(lifted->transform()->position().y, 1.0f, 0.15f);
    lifted->SetDestination(Vector3(6, 0, -3));
    ghost->SetDestination(Vector3(6, 0, 3));
    w.Seconds(1.0);
    EXPECT_NEAR(lifted->transform()->position().y, 1.0f, 0.15f);
    EXPECT_GT(lifted->transform()->position().x, -5.0f);
    EXPECT_EQ(ghost->transform()->position(), Vector3(-6, 0, 3));  // left where it was
    EXPECT_GT(ghost->nextPosition().x, -5.0f);                       // while the agent walks on
}

TEST_F(NavAgent, FollowsItsObjectWhenSomethingElseMovesIt) {
    NavMeshAgent* a = AddAgent("Walker", Vector3(-6, 0, 0));
    a->SetDestination(Vector3(6, 0, 0));
    w.Seconds(0.5);
    // The agent has to take over the new position and not pull the object back to where it had
    // walked.
    a->transform()->set_position(Vector3(0, 0, 6));  // a teleport by game code
    w.Frames(2);
    EXPECT_LT(Flat(a->nextPosition(), Vector3(0, 0, 6)), 0.5f);
    ASSERT_TRUE(StepUntil(w, 8.0, [&] { return !a->hasPath(); }));  // and still goes where it was sent
    // Also proves that the destination outlived the teleport: had the path been dropped, the wait
    // above would have ended at once, far from the goal.
    EXPECT_LT(Flat(a->transform()->position(), Vector3(6, 0, 0)), 0.2f);
}

TEST_F(NavAgent, WarpMovesAtOnceAndClearsThePath) {
    NavMeshAgent* a = AddAgent("Walker", Vector3(-6, 0, 0));
    a->SetDestination(Vector3(6, 0, 0));
    w.Seconds(0.5);
    // Checked before another frame runs, so the move and the loss of the path must happen inside
    // the call.
    ASSERT_TRUE(a->Warp(Vector3(3, 0, -4)));
    EXPECT_LT(Flat(a->transform()->position(), Vector3(3, 0, -4)), 1e-3f);
    EXPECT_FALSE(a->hasPath());
    w.Seconds(0.5);
    EXPECT_LT(Flat(a->transform()->position(), Vector3(3, 0, -4)), 0.05f);
    // A refused warp returns false and logs one line naming the agent.
    EXPECT_FALSE(a->Warp(Vector3(50, 0, 50)));  // nowhere near the mesh
    EXPECT_EQ(LinesAbout(w.log, "NavMeshAgent on \"Walker\": not on the navigation mesh"), 1u);
}

// Disabling drops the path, and enabling does not bring it back: the agent rejoins the mesh where
// it stands and needs a new SetDestination. The held position is compared exactly, as nothing may
// move a disabled agent.
TEST_F(NavAgent, DisabledAgentsHoldStillAndResumeWhereTheyStand) {
    NavMeshAgent* a = AddAgent("Walker", Vector3(-6, 0, 0));
    a->SetDestination(Vector3(6, 0, 0));
    w.Seconds(1.0);
    a->set_enabled(false);
    EXPECT_FALSE(a->hasPath());
    const Vector3 held = a->transform()->position();
    w.Seconds(1.0);
    EXPECT_EQ(a->transform()->position(), held);
    a->set_enabled(true);
    w.Frames(1);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_LT(Flat(a->transform()->position(), held), 0.05f);
    a->SetDestination(Vector3(6, 0, 0));
    // Directly after SetDestination there is no path yet, so the distance has to be part of the
    // condition.
    ASSERT_TRUE(StepUntil(w, 8.0, [&] { return a->hasPath() == false && Flat(a->transform()->position(), Vector3(6, 0, 0)) < 0.2f; }));
}

// The two walk towards each other, offset by 0.1 to either side in z, so that they are not exactly
// head-on.
TEST_F(NavAgent, AgentsKeepApart) {
    NavMeshAgent* a = AddAgent("A", Vector3(-6, 0, 0.1f));
    NavMeshAgent* b = AddAgent("B", Vector3(6, 0, -0.1f));
    a->SetDestination(Vector3(6, 0, 0));
    b->SetDestination(Vector3(-6, 0, 0));
    float closest = 1e9f;
    // The condition returns false on purpose: the run lasts the full 6 s and samples the distance
    // after each step. The result is not needed.
    StepUntil(w, 6.0, [&] {
        closest = std::min(closest, Flat(a->transform()->position(), b->transform()->position()));
        return false;
    });
    // Touching would be the sum of the radii, and 0.15 of overlap is tolerated. The checks on x
    // below make sure that they did pass and did not just stop in front of each other.
    EXPECT_GT(closest, a->radius + b->radius - 0.15f);  // they pass, not through each other
    EXPECT_GT(a->transform()->position().x, 4.0f);
    EXPECT_LT(b->transform()->position().x, -4.0f);
}

// ---- bad input: one line naming the object, the agent stands still, the game goes on ----

TEST_F(NavAgent, OffTheMeshItSaysSoOnceAndStandsStill) {
    NavMeshAgent* a = AddAgent("Stray", Vector3(40, 0, 40));
    w.Seconds(1.0);
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->SetDestination(Vector3(0, 0, 0)));
    w.Seconds(1.0);
    // Compared exactly: an agent off the mesh is left where it is and not pulled to the nearest
    // walkable point.
    EXPECT_EQ(a->transform()->position(), Vector3(40, 0, 40));
    // One line in total, although two seconds have passed and a SetDestination was refused in
    // between. It is no error either, as the next check shows.
    EXPECT_EQ(LinesAbout(w.log, "NavMeshAgent on \"Stray\": not on the navigation mesh at (40.00, 0.00, 40.00)"), 1u);
    EXPECT_EQ(w.rt().log().errorCount(), 0u);
    // Carried onto the mesh, it joins it.
    a->transform()->set_position(Vector3(2, 0, 2));
    w.Frames(2);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(a->SetDestination(Vector3(0, 0, 0)));
}

TEST_F(NavAgent, UnreachableOrOffMeshDestinationsAreOneLineEach) {
    // A second floor around x = 40 with a gap to the first, so that it has a mesh but no way leads
    // there. That separates a goal that is unreachable (PathPartial) from one that is off the mesh
    // (PathInvalid).
    AddFloor("Island", Vector3(40, 0, 0), 6.0f);
    struct Case {
        const char* name;
        Vector3 target;
        bool accepted;      // SetDestination's answer
        const char* line;
        NavMeshPathStatus status;
    };
    const std::vector<Case> cases = {
        {"on an island", Vector3(40, 0, 0), false, "destination (40.00, 0.00, 0.00) cannot be reached; it stands still",
         NavMeshPathStatus::PathPartial},
        {"in the air, far off", Vector3(0, 30, 0), false, "destination (0.00, 30.00, 0.00) is off the navigation mesh; it stands still",
         NavMeshPathStatus::PathInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshAgent* a = AddAgent(std::string("Seeker ") + c.name, Vector3(-4, 0, 0));
        w.Frames(1);
        // Twenty refused requests for one target must yield a single log line, or code that chases
        // a target would flood the log.
        for (int i = 0; i < 20; ++i) {  // asked again every step, as chasing code does
            EXPECT_EQ(a->SetDestination(c.target), c.accepted);
            w.Frames(1);
        }
        EXPECT_FALSE(a->hasPath());
        EXPECT_EQ(a->pathStatus(), c.status);
        w.Seconds(1.0);
        EXPECT_LT(Flat(a->transform()->position(), Vector3(-4, 0, 0)), 0.05f);
        // The case name is part of the agent's name, so lines from the other case are not counted.
        EXPECT_EQ(LinesAbout(w.log, std::string("NavMeshAgent on \"Seeker ") + c.name + "\": " + c.line), 1u);
        // A reachable destination afterwards works, and a later failure is reported again.
        ASSERT_TRUE(a->SetDestination(Vector3(-4, 0, 4)));
        // Waits until the good path is really planned. That success re-arms the report, so the
        // next failure brings the count to 2.
        ASSERT_TRUE(StepUntil(w, 4.0, [&] { return a->hasPath(); }));
        a->SetDestination(c.target);
        w.Frames(3);
        EXPECT_EQ(LinesAbout(w.log, std::string("NavMeshAgent on \"Seeker ") + c.name + "\": " + c.line), 2u);
        // The next case puts its agent at the same spot, (-4, 0, 0). Left active, this one could
        // push it away and break the check that it stands still.
        a->gameObject()->SetActive(false);
    }
}

// Does not use the fixture, because that adds a surface. Steps and a refused destination together
// must give one line, and the agent must not move.
TEST(NavAgentWithoutMesh, ASceneWithoutASurfaceSaysSoOncePerAgent) {
    TestWorld w;
    AddFloor();
    NavMeshAgent* a = AddAgent("Lost", Vector3(0, 0, 0));
    w.Seconds(1.0);
    EXPECT_FALSE(a->SetDestination(Vector3(3, 0, 0)));
    w.Seconds(0.5);
    EXPECT_EQ(a->transform()->position(), Vector3(0, 0, 0));
    EXPECT_EQ(LinesAbout(w.log, "NavMeshAgent on \"Lost\": the scene has no navigation mesh (no NavMeshSurface); it stands still"), 1u);
}

// ---- determinism: the same scene and input walk the same paths, bit for bit ----

std::vector<Vector3> Crowd(uint64_t seed) {
    // Each call builds its own world with the given seed, so nothing from an earlier run can
    // affect the result.
    TestWorld w("", seed);
    AddSurface();
    AddFloor("Floor", Vector3(0, 0, 0), 30.0f);
    AddBox("Pillar", Vector3(0, 1.5f, 0), Vector3(3, 3, 3));
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 12; ++i) {
        // Spreads twelve agents over a circle of radius 10, 30 degrees apart: agent 3 is at 90
        // degrees, close to (0, 0, 10).
        const float angle = static_cast<float>(i) * Mathf::PI * 2.0f / 12.0f;
        agents.push_back(AddAgent("Agent " + std::to_string(i), Vector3(std::cos(angle) * 10.0f, 0, std::sin(angle) * 10.0f)));
    }
    w.Frames(1);
    // Negating the position gives the opposite point of the circle. The ways all lead towards the
    // pillar in the middle, which forces the agents to avoid it and each other, and that is where
    // differences between runs would be likeliest to show.
    for (size_t i = 0; i < agents.size(); ++i) agents[i]->SetDestination(-agents[i]->transform()->position());
    std::vector<Vector3> trace;
    for (int frame = 0; frame < 600; ++frame) {
        w.Frames(1);
        if (frame == 120) agents[3]->SetDestination(Vector3(4, 0, 4));  // input mid-run
        // Adds twelve positions per frame in a fixed agent order, 600 * 12 = 7200 in all, so equal
        // indices in two runs mean the same agent at the same frame.
        for (NavMeshAgent* a : agents) trace.push_back(a->transform()->position());
    }
    return trace;
}

// Compares the coordinates with plain ==, without a tolerance, since a tiny difference early on
// can grow into a different path later. The number of differing entries is reported, not just the
// first one.
TEST(NavDeterminism, TheSameRunWalksTheSamePaths) {
    const std::vector<Vector3> first = Crowd(7), second = Crowd(7);
    ASSERT_EQ(first.size(), second.size());
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); ++i)
        if (!(first[i].x == second[i].x && first[i].y == second[i].y && first[i].z == second[i].z)) ++differing;
    EXPECT_EQ(differing, 0u);
    // And they did walk: most agents crossed to the far side.
    int crossed = 0;
    // The last twelve entries are the final frame. Agent 3 was sent to (4, 0, 4), about 5.66 from
    // the centre, so once there it is not counted, which leaves eleven for the eight required.
    for (size_t i = first.size() - 12; i < first.size(); ++i) crossed += first[i].magnitude() > 6.0f ? 1 : 0;
    EXPECT_GE(crossed, 8);
}

}  // namespace
}  // namespace zorvan::test::nav
