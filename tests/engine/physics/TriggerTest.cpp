#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace zorvan::test::physics {
namespace {

using Log = std::vector<std::string>;

// A body crossing a trigger once, however it moves, is seen entering and leaving exactly once.
struct CrossingCase {
    const char* name;
    bool kinematic;
    float speed;        // units per second along +x for kinematic bodies; dynamic ones fall
    float thickness;    // of the trigger along the motion
    float radius;       // of the moving sphere
};

TEST(PhysicsTrigger, CrossingGivesOneEnterAndOneExit) {
    const std::vector<CrossingCase> cases = {
        {"falling ball", false, 0.0f, 1.0f, 0.5f},
        {"slow kinematic", true, 2.0f, 1.0f, 0.3f},
        {"fast shot through a thin trigger", true, 40.0f, 0.05f, 0.1f},
        {"fast shot through a thick trigger", true, 40.0f, 2.0f, 0.1f},
    };
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Log log;
        GameObject* zone = c.kinematic ? Box(w, "Zone", {0, 0, 0}, {c.thickness, 3, 3}, true) : Box(w, "Zone", {0, 0, 0}, {3, c.thickness, 3}, true);
        Record(zone, log, "zone");
        GameObject* mover = Ball(w, "Mover", c.kinematic ? Vector3(-3.0f, 0, 0) : Vector3(0, 4, 0), c.radius);
        Rigidbody* rb = Body(mover, c.kinematic, !c.kinematic);
        Record(mover, log, "mover");
        std::vector<float> enterAt;
        zone->GetComponent<ContactRecorder>()->onTriggerEnter = [&](Collider*) { enterAt.push_back(mover->transform()->position().x); };
        if (c.kinematic)
            Drive(mover, [&] { rb->MovePosition(rb->position() + Vector3(c.speed * Time::fixedDeltaTime(), 0, 0)); });
        Steps(w, c.kinematic ? static_cast<int>(6.0f / (c.speed * 0.02f)) + 2 : 120);
        const Log expected = {"zone: trigger enter Mover", "mover: trigger enter Zone", "zone: trigger exit Mover",
                              "mover: trigger exit Zone"};
        EXPECT_EQ(log, expected);
        if (c.kinematic) {
            EXPECT_GT(mover->transform()->position().x, 2.5f) << "the mover reached the far side";
            ASSERT_EQ(enterAt.size(), 1u);
            // The enter comes in the step that crossed the near face, not later.
            EXPECT_LT(enterAt[0], -c.thickness * 0.5f - c.radius + c.speed * 0.02f + 1e-3f);
        }
    }
}

// A fast trigger ball jumps clean over each target between two steps (0.8 units a step, never
// overlapping it at a step's end), so only its sweep can meet it: the sweep must meet exactly the
// shapes its path touches, of every kind, and never what the layer rules keep apart.
struct SweepCase {
    const char* name;
    float pathY;   // the ball (radius 0.1) flies along +x at this height, z = 0
    bool expectEnter;
    const char* heard;  // the target collider's object the ball must hear
};

GameObject* SweepTarget(TestWorld& w, const std::string& kind) {
    if (kind == "box") return Box(w, "Target", {0, 0, 0}, {0.05f, 2, 2}, true);  // top at y = 1
    if (kind == "sphere") return Ball(w, "Target", {0, 0, 0}, 0.3f, true);
    if (kind == "capsule") {
        GameObject* go = w.Create("Target");
        auto* c = go->AddComponent<CapsuleCollider>();
        c->set_radius(0.2f);
        c->set_height(2.0f);  // caps centred at y = +-0.8
        c->set_isTrigger(true);
        return go;
    }
    if (kind == "mesh") {
        GameObject* go = w.Create("Target");
        go->transform()->set_rotation(Quaternion::Euler(0, 90, 0));  // the unit quad across the path
        auto* m = go->AddComponent<MeshCollider>();
        m->primitive = "Quad";
        m->set_isTrigger(true);
        return go;
    }
    // A body of two thin solid slats one above the other: the ball names the one it crosses.
    GameObject* go = w.Create("Slats");
    Body(go, false, false);
    for (float y : {0.5f, -0.5f}) {
        GameObject* slat = w.Create(y > 0 ? "Upper" : "Lower");
        slat->transform()->SetParent(go->transform(), false);
        slat->transform()->set_localPosition({0, y, 0});
        slat->AddComponent<BoxCollider>()->set_size({0.05f, 0.4f, 2});
    }
    return go;
}

