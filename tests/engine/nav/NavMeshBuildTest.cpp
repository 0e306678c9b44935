// Which colliders make the mesh, what it looks like, and when it is built again.
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/nav/NavTestSupport.h"

namespace zorvan::test::nav {
namespace {

// The hit itself is dropped, since callers only ask whether mesh lies near p. The answer covers a
// ball of radius `within`, so a probe has to sit further than that from the nearest mesh to count
// as off it.
bool OnMesh(Vector3 p, float within = 0.3f) {
    NavMeshHit hit;
    return NavMesh::SamplePosition(p, hit, within, NavMesh::AllAreas);
}

// The surface exists before the floor does, and no frame is stepped before the probe. The query
// therefore has to answer for the scene as it stands at that moment, not as it was when the
// surface was added.
TEST(NavMeshBuild, WhatCountsAsGeometry) {
    struct Case {
        const char* name;
        std::function<void()> build;  // the floor under (0, 0, 0), made some way
        bool walkable;
    };
    const std::vector<Case> cases = {
        {"a static box", [] { AddFloor(); }, true},
        {"a static mesh plane", [] { GameObject::Create("Plane")->AddComponent<MeshCollider>(); }, true},
        {"a trigger", [] { AddFloor()->GetComponent<BoxCollider>()->set_isTrigger(true); }, false},
        {"a box on a body", [] { AddFloor()->AddComponent<Rigidbody>()->set_isKinematic(true); }, false},
        {"a box under a body's object",
         [] {
             GameObject* carrier = GameObject::Create("Carrier");
             carrier->AddComponent<Rigidbody>()->set_isKinematic(true);
             AddFloor()->transform()->SetParent(carrier->transform());
         },
         false},
        {"a disabled collider", [] { AddFloor()->GetComponent<BoxCollider>()->set_enabled(false); }, false},
        {"an inactive object", [] { AddFloor()->SetActive(false); }, false},
        {"a layer the surface leaves out", [] { AddFloor()->set_layer(5); }, false},
        {"an agent's own collider",
         [] {
             GameObject* floor = AddFloor();
             floor->AddComponent<NavMeshAgent>();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        NavMeshSurface* surface = AddSurface();
        // Clears bit 5 alone, so layer 5 is left out while layer 0, which AddBox uses by default,
        // stays in. The other cases are not affected by the mask.
        surface->layerMask = LayerMask(~(1 << 5));
        c.build();
        // The floor's top is at y = 0, so the probe starts 0.1 above it and the default reach of
        // 0.3 leaves room for the voxel error in the mesh's height.
        EXPECT_EQ(OnMesh(Vector3(0, 0.1f, 0)), c.walkable);
    }
}

TEST(NavMeshBuild, KeepsAnAgentRadiusFromWallsAndFillsSolids) {
    TestWorld w;
    AddSurface();
    AddFloor();
    // The box spans x and z from -2 to 2 and y from 0 to 3. With a rim of 0.5 it blocks the floor
    // out to 2.5, and its own top is walkable to 1.5.
    AddBox("Crate", Vector3(0, 1.5f, 0), Vector3(4, 3, 4));  // taller than an agent: no walking inside it
    struct Probe {
        const char* where;
        Vector3 at;
        bool walkable;
    };
    // The floor ends at 10, so its mesh ends at 9.5. The probe at 2.2 lies 0.3 inside the blocked
    // square, the one at 9.8 lies 0.3 past the mesh's edge, and the one at 3.0 is clear by 0.5.
    const std::vector<Probe> probes = {
        {"open floor", Vector3(6, 0, 6), true},
        {"floor inside the crate", Vector3(0, 0, 0), false},
        {"floor inside the crate, near its wall", Vector3(1.5f, 0, 0), false},
        {"just outside the crate, within an agent radius", Vector3(2.2f, 0, 0), false},
        {"outside the crate, past an agent radius", Vector3(3.0f, 0, 0), true},
        {"near the floor's rim, within an agent radius", Vector3(9.8f, 0, 0), false},
        {"the crate's top", Vector3(0, 3, 0), true},
    };
    // The reach is tighter than OnMesh's default on purpose: 0.3 would just touch the mesh from
    // 2.2 and from 9.8, and both answers would hang on rounding.
    for (const Probe& p : probes) EXPECT_EQ(OnMesh(p.at, 0.15f), p.walkable) << p.where;
}

// Slope and step are separate limits, and a ramp must pass both. At 60 degrees the ground rises
// about 1.73 per unit of run, so the third case passes the slope limit of 70 yet fails on a climb
// of 0.2, while a climb of 1.0 lets the same ramp through.
TEST(NavMeshBuild, SlopesAndStepsFollowTheSurfaceSettings) {
    struct Case {
        const char* name;
        float slopeDegrees;   // a ramp's slope
        float maxSlope;
        float maxClimb;       // a steep ramp rises more than a step from one voxel to the next
        bool walkable;
    };
    const std::vector<Case> cases = {
        {"gentle ramp", 20.0f, 45.0f, 0.4f, true},
        {"steep ramp", 60.0f, 45.0f, 0.4f, false},
        {"steep ramp with a steep limit but a low step", 60.0f, 70.0f, 0.2f, false},
        {"steep ramp with a steep limit", 60.0f, 70.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        // Both limits are set before the first query in this world, so the mesh being probed is
        // built with them.
        NavMeshSurface* s = AddSurface();
        s->agentMaxSlope = c.maxSlope;
        s->agentMaxClimb = c.maxClimb;
        // The long side, 12, runs along z, so turning the box about x makes z the sloping
        // direction and leaves x level.
        GameObject* ramp = AddBox("Ramp", Vector3(0, 0, 0), Vector3(6, 0.2f, 12));
        ramp->transform()->set_eulerAngles(Vector3(-c.slopeDegrees, 0, 0));
        // The middle of the ramp, on its top face. Voxels sit up to a voxel's slope above a steep
        // surface, so the mesh floats there a little.
        const Vector3 top = ramp->transform()->TransformPoint(Vector3(0, 0.1f, 0));
        EXPECT_EQ(OnMesh(top, 0.6f), c.walkable);
    }
}

TEST(NavMeshBuild, NoWalkableGeometryIsOneLineAndNoMesh) {
    struct Case {
        const char* name;
        std::function<void()> build;
        const char* reason;
    };
    // The last two cases do have a static collider, so they must get past the first reason and
    // fail later. Tops 0.3 and 0.6 wide vanish once a rim of 0.5 is taken off both sides.
    const std::vector<Case> cases = {
        {"nothing at all", [] {}, "no static collider on its layers"},
        {"only a wall", [] { AddBox("Wall", Vector3(0, 2, 0), Vector3(0.3f, 4, 6)); }, "no walkable geometry"},
        {"a floor too small for the agent", [] { AddBox("Stool", Vector3(0, -0.5f, 0), Vector3(0.6f, 1, 0.6f)); }, "no walkable geometry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        AddSurface("Level");
        c.build();
        NavMeshAgent* agent = AddAgent("Guard", Vector3(0, 0, 0));
        // Many frames pass with an agent waiting for a mesh, which is what makes the count of one
        // below meaningful: a failed build must not be reported again on every frame.
        w.Seconds(0.5);  // the game goes on
        EXPECT_FALSE(Nav(w).hasMesh());
        EXPECT_EQ(w.log.Count(std::string("warning: NavMeshSurface on \"Level\": the navigation mesh cannot be built: ")), 0u);
        size_t lines = 0;
        for (const std::string& m : w.log.Messages())
            if (m.find("NavMeshSurface on \"Level\": the navigation mesh cannot be built") != std::string::npos) {
                ++lines;
                EXPECT_NE(m.find(c.reason), std::string::npos) << m;
            }
        EXPECT_EQ(lines, 1u);
        EXPECT_FALSE(agent->isOnNavMesh());
        EXPECT_FALSE(agent->SetDestination(Vector3(1, 0, 1)));
        EXPECT_EQ(agent->transform()->position(), Vector3(0, 0, 0));
        NavMeshHit hit;
        // A reach of 100 rules out mesh anywhere in the level, not just under the agent.
        EXPECT_FALSE(NavMesh::SamplePosition(Vector3(0, 0, 0), hit, 100.0f, NavMesh::AllAreas));
    }
}

TEST(NavMeshBuild, UnchangedGeometryIsServedFromTheCache) {
    TestWorld w;
    NavMeshSurface* surface = AddSurface();
    AddFloor();
    GameObject* crate = AddBox("Crate", Vector3(3, 0.5f, 0), Vector3(2, 1, 2));
    // One frame is enough for the surface to build by itself; BuildNavMesh has not been called
    // yet.
    w.Frames(1);
    NavWorld& nav = Nav(w);
    ASSERT_TRUE(nav.hasMesh());
    EXPECT_EQ(nav.stats().builds, 1);
    EXPECT_GT(nav.stats().polygons, 0);
    const uint64_t version = nav.version();

    surface->BuildNavMesh();  // nothing moved: the same mesh, not even reloaded
    EXPECT_EQ(nav.stats().builds, 1);
    EXPECT_EQ(nav.version(), version);

    // The crate covered x from 2 to 4 and now covers -4 to -2, so the two probes below swap their
    // answers. Its top is at y = 1, out of their 0.3 reach.
    crate->transform()->set_position(Vector3(-3, 0.5f, 0));
    surface->BuildNavMesh();
    EXPECT_EQ(nav.stats().builds, 2);
    EXPECT_TRUE(OnMesh(Vector3(3, 0, 0)));
    EXPECT_FALSE(OnMesh(Vector3(-3, 0, 0)));

    crate->transform()->set_position(Vector3(3, 0.5f, 0));  // back as it was: the first build again
    surface->BuildNavMesh();
    EXPECT_EQ(nav.stats().builds, 2);
    // One hit, not two: the earlier call with nothing moved is not counted as one. The hit also
    // shows that the cache keeps more than the latest build, as the second layout had replaced the
    // first in between.
    EXPECT_EQ(nav.stats().cacheHits, 1);
    EXPECT_FALSE(OnMesh(Vector3(3, 0, 0)));

    surface->agentRadius = 0.3f;  // settings are part of the key
    surface->BuildNavMesh();
    EXPECT_EQ(nav.stats().builds, 3);
}

// No frame is stepped between the toggles and the queries, so each change has to show in the very
// next query.
TEST(NavMeshBuild, DisablingTheSurfaceRemovesTheMesh) {
    TestWorld w;
    NavMeshSurface* surface = AddSurface();
    AddFloor();
    ASSERT_TRUE(OnMesh(Vector3(0, 0, 0)));
    surface->set_enabled(false);
    EXPECT_FALSE(OnMesh(Vector3(0, 0, 0)));
    surface->set_enabled(true);
    EXPECT_TRUE(OnMesh(Vector3(0, 0, 0)));
    EXPECT_EQ(Nav(w).stats().builds, 1);  // the second time from the cache
}

TEST(NavMeshBuild, TriangulationCoversTheWalkableFloorOnly) {
    TestWorld w;
    AddSurface();
    AddFloor();
    AddBox("Crate", Vector3(0, 1.5f, 0), Vector3(4, 3, 4));
    const NavMeshTriangulation t = NavMesh::CalculateTriangulation();
    ASSERT_FALSE(t.indices.empty());
    // Three indices make one triangle, and `areas` holds one entry per triangle, not per vertex.
    ASSERT_EQ(t.indices.size() % 3, 0u);
    EXPECT_EQ(t.areas.size(), t.indices.size() / 3);
    float area = 0.0f;
    for (size_t i = 0; i + 2 < t.indices.size(); i += 3) {
        const Vector3 a = t.vertices[t.indices[i]], b = t.vertices[t.indices[i + 1]], c = t.vertices[t.indices[i + 2]];
        // Half the length of the cross product of two edges is the triangle's area, whichever way
        // the triangle is wound or tilted.
        area += 0.5f * Vector3::Cross(b - a, c - a).magnitude();
    }
    // The floor less its rim (0.5) and the crate's footprint with its rim, plus the crate's top
    // less its rim: 19² − 5² + 3² = 345.
    EXPECT_NEAR(area, 345.0f, 345.0f * 0.05f);
}

}  // namespace
}  // namespace zorvan::test::nav
