// The view cone: what it lists, how it is tinted, and the fan it draws.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/FieldOfView.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/mesh/Mesh.h"
#include "engine/physics/Collider.h"
#include "engine/view/Renderer.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;

namespace {

// The masks are made by shifting 1 by these numbers, giving 1024 and 1. They must differ, or a
// target would count as its own obstacle.
constexpr int kTargetLayer = 10;
constexpr int kWallLayer = 0;

struct Cone {
    FieldOfView* fov;
    MeshFilter* filter;
    MeshRenderer* rend;
};

// The cone sits at height 1, the same as the targets and the wall centres, so the rays run level
// and meet them. Tests that need another reach, angle or resolution change it before the first
// frame builds the fan.
Cone MakeCone(TestWorld& w, float radius = 10.0f, float angle = 60.0f) {
    GameObject* go = w.Create("Cone");
    go->transform()->set_position({0, 1, 0});
    Cone c{};
    c.filter = go->AddComponent<MeshFilter>();
    c.rend = go->AddComponent<MeshRenderer>();
    // Each cone gets a material of its own, so a tint from one case cannot show up in the next.
    c.rend->set_sharedMaterial(std::make_shared<Material>());
    c.fov = go->AddComponent<FieldOfView>();
    c.fov->viewRadius = radius;
    c.fov->viewAngle = angle;
    c.fov->targetMask = LayerMask(1 << kTargetLayer);
    c.fov->obstacleMask = LayerMask(1 << kWallLayer);
    // One step per degree: a 60 degree cone gets 60 steps and 61 rays.
    c.fov->meshResolution = 1.0f;
    c.fov->edgeResolveIterations = 4;
    c.fov->edgeDstThreshold = 0.5f;
    c.fov->viewMeshFilter = c.filter;
    c.fov->rend = c.rend;
    return c;
}

GameObject* Box(TestWorld& w, const char* name, Vector3 at, Vector3 size, int layer) {
    GameObject* go = w.Create(name);
    go->set_layer(layer);
    go->transform()->set_position(at);
    go->AddComponent<BoxCollider>()->set_size(size);
    return go;
}

// A target at `degrees` off the cone's forward (clockwise seen from above), `dist` away.
GameObject* TargetAt(TestWorld& w, float degrees, float dist) {
    // Zero degrees lies along +z and 90 along +x, hence the sine for x and the cosine for z.
    const float a = degrees * Mathf::Deg2Rad;
    return Box(w, "Target", Vector3(std::sin(a) * dist, 1, std::cos(a) * dist), Vector3(0.4f, 0.4f, 0.4f), kTargetLayer);
}

bool Lists(const FieldOfView* fov, const GameObject* go) {
    for (auto& t : fov->visibleTargets)
        if (t.get() == go->transform()) return true;
    return false;
}

// The angle counts in full to each side when targets are listed, but by half when the fan is
// drawn. With 60 degrees a target 50 off is listed and one 70 off is not, while the fan ends at
// 30.
TEST(FieldOfView, ListsTargetsWithinTheWholeAngleAndReachThatNothingHides) {
    struct Case {
        const char* what;
        float degrees, dist;
        bool wall;
        bool listed;
    };
    const Case cases[] = {
        {"straight ahead", 0, 5, false, true},
        {"50 degrees off with a 60 degree cone (outside the drawn fan)", 50, 5, false, true},
        {"-50 degrees off", -50, 5, false, true},
        {"70 degrees off", 70, 5, false, false},
        {"behind", 180, 5, false, false},
        {"beyond the reach", 0, 12, false, false},
        {"behind a wall", 0, 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        Cone cone = MakeCone(w);
        GameObject* target = TargetAt(w, c.degrees, c.dist);
        // Halfway to the target at 5 and wider than it, so the line between cone and target is
        // blocked.
        if (c.wall) Box(w, "Wall", {0, 1, 2.5f}, {3, 3, 0.2f}, kWallLayer);
        w.Frames(1);
        // Called directly so the case does not have to wait for the timed scan. The scan also sets
        // the tint: reddish with a target in view, light grey without.
        cone.fov->FindVisibleTargets();
        EXPECT_EQ(Lists(cone.fov, target), c.listed);
        const Color seen = cone.rend->material()->color;
        if (c.listed) {
            EXPECT_EQ(seen, Color(0.8f, 0.5f, 0.5f, 1));
        } else {
            EXPECT_EQ(seen, Color(0.9f, 0.9f, 0.9f, 1));
        }
    }
}

// Scans fall near 0.2 and 0.4 seconds. The checks are made at about 0.1, 0.25 and 0.5, between
// scans, so a frame more or less does not change the result.
TEST(FieldOfView, ScansEveryFifthOfASecondFromAFifthOfASecondAfterItStarts) {
    TestWorld w;
    Cone cone = MakeCone(w);
    GameObject* target = TargetAt(w, 0, 5);
    w.Seconds(0.1);
    EXPECT_TRUE(cone.fov->visibleTargets.empty());  // no scan yet
    w.Seconds(0.15);
    EXPECT_TRUE(Lists(cone.fov, target));
    target->transform()->set_position({0, 1, -5});  // walks behind the cone
    // The list is not updated as the target moves; it empties when the scan near 0.4 seconds
    // replaces it.
    w.Seconds(0.25);
    EXPECT_TRUE(cone.fov->visibleTargets.empty());
}

// Rays are the rounded product of angle and resolution, plus one. Vertex 0 is the tip and each
// pair of neighbouring rays makes a triangle: 61 rays give 62 vertices and 180 indices.
TEST(FieldOfView, FanHasOneRayPerStepPlusOneAndRoundsHalvesToEven) {
    struct Case {
        float angle, resolution;
        int rays;
    };
    // 22.5 steps round to 22, 2.5 to 2 and 3.5 to 4.
    const Case cases[] = {{90, 0.25f, 23}, {10, 0.25f, 3}, {14, 0.25f, 5}, {60, 1.0f, 61}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        TestWorld w;
        Cone cone = MakeCone(w, 10.0f, c.angle);
        cone.fov->meshResolution = c.resolution;
        w.Frames(1);
        const Mesh* m = cone.fov->viewMesh();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->name, "View Mesh");
        EXPECT_EQ(cone.filter->mesh.get(), m);
        ASSERT_EQ(static_cast<int>(m->vertices.size()), c.rays + 1);
        EXPECT_EQ(static_cast<int>(m->triangles.size()), 3 * (c.rays - 1));
        EXPECT_EQ(m->vertices[0], Vector3::zero);
        // Open fan: every ray reaches the full radius, nudged forward by the cut-away.
        const float half = c.angle / 2.0f * Mathf::Deg2Rad;
        EXPECT_NEAR(m->vertices[1].x, -std::sin(half) * 10.0f, 1e-3f);
        // The 0.1 is added along the cone's forward, not along the ray, so x stays as it was. At
        // 90 degrees the first ray lies 45 to the left and ends at x = -7.071 and z = 7.071 + 0.1.
        EXPECT_NEAR(m->vertices[1].z, std::cos(half) * 10.0f + 0.1f, 1e-3f);
        EXPECT_NEAR(m->vertices.back().x, std::sin(half) * 10.0f, 1e-3f);
        for (const Vector3& n : m->normals) EXPECT_GT(n.y, 0.99f);  // faces up
    }
}

TEST(FieldOfView, FanFollowsTheConesTurnAndIsCutAtWalls) {
    TestWorld w;
    Cone cone = MakeCone(w, 10.0f, 20.0f);
    cone.fov->transform()->set_rotation(Quaternion::Euler(0, 90, 0));  // looks along +x
    // Its near face is at x = 3.9 and it reaches 10 units to either side, far more than the fan's
    // 10 degrees need.
    Box(w, "Wall", {4, 1, 0}, {0.2f, 3, 20}, kWallLayer);
    w.Frames(1);
    const Mesh* m = cone.fov->viewMesh();
    ASSERT_EQ(m->vertices.size(), 22u);  // 21 rays: no edge, every ray hits the same wall
    // Starts at 1 because vertex 0 is the tip. The vertices are in the cone's own space, so a flat
    // wall square to its view gives each ray the same z, however slanted the ray is.
    for (size_t i = 1; i < m->vertices.size(); ++i) {
        // Local forward is world +x; the wall's face is 3.9 ahead.
        EXPECT_NEAR(m->vertices[i].z, 3.9f + 0.1f, 1e-3f);
    }
}

TEST(FieldOfView, AnEdgeBetweenAHitAndAMissAddsRefinedPoints) {
    TestWorld w;
    Cone cone = MakeCone(w, 10.0f, 20.0f);
    // A wall ahead whose right end stops between the rays at 1 and 2 degrees.
    Box(w, "Wall", {-2.0f + 0.5f * 0.105f, 1, 2.0f}, {4.0f, 3, 0.2f}, kWallLayer);
    w.Frames(1);
    const Mesh* m = cone.fov->viewMesh();
    // 21 rays and up to two points found by bisection where the wall ends.
    ASSERT_GT(m->vertices.size(), 22u);
    // The limit is the tip, 21 rays and two refined points.
    ASSERT_LE(m->vertices.size(), 24u);
    // The points run in angle order; the first refined point still lies on the wall, the
    // second beyond it.
    size_t firstFar = 0;
    // Points on the wall are about 2 units from the tip and open ones about 10, so 5 separates
    // them clearly.
    for (size_t i = 1; i < m->vertices.size(); ++i)
        if (m->vertices[i].magnitude() > 5.0f) {
            firstFar = i;
            break;
        }
    // With index 1 the point before it would be the tip and not a point on the wall.
    ASSERT_GT(firstFar, 1u);
    const Vector3 lastNear = m->vertices[firstFar - 1];
    EXPECT_NEAR(lastNear.z, 1.9f + 0.1f, 0.05f);
    for (size_t i = firstFar; i < m->vertices.size(); ++i) EXPECT_GT(m->vertices[i].magnitude(), 9.0f);
}

TEST(FieldOfView, FindEdgeBisectsTowardsTheWallsEnd) {
    TestWorld w;
    Cone cone = MakeCone(w, 10.0f, 40.0f);
    // Covers the view up to x = 0.5, so its end is seen about 14.7 degrees right.
    Box(w, "Wall", {-4.75f, 1, 2.0f}, {10.5f, 3, 0.2f}, kWallLayer);
    w.Frames(1);
    // The two casts have to lie on either side of the wall's end, one hitting and one missing, for
    // the bisection to close in on it. The cone is not turned, so these angles are also angles
    // from +z.
    const auto left = cone.fov->ViewCast(-10.0f);
    const auto right = cone.fov->ViewCast(20.0f);
    ASSERT_TRUE(left.hit);
    ASSERT_FALSE(right.hit);
    // Four halvings: 5 (wall), 12.5 (wall), 16.25 (past it), 14.375 (wall).
    const auto edge = cone.fov->FindEdge(left, right);
    const float endAngle = std::atan2(0.5f, 1.9f) * Mathf::Rad2Deg;
    // Exactly the wall's face, without the 0.1 seen in the mesh: the edge points are world
    // positions from before the cut-away is added.
    EXPECT_NEAR(edge.pointA.z, 1.9f, 1e-3f);
    EXPECT_NEAR(std::atan2(edge.pointA.x, edge.pointA.z) * Mathf::Rad2Deg, 14.375f, 1e-3f);
    EXPECT_LT(std::atan2(edge.pointA.x, edge.pointA.z) * Mathf::Rad2Deg, endAngle);
    // A ray that misses ends at the full reach, so this point lies 10 from the cone's position at
    // (0, 1, 0).
    EXPECT_NEAR(Vector3::Distance(edge.pointB, Vector3(0, 1, 0)), 10.0f, 1e-3f);
    EXPECT_NEAR(std::atan2(edge.pointB.x, edge.pointB.z) * Mathf::Rad2Deg, 16.25f, 1e-3f);
    // No iterations: nothing found, both points zero.
    cone.fov->edgeResolveIterations = 0;
    const auto none = cone.fov->FindEdge(left, right);
    EXPECT_EQ(none.pointA, Vector3::zero);
    EXPECT_EQ(none.pointB, Vector3::zero);
}

TEST(FieldOfView, EachRebuildMovesTheMeshRevisionOnSoTheRendererUploadsIt) {
    TestWorld w;
    Cone cone = MakeCone(w);
    w.Frames(1);
    const uint64_t first = cone.fov->viewMesh()->revision;
    w.Frames(1);
    // Nothing moved between the two frames, so the shape is the same and only the revision can
    // tell that the mesh was rebuilt. The test asks for a larger number, not for a step of one.
    EXPECT_GT(cone.fov->viewMesh()->revision, first);
}

TEST(FieldOfView, DirFromAngleAddsTheOwnYawUnlessGlobal) {
    TestWorld w;
    Cone cone = MakeCone(w);
    // With a yaw of 90, angle 0 points along +x when the cone's own turn is added and stays along
    // +z when the angle is global.
    cone.fov->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    const Vector3 local = cone.fov->DirFromAngle(0, false);
    const Vector3 global = cone.fov->DirFromAngle(0, true);
    EXPECT_NEAR(local.x, 1.0f, 1e-5f);
    EXPECT_NEAR(local.z, 0.0f, 1e-5f);
    EXPECT_NEAR(global.z, 1.0f, 1e-5f);
}

}  // namespace