TEST(PhysicsTrigger, AFastBallsSweepMeetsWhatItsPathTouches) {
    const std::vector<std::pair<std::string, std::vector<SweepCase>>> targets = {
        {"box", {{"through the middle", 0.0f, true, "Target"}, {"grazing the top edge", 1.08f, true, "Target"},
                 {"just over the top", 1.12f, false, ""}}},
        {"sphere", {{"overlapping the rim", 0.38f, true, "Target"}, {"just clear of it", 0.42f, false, ""}}},
        {"capsule", {{"across the side", 0.0f, true, "Target"}, {"clipping the round cap", 1.05f, true, "Target"},
                     {"over the cap", 1.25f, false, ""}}},
        {"mesh", {{"through the quad", 0.0f, true, "Target"}, {"over the quad", 0.65f, false, ""}}},
        {"body", {{"through the lower slat", -0.5f, true, "Lower"}, {"between the slats", 0.0f, false, ""}}},
    };
    for (const auto& [kind, cases] : targets)
        for (const SweepCase& c : cases) {
            SCOPED_TRACE(kind + ": " + c.name);
            TestWorld w;
            SweepTarget(w, kind);
            GameObject* ball = Ball(w, "Ball", {-2.0f, c.pathY, 0}, 0.1f, true);
            Rigidbody* rb = Body(ball, true, false);
            Log log;
            Record(ball, log, "ball");
            Drive(ball, [&] { rb->MovePosition(rb->position() + Vector3(0.8f, 0, 0)); });
            Steps(w, 6);
            ASSERT_GT(ball->transform()->position().x, 2.0f);
            const Log expected = c.expectEnter ? Log{std::string("ball: trigger enter ") + c.heard, std::string("ball: trigger exit ") + c.heard}
                                               : Log{};
            EXPECT_EQ(log, expected);
        }
}

TEST(PhysicsTrigger, ASweepNeverMeetsALayerItsLayerIgnores) {
    TestWorld w;
    GameObject* wall = Box(w, "Wall", {0, 0, 0}, {0.05f, 2, 2}, true);
    wall->set_layer(3);
    GameObject* ball = Ball(w, "Ball", {-2.0f, 0, 0}, 0.1f, true);
    ball->set_layer(4);
    Rigidbody* rb = Body(ball, true, false);
    Physics::IgnoreLayerCollision(3, 4);
    Log log;
    Record(ball, log, "ball");
    Record(wall, log, "wall");
    float direction = 1.0f;
    Drive(ball, [&] { rb->MovePosition(rb->position() + Vector3(0.8f * direction, 0, 0)); });
    Steps(w, 6);
    EXPECT_TRUE(log.empty()) << log.front();
    // The same crossing back, with the layers allowed again, is heard on both sides.
    Physics::IgnoreLayerCollision(3, 4, false);
    direction = -1.0f;
    Steps(w, 6);
    EXPECT_EQ(log.size(), 4u);
}

// Each shot hears one enter and one exit per wall, and the exit comes in the first step that finds
// the shot clear of the wall, even when a step carries it from inside the wall to beyond it.
class WallTally : public Behaviour {
public:
    std::map<std::pair<int, int>, std::pair<int, int>>* counts = nullptr;  // (shot, wall) -> (enters, exits)
    std::vector<float>* lateExits = nullptr;
    int shot = 0;
    void OnTriggerEnter(Collider* wall) override { ++(*counts)[{shot, WallOf(wall)}].first; }
    void OnTriggerExit(Collider* wall) override {
        ++(*counts)[{shot, WallOf(wall)}].second;
        // Touching means within radius + half thickness (0.125) of the wall. The last step that touched
        // or crossed it ended at most 0.125 + 0.8 past it, and the exit comes one step (0.8) later.
        const float past = transform()->position().x - wall->transform()->position().x;
        if (past > 0.125f + 1.6f + 1e-3f) lateExits->push_back(past);
    }
    static int WallOf(Collider* c) { return static_cast<int>(std::lround(c->transform()->position().x)); }
};

