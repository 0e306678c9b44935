// The mesh queries game code asks: the nearest point, a random point, a path.
#include <gtest/gtest.h>

#include "tests/engine/nav/NavTestSupport.h"

namespace zorvan::test::nav {
namespace {

// The world is a member, so it is there before SetUp adds objects to it and lives until the test
// body is done. Each test gets a fresh fixture and so a fresh level.
class NavQuery : public ::testing::Test {
protected:
    void SetUp() override {
        AddSurface();
        AddFloor();                                   // top at y = 0, walkable to |x|, |z| < 9.5
        // The island spans x from 37 to 43, which leaves mesh from 37.5 to 42.5 and a wide gap to
        // the floor.
        AddFloor("Island", Vector3(40, 0, 0), 6.0f);  // not connected
    }
    TestWorld w;
};

TEST_F(NavQuery, SamplePositionFindsTheNearestPointWithinReach) {
    struct Case {
        const char* name;
        Vector3 from;
        float maxDistance;
        bool hit;
        Vector3 at;  // where, when hit, to a voxel
    };
    // Each hit is paired with a reach that falls short: from x = 12 the mesh edge at 9.5 is 2.5
    // away, so 3 finds it and 2 does not. From x = 34 the island's edge is 3.5 away and the
    // floor's 24.5, so the island wins.
    const std::vector<Case> cases = {
        {"above the floor", Vector3(2, 3, 2), 5.0f, true, Vector3(2, 0, 2)},
        {"above the floor, out of reach", Vector3(2, 3, 2), 2.0f, false, {}},
        {"beyond the rim", Vector3(12, 0, 0), 3.0f, true, Vector3(9.5f, 0, 0)},
        {"beyond the rim, out of reach", Vector3(12, 0, 0), 2.0f, false, {}},
        {"nearer the island", Vector3(34, 0, 0), 10.0f, true, Vector3(37.5f, 0, 0)},
        {"a negative reach", Vector3(0, 0, 0), -1.0f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.from, hit, c.maxDistance, NavMesh::AllAreas), c.hit);
        // The flag in the result must agree with the return value on a miss too.
        EXPECT_EQ(hit.hit, c.hit);
        if (!c.hit) continue;
        EXPECT_LT(Flat(hit.position, c.at), 0.2f) << hit.position;
        EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
        // The distance is measured in three dimensions from the point asked about, so 3 above the
        // floor gives about 3, not 0.
        EXPECT_NEAR(hit.distance, Vector3::Distance(hit.position, c.from), 1e-4f);
        EXPECT_EQ(hit.mask, 1);
    }
    NavMeshHit none;
    EXPECT_FALSE(NavMesh::SamplePosition(Vector3(0, 0, 0), none, 5.0f, 0));  // no area allowed
}

TEST_F(NavQuery, RandomPointsLieOnTheReachableMeshWithinTheRadius) {
    std::vector<Vector3> points;
    for (int i = 0; i < 200; ++i) {
        NavMeshHit hit;
        // The circle reaches x = 12, past the mesh's edge at 9.5, so the points have to be kept to
        // the part that is mesh.
        ASSERT_TRUE(NavMesh::RandomPoint(Vector3(8, 0, 0), 4.0f, hit));
        EXPECT_LE(Flat(hit.position, Vector3(8, 0, 0)), 4.0f + 1e-4f);
        EXPECT_LT(hit.position.x, 9.6f);  // the island is not reachable from there
        NavMeshHit check;
        EXPECT_TRUE(NavMesh::SamplePosition(hit.position, check, 0.05f, NavMesh::AllAreas));
        points.push_back(hit.position);
    }
    // Spread out, not one point over and over.
    float minX = 1e9f, maxX = -1e9f;
    for (const Vector3& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    // The points can span x from 4 to 9.5, so a spread above 3 asks for a little over half of
    // that.
    EXPECT_GT(maxX - minX, 3.0f);
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::RandomPoint(Vector3(0, 0, 80), 2.0f, hit));  // nowhere near the mesh
}

// This test makes its own worlds because the fixture's has no chosen seed. Every draw starts a new
// world, so nothing carries over from the previous sequence.
TEST(NavQuerySeed, RandomPointsRepeatWithTheSeed) {
    auto draw = [](uint64_t seed) {
        TestWorld w("", seed);
        AddSurface();
        AddFloor();
        std::vector<Vector3> out;
        for (int i = 0; i < 10; ++i) {
            NavMeshHit hit;
            NavMesh::RandomPoint(Vector3(0, 0, 0), 6.0f, hit);
            out.push_back(hit.position);
        }
        return out;
    };
    EXPECT_EQ(draw(3), draw(3));
    EXPECT_NE(draw(3), draw(4));
}

TEST_F(NavQuery, CalculatePathIsCompleteOrPartial) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-5, 0, -5), Vector3(5, 0, 5), NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_EQ(path.corners.size(), 2u);  // open floor: straight there
    EXPECT_LT(Flat(path.corners.back(), Vector3(5, 0, 5)), 0.05f);

    // A partial path still returns true, so the status is what tells it from a complete one.
    ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-5, 0, 0), Vector3(40, 0, 0), NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_LT(path.corners.back().x, 9.6f);  // as near as the floor gets

    // The same path object is used again, so a failed call must clear the corners left by the last
    // one.
    EXPECT_FALSE(NavMesh::CalculatePath(Vector3(-5, 0, 0), Vector3(0, 0, 80), NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
}

}  // namespace
}  // namespace zorvan::test::nav
