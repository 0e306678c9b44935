/*
 * Checks rays, sphere overlaps and per-collider queries against scenes whose distances can be
 * worked out by hand. The Column scene stacks differing kinds of object on one line, so a change
 * of mask, trigger setting or length changes which one answers first. The remaining tests build
 * their own shapes for moved, rotated, scaled, one-sided and disabled colliders. Many queries run
 * straight after the scene is built, with no physics step in between, so new colliders must be
 * visible to them at once.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace zorvan::test::physics {
namespace {

using Q = QueryTriggerInteraction;

// A column of things under a ray shot down from y = 10 at x = 0:
//   Sensor: trigger, top at y = 6     Crate: dynamic body, top at y = 4
//   Shelf: layer 2 (Ignore Raycast), top at y = 3   Lift: kinematic, layer 8, top at y = 2
//   Floor: static, top at y = 0
struct Column {
    GameObject *sensor, *crate, *shelf, *lift, *floor;
    explicit Column(TestWorld& w) {
        sensor = Box(w, "Sensor", {0, 5.5f, 0}, {2, 1, 2}, true);
        crate = Box(w, "Crate", {0, 3.5f, 0}, {1, 1, 1});
        // Dynamic but without gravity, so the crate keeps its place in the column.
        Body(crate, false, false);
        shelf = Box(w, "Shelf", {0, 2.75f, 0}, {2, 0.5f, 2});
        shelf->set_layer(2);
        lift = Box(w, "Lift", {0, 1.5f, 0}, {2, 1, 2});
        lift->set_layer(8);
        Body(lift, true);
        floor = Box(w, "Floor", {0, -0.5f, 0}, {10, 1, 10});
    }
};

struct RayCase {
    const char* name;
    float maxDistance;
    int mask;
    Q triggers;
    // The value of the global trigger setting for this case. It should matter under UseGlobal,
    // while Ignore and Collide override it.
    bool globalHitsTriggers;
    const char* expected;  // null: no hit
    float distance;
};

TEST(PhysicsQuery, RaycastMasksAndTriggers) {
    const int all = LayerMask::Everything;
    const std::vector<RayCase> cases = {
        {"default hits the trigger first", Physics::kInfinity, LayerMask::DefaultRaycastLayers, Q::UseGlobal, true, "Sensor", 4.0f},
        {"ignore triggers", Physics::kInfinity, LayerMask::DefaultRaycastLayers, Q::Ignore, true, "Crate", 6.0f},
        {"global setting off", Physics::kInfinity, LayerMask::DefaultRaycastLayers, Q::UseGlobal, false, "Crate", 6.0f},
        {"collide overrides the global setting", Physics::kInfinity, LayerMask::DefaultRaycastLayers, Q::Collide, false, "Sensor", 4.0f},
        {"too short", 3.5f, all, Q::UseGlobal, true, nullptr, 0.0f},
        {"only the Ignore Raycast layer", Physics::kInfinity, 1 << 2, Q::UseGlobal, true, "Shelf", 7.0f},
        {"kinematic bodies are hit", Physics::kInfinity, 1 << 8, Q::UseGlobal, true, "Lift", 8.0f},
        {"everything but 0 and 8: the shelf", Physics::kInfinity, all & ~1 & ~(1 << 8), Q::UseGlobal, true, "Shelf", 7.0f},
        {"layer 0 without triggers: the crate", Physics::kInfinity, 1, Q::Ignore, true, "Crate", 6.0f},
        {"nothing matches", Physics::kInfinity, 1 << 20, Q::Collide, true, nullptr, 0.0f},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Column col(w);
        // Set in each case, so no row relies on what the row before left behind.
        Physics::set_queriesHitTriggers(c.globalHitsTriggers);
        RaycastHit hit;
        // The ray starts at y = 10, so the distance is 10 minus the height of the top it meets: 4
        // for the sensor at 6, and 6 for the crate at 4. A length of 3.5 ends before the sensor.
        const bool any = Physics::Raycast(Vector3(0, 10, 0), Vector3::down, &hit, c.maxDistance, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(any);
            continue;
        }
        ASSERT_TRUE(any);
        EXPECT_EQ(hit.collider->gameObject()->name, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.y, 10.0f - c.distance, 1e-3f);
        EXPECT_TRUE(Approximately(hit.normal, Vector3::up, 1e-4f));
        // Also holds for objects without a body, such as the sensor and the shelf, where both
        // sides must agree.
        EXPECT_EQ(hit.rigidbody, hit.collider->attachedRigidbody());
    }
}

TEST(PhysicsQuery, RaycastAllIsNearestFirst) {
    TestWorld w;
    Column col(w);
    // The mask is widened to include the shelf's layer, and the trigger argument is left at its
    // default, under which the sensor is reported too.
    auto hits = Physics::RaycastAll(Ray({0, 10, 0}, Vector3::down), Physics::kInfinity, LayerMask::Everything);
    std::vector<std::string> names;
    std::vector<float> distances;
    for (auto& h : hits) {
        names.push_back(h.collider->gameObject()->name);
        distances.push_back(h.distance);
    }
    EXPECT_EQ(names, std::vector<std::string>({"Sensor", "Crate", "Shelf", "Lift", "Floor"}));
    EXPECT_TRUE(std::is_sorted(distances.begin(), distances.end()));
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(hits.size(), 5u);
    EXPECT_EQ(hits[1].rigidbody, col.crate->GetComponent<Rigidbody>());
    EXPECT_EQ(hits[3].gameObject(), col.lift);
}

TEST(PhysicsQuery, RaysDoNotSeeMovedCollidersUntilSynced) {
    TestWorld w;
    GameObject* portal = Box(w, "Portal", {0, 0, 5}, {2, 2, 0.2f}, true);
    // The portal is a trigger, so this also relies on the default arguments accepting triggers.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward));
    portal->transform()->set_position({10, 0, 5});
    // No frame runs in this test, so this call is what brings the new position to the physics side
    // before the next rays.
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::forward));
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Vector3(10, 0, 0), Vector3::forward, &hit));
    // The box is 0.2 deep and centred at z = 5, so its near face lies at 4.9.
    EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
}

TEST(PhysicsQuery, RaysFromInsideAndDegenerateRays) {
    TestWorld w;
    Box(w, "Room", {0, 0, 0}, {4, 4, 4});
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::up)) << "a ray starting inside a collider does not hit it";
    // A zero direction gives no line to follow and must count as a miss.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3::zero));
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3::down, nullptr, 0.0f));
    // The room's top is at y = 2, three units below the start. A length of 3.01 just reaches it,
    // while the zero length above reaches nothing.
    EXPECT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3::down, nullptr, 3.01f));
}

TEST(PhysicsQuery, MeshCollidersAreOneSided) {
    TestWorld w;
    GameObject* ground = w.Create("Ground");
    ground->AddComponent<MeshCollider>()->primitive = "Plane";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(1, 5, 1), Vector3::down, &hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    EXPECT_EQ(hit.collider->gameObject(), ground);
    EXPECT_FALSE(Physics::Raycast(Vector3(1, -5, 1), Vector3::up)) << "the plane faces up";
    // The plane spans 5 units either side of its centre, so x = 6 passes beside it.
    EXPECT_FALSE(Physics::Raycast(Vector3(6, 5, 0), Vector3::down)) << "a 10 by 10 plane";
    EXPECT_TRUE(w.log.entries.empty());
    // A mesh on a moving platform works; on a falling body it is flagged once.
    GameObject* lift = w.Create("Lift");
    lift->transform()->set_position({20, 0, 0});
    lift->AddComponent<MeshCollider>()->primitive = "Ramp";
    Rigidbody* rb = Body(lift, true);
    ASSERT_TRUE(Physics::Raycast(Vector3(20, 5, -0.4f), Vector3::down, &hit));
    EXPECT_EQ(hit.rigidbody, rb);
    rb->set_isKinematic(false);
    Steps(w, 3);
    // Going kinematic and back makes the body dynamic a second time, yet the count below must
    // still be one.
    rb->set_isKinematic(true);
    rb->set_isKinematic(false);
    Steps(w, 3);
    EXPECT_EQ(w.log.Count("MeshCollider on 'Lift' is part of a dynamic body; it only collides reliably when the body is kinematic"), 1u);
}

struct OverlapCase {
    const char* name;
    Vector3 center;
    float radius;
    int mask;
    Q triggers;
    std::vector<std::string> expected;
};

TEST(PhysicsQuery, OverlapSphereAndCheckSphere) {
    // The sensor's underside is at y = 5 and the crate's top at 4, so a sphere centred at 4.5 is
    // half a unit from both: radius 0.6 touches the two, 0.4 neither. At z = 0.9 the sphere is
    // beyond the crate's side at 0.5 but still within the shelf. The large one reaches down to
    // -0.2, just into the floor.
    const std::vector<OverlapCase> cases = {
        {"between the sensor and the crate", {0, 4.5f, 0}, 0.6f, LayerMask::Everything, Q::UseGlobal, {"Sensor", "Crate"}},
        {"triggers ignored", {0, 4.5f, 0}, 0.6f, LayerMask::Everything, Q::Ignore, {"Crate"}},
        {"gap touches nothing", {0, 4.5f, 0}, 0.4f, LayerMask::Everything, Q::UseGlobal, {}},
        {"the shelf is left out by the default mask", {0, 2.75f, 0.9f}, 0.3f, LayerMask::DefaultRaycastLayers, Q::UseGlobal, {}},
        {"the shelf with its layer", {0, 2.75f, 0.9f}, 0.3f, LayerMask::Everything, Q::UseGlobal, {"Shelf"}},
        {"large sphere", {0, 3, 0}, 3.2f, LayerMask::Everything, Q::Collide, {"Sensor", "Crate", "Shelf", "Lift", "Floor"}},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Column col(w);
        std::vector<std::string> names;
        for (Collider* hit : Physics::OverlapSphere(c.center, c.radius, c.mask, c.triggers)) names.push_back(hit->gameObject()->name);
        // The comparison is ordered, and the expected lists follow the order in which Column
        // creates its objects.
        EXPECT_EQ(names, c.expected);
        // CheckSphere must agree with OverlapSphere on whether anything is there, given the same
        // arguments.
        EXPECT_EQ(Physics::CheckSphere(c.center, c.radius, c.mask, c.triggers), !c.expected.empty());
    }
}

TEST(PhysicsQuery, ColliderRaycastClosestPointAndBounds) {
    TestWorld w;
    GameObject* turned = Box(w, "Turned", {0, 0, 0}, {2, 2, 2});
    turned->transform()->set_rotation(Quaternion::Euler(0, 45, 0));
    GameObject* blocker = Box(w, "Blocker", {0, 0, -3}, {1, 1, 1});
    auto* box = turned->GetComponent<BoxCollider>();

    RaycastHit hit;
    ASSERT_TRUE(box->Raycast(Ray({0, 0, -10}, Vector3::forward), hit, 20.0f)) << "only this collider counts: the blocker is not hit";
    EXPECT_EQ(hit.collider, box);
    // Turned by 45 degrees, the box points an edge at the ray. That edge is half the diagonal from
    // the centre, about 1.414, so the distance is about 8.586. The blocker's near face would have
    // given 6.5.
    EXPECT_NEAR(hit.distance, 10.0f - std::sqrt(2.0f), 1e-3f);
    EXPECT_FALSE(box->Raycast(Ray({0, 0, -10}, Vector3::forward), hit, 5.0f));
    EXPECT_FALSE(blocker->GetComponent<Collider>()->Raycast(Ray({5, 0, -10}, Vector3::forward), hit, 20.0f));

    const Bounds b = box->bounds();
    EXPECT_TRUE(Approximately(b.center, Vector3::zero, 1e-5f));
    // Bounds are aligned to the world axes, so the turn widens x and z from 1 to about 1.414 and
    // leaves y at 1.
    EXPECT_TRUE(Approximately(b.extents, Vector3(std::sqrt(2.0f), 1, std::sqrt(2.0f)), 1e-4f));

    EXPECT_TRUE(Approximately(box->ClosestPoint({0.2f, 0.1f, 0}), Vector3(0.2f, 0.1f, 0), 1e-5f)) << "inside: the point itself";
    EXPECT_TRUE(Approximately(box->ClosestPoint({0, 0, -5}), Vector3(0, 0, -std::sqrt(2.0f)), 1e-4f)) << "a corner faces -z";
    EXPECT_TRUE(Approximately(box->ClosestPoint({0, 5, 0}), Vector3(0, 1, 0), 1e-5f));

    GameObject* pill = w.Create("Pill");
    pill->transform()->set_position({10, 0, 0});
    auto* cap = pill->AddComponent<CapsuleCollider>();
    cap->set_radius(0.5f);
    // The height includes the round caps: a height of 3 puts the top at 1.5, and the straight part
    // runs from -1 to 1. A point beside it at y = 0.5 therefore maps to the side wall, one radius
    // out.
    cap->set_height(3.0f);
    EXPECT_TRUE(Approximately(cap->ClosestPoint({10, 10, 0}), Vector3(10, 1.5f, 0), 1e-5f));
    EXPECT_TRUE(Approximately(cap->ClosestPoint({12, 0.5f, 0}), Vector3(10.5f, 0.5f, 0), 1e-5f));
    EXPECT_TRUE(Approximately(cap->bounds().size(), Vector3(1, 3, 1), 1e-5f));

    // Comes last, since the earlier checks need the collider enabled.
    box->set_enabled(false);
    EXPECT_EQ(box->bounds().size(), Vector3::zero) << "a disabled collider has no extent";
    EXPECT_FALSE(box->Raycast(Ray({0, 0, -10}, Vector3::forward), hit, 20.0f));
}

TEST(PhysicsQuery, ScaleIsTakenFromTheTransform) {
    TestWorld w;
    GameObject* parent = w.Create("Parent");
    parent->transform()->set_localScale({2, 3, 2});
    GameObject* ball = Ball(w, "Ball", {0, 0, 0}, 0.5f);
    // With false, the parent's scale reaches the ball, which is what the distance of 8.5 below
    // depends on.
    ball->transform()->SetParent(parent->transform(), false);
    RaycastHit hit;
    // The largest scale axis sets a sphere's radius: 0.5 * 3.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, -10), Vector3::forward, &hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    // Back at unit scale the radius is 0.5 again and the near side moves from z = -1.5 to -0.5.
    // The ball itself is not touched, so the change has to reach its collider through the parent.
    parent->transform()->set_localScale({1, 1, 1});
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, -10), Vector3::forward, &hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

}  // namespace
}  // namespace zorvan::test::physics