TEST(PhysicsTrigger, VolleyThroughThinWallsHearsEveryWallOnce) {
    TestWorld w;
    constexpr int kWalls = 12, kShots = 40;
    for (int i = 0; i < kWalls; ++i) Box(w, "Wall", {2.0f + 2.0f * i, 0, 0}, {0.05f, 6, 6}, true);
    std::map<std::pair<int, int>, std::pair<int, int>> counts;
    std::vector<float> late;
    std::vector<Rigidbody*> shots;
    for (int i = 0; i < kShots; ++i) {
        GameObject* s = Ball(w, "Shot", {0.3f + 0.02f * i, -2.0f + 0.5f * (i % 8), -2.0f + 0.8f * (i / 8)}, 0.1f);
        shots.push_back(Body(s, true));
        auto* t = s->AddComponent<WallTally>();
        t->counts = &counts;
        t->lateExits = &late;
        t->shot = i;
    }
    Drive(w.Create("Gun"), [&] {
        for (Rigidbody* rb : shots) rb->MovePosition(rb->position() + Vector3(0.8f, 0, 0));
    });
    Steps(w, 40);
    ASSERT_GT(shots[0]->position().x, 2.0f * kWalls + 3.0f);
    for (int i = 0; i < kShots; ++i)
        for (int wall = 2; wall <= 2 * kWalls; wall += 2) {
            auto it = counts.find({i, wall});
            ASSERT_NE(it, counts.end()) << "shot " << i << " missed the wall at " << wall;
            EXPECT_EQ(it->second, std::make_pair(1, 1)) << "shot " << i << ", wall at " << wall;
        }
    EXPECT_TRUE(late.empty()) << late.size() << " exits came late, the first " << late[0] << " past the wall";
}

TEST(PhysicsTrigger, KinematicBodyAgainstStaticTrigger) {
    TestWorld w;
    Log log;
    GameObject* zone = Box(w, "Zone", {0, 0, 0}, {1, 1, 1}, true);
    Record(zone, log, "zone");
    GameObject* k = Box(w, "Platform", {3, 0, 0}, {1, 1, 1});
    Rigidbody* rb = Body(k, true);
    Steps(w, 3);
    EXPECT_TRUE(log.empty());
    rb->MovePosition({0.2f, 0, 0});
    Steps(w, 2);
    EXPECT_EQ(log, Log({"zone: trigger enter Platform"}));
    EXPECT_NEAR(k->transform()->position().x, 0.2f, 1e-5f) << "MovePosition reaches its target in one step";
}

// Solid pairs need a dynamic body to make a collision; any body makes a trigger pair.
struct KinematicPairCase {
    const char* name;
    bool otherHasBody;
    bool otherIsTrigger;
    bool moverIsTrigger;
    Log expected;
};

TEST(PhysicsTrigger, KinematicPairsOnlyMeetThroughTriggers) {
    const std::vector<KinematicPairCase> cases = {
        {"kinematic into a static solid", false, false, false, {}},
        {"kinematic into a kinematic solid", true, false, false, {}},
        {"kinematic into a kinematic trigger", true, true, false, {"other: trigger enter Mover"}},
        {"kinematic trigger into a static solid", false, false, true, {"other: trigger enter Mover"}},
        {"kinematic trigger into a kinematic trigger", true, true, true, {"other: trigger enter Mover"}},
    };
    for (const KinematicPairCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Log log;
        GameObject* other = Box(w, "Other", {0, 0, 0}, {1, 1, 1}, c.otherIsTrigger);
        if (c.otherHasBody) Body(other, true);
        Record(other, log, "other");
        GameObject* mover = Box(w, "Mover", {5, 0, 0}, {1, 1, 1}, c.moverIsTrigger);
        Rigidbody* rb = Body(mover, true);
        Steps(w, 1);
        rb->MovePosition({0.5f, 0, 0});
        Steps(w, 3);
        EXPECT_EQ(log, c.expected);
    }
}

TEST(PhysicsTrigger, TwoStaticCollidersNeverTouch) {
    TestWorld w;
    Log log;
    Record(Box(w, "Zone", {0, 0, 0}, {2, 2, 2}, true), log, "zone");
    Record(Box(w, "Wall", {0.5f, 0, 0}, {1, 1, 1}), log, "wall");
    Steps(w, 5);
    EXPECT_TRUE(log.empty());
}

// Portals are re-armed by disabling and enabling their triggers in one call: whatever already
// overlaps them is entered again, and nothing is told it left.
struct RearmCase {
    const char* name;
    bool dynamicSleeper;  // a dynamic body resting (asleep) inside, else a kinematic one
    bool viaActive;       // deactivate and reactivate the object instead of the component
};

TEST(PhysicsTrigger, RearmingWhileOverlappingGivesAFreshEnter) {
    const std::vector<RearmCase> cases = {
        {"kinematic inside, collider toggled", false, false},
        {"sleeping body inside, collider toggled", true, false},
        {"kinematic inside, object toggled", false, true},
    };
    for (const RearmCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Log log;
        Box(w, "Floor", {0, -0.5f, 0}, {10, 1, 10});
        GameObject* portalA = Box(w, "PortalA", {0, 1, 0}, {2, 2, 2}, true);
        GameObject* portalB = Box(w, "PortalB", {5, 1, 0}, {2, 2, 2}, true);
        Record(portalA, log, "A");
        Record(portalB, log, "B");
        GameObject* hazard = Box(w, "Hazard", {0, 0.5f, 0}, {1, 1, 1});
        Rigidbody* rb = Body(hazard, !c.dynamicSleeper);
        Steps(w, c.dynamicSleeper ? 200 : 3);
        EXPECT_EQ(log, Log({"A: trigger enter Hazard"}));
        if (c.dynamicSleeper) {
            EXPECT_TRUE(rb->IsSleeping());
        }
        log.clear();
        auto* a = portalA->GetComponent<BoxCollider>();
        auto* b = portalB->GetComponent<BoxCollider>();
        if (c.viaActive) {
            portalA->SetActive(false);
            portalB->SetActive(false);
            portalA->SetActive(true);
            portalB->SetActive(true);
        } else {
            a->set_enabled(false);
            b->set_enabled(false);
            a->set_enabled(true);
            b->set_enabled(true);
        }
        Steps(w, 3);
        EXPECT_EQ(log, Log({"A: trigger enter Hazard"}));
    }
}

TEST(PhysicsTrigger, DisabledColliderDropsContactsSilently) {
    TestWorld w;
    Log log;
    GameObject* zone = Box(w, "Zone", {0, 0, 0}, {2, 2, 2}, true);
    Record(zone, log, "zone");
    GameObject* k = Box(w, "Crate", {0, 0, 0}, {1, 1, 1});
    Body(k, true);
    Steps(w, 2);
    ASSERT_EQ(log, Log({"zone: trigger enter Crate"}));
    zone->GetComponent<BoxCollider>()->set_enabled(false);
    Steps(w, 3);
    EXPECT_EQ(log, Log({"zone: trigger enter Crate"})) << "no exit for a disabled collider";
    auto inside = Physics::OverlapSphere({0, 0, 0}, 0.1f, LayerMask::Everything, QueryTriggerInteraction::Collide);
    ASSERT_EQ(inside.size(), 1u) << "the disabled trigger is out of the world";
    EXPECT_EQ(inside[0]->gameObject()->name, "Crate");
    zone->GetComponent<BoxCollider>()->set_enabled(true);
    Steps(w, 2);
    EXPECT_EQ(log, Log({"zone: trigger enter Crate", "zone: trigger enter Crate"}));
}

// A trigger on a child of a body follows the body, and the body's object hears about it too.
TEST(PhysicsTrigger, ChildTriggerFollowsItsBodyAndReportsToTheBodyObject) {
    TestWorld w;
    Log log;
    GameObject* zone = Box(w, "Zone", {0, -3, 0}, {4, 1, 4}, true);
    Record(zone, log, "zone");
    GameObject* body = Box(w, "Body", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    Body(body);
    Record(body, log, "body");
    GameObject* sensor = Ball(w, "Sensor", {0, 0, 0}, 0.4f, true);
    sensor->transform()->SetParent(body->transform());
    sensor->transform()->set_localPosition({0, -1.0f, 0});
    Record(sensor, log, "sensor");
    Steps(w, 30);
    // The sensor reaches the zone well before the body's own box does.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "zone: trigger enter Sensor");
    EXPECT_EQ(log[1], "sensor: trigger enter Zone");
    EXPECT_EQ(log[2], "body: trigger enter Zone");
    EXPECT_NEAR(sensor->transform()->position().y - body->transform()->position().y, -1.0f, 1e-4f);
}

}  // namespace
}  // namespace zorvan::test::physics
