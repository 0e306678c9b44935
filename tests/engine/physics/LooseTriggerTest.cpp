// Kinematic bodies whose only colliders are triggers (shots) find their own contacts outside
// Bullet's broadphase: everything that meets them must still hear of it, each way.
#include <gtest/gtest.h>

#include "engine/core/reflection/TypeRegistry.h"
#include "engine/physics/Joint.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace zorvan::test::physics {
namespace {

using Log = std::vector<std::string>;

GameObject* Shot(TestWorld& w, const std::string& name, Vector3 at, Rigidbody** body = nullptr) {
    GameObject* go = Ball(w, name, at, 0.2f, true);
    Rigidbody* rb = Body(go, true, false);
    if (body) *body = rb;
    return go;
}

Log Both(const std::string& a, const std::string& b, const char* kind = "trigger") {
    return {"a: " + std::string(kind) + " enter " + b, "b: " + std::string(kind) + " enter " + a};
}

// What meets a shot that stays where it is, and is heard on both sides.
struct StillCase {
    const char* name;
    std::function<GameObject*(TestWorld&)> make;  // the other party, named "Other"
    int steps;
};

TEST(PhysicsLooseTrigger, AStillShotMeetsWhatComesToIt) {
    const std::vector<StillCase> cases = {
        {"a static trigger around it", [](TestWorld& w) { return Box(w, "Other", {0, 0, 0}, {2, 2, 2}, true); }, 2},
        {"a static solid around it", [](TestWorld& w) { return Box(w, "Other", {0, 0, 0}, {2, 2, 2}); }, 2},
        {"a ball falling onto it", [](TestWorld& w) {
             GameObject* ball = Ball(w, "Other", {0, 2, 0}, 0.3f);
             Body(ball);
             return ball;
         }, 40},
        {"a kinematic box swept through it between two steps", [](TestWorld& w) {
             GameObject* box = Box(w, "Other", {-3, 0, 0}, {0.2f, 1, 1});
             Rigidbody* rb = Body(box, true, false);
             Drive(box, [rb] { rb->MovePosition(rb->position() + Vector3(1.5f, 0, 0)); });
             return box;
         }, 4},
        {"another shot on a layer that meets it", [](TestWorld& w) { return Shot(w, "Other", {0.1f, 0, 0}); }, 2},
    };
    for (const StillCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Log log;
        GameObject* shot = Shot(w, "Shot", {0, 0, 0});
        Record(shot, log, "a");
        Record(c.make(w), log, "b");
        Steps(w, c.steps);
        ASSERT_GE(log.size(), 2u);
        const Log first(log.begin(), log.begin() + 2);
        EXPECT_EQ(first, Both("Shot", "Other"));
    }
}

TEST(PhysicsLooseTrigger, ShotsOnALayerThatIgnoresItselfNeverMeet) {
    TestWorld w;
    Physics::IgnoreLayerCollision(5, 5);
    Log log;
    GameObject* a = Shot(w, "A", {0, 0, 0});
    GameObject* b = Shot(w, "B", {0.1f, 0, 0});
    a->set_layer(5);
    b->set_layer(5);
    Record(a, log, "a");
    Steps(w, 3);
    EXPECT_TRUE(log.empty()) << log.front();
    // Moving one to a layer that meets the other is noticed at the next step.
    b->set_layer(6);
    Steps(w, 2);
    EXPECT_EQ(log, Log{"a: trigger enter B"});
}

// What decides whom a shot may meet (its layer, its detection, whether anything on it listens, the
// other side's layer) can change while it flies; the change holds from the next step, however it
// was made, including a reflected field written straight in memory.
struct FilterChangeCase {
    const char* name;
    bool listening;                                        // recorders on both sides from the start
    std::function<void(GameObject* shot, GameObject* zone, Log& log)> change;  // made inside the zone
    Log after;                                             // heard in the one step after the change
};

void WriteBoolField(Component* c, const std::string& name, bool value) {
    for (const FieldInfo* f : TypeRegistry::Get().Of(c)->AllFields())
        if (f->name == name) {
            *static_cast<bool*>(const_cast<void*>(f->Address(c))) = value;
            return;
        }
    ADD_FAILURE() << "no field " << name;
}

TEST(PhysicsLooseTrigger, AFilterChangedInFlightHoldsFromTheNextStep) {
    const Log exits = {"a: trigger exit Zone", "b: trigger exit Shot"};
    const std::vector<FilterChangeCase> cases = {
        {"the shot moved to a layer the zone ignores", true, [](GameObject* shot, GameObject*, Log&) { shot->set_layer(5); }, exits},
        {"the zone moved to a layer the shot ignores", true, [](GameObject*, GameObject* zone, Log&) { zone->set_layer(5); }, exits},
        {"detection switched off by its setter", true,
         [](GameObject* shot, GameObject*, Log&) { shot->GetComponent<Rigidbody>()->set_detectCollisions(false); }, exits},
        {"detection switched off through its reflected field", true,
         [](GameObject* shot, GameObject*, Log&) { WriteBoolField(shot->GetComponent<Rigidbody>(), "detectCollisions", false); }, exits},
        {"a listener added to a shot nobody heard", false, [](GameObject* shot, GameObject*, Log& log) { Record(shot, log, "a"); },
         {"a: trigger enter Zone"}},
    };
    for (const FilterChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Physics::IgnoreLayerCollision(5, 0);
        Log log;
        Rigidbody* rb = nullptr;
        GameObject* shot = Shot(w, "Shot", {-1.5f, 0, 0}, &rb);
        // Driven from elsewhere: a script on the shot would count as a listener.
        Drive(Box(w, "Mover", {50, 50, 0}, {1, 1, 1}), [rb] { rb->MovePosition(rb->position() + Vector3(0.05f, 0, 0)); });
        GameObject* zone = Box(w, "Zone", {0, 0, 0}, {2, 2, 2}, true);
        if (c.listening) {
            Record(shot, log, "a");
            Record(zone, log, "b");
        }
        Steps(w, 12);  // well inside by now, and far from the other side
        EXPECT_EQ(log, c.listening ? Both("Shot", "Zone") : Log{});
        log.clear();
        c.change(shot, zone, log);
        Steps(w, 1);
        EXPECT_EQ(log, c.after);
        log.clear();
        Steps(w, 3);
        EXPECT_TRUE(log.empty()) << log.front();
    }
}

TEST(PhysicsLooseTrigger, LeavingIsHeardOnceTheOverlapEnds) {
    TestWorld w;
    Log log;
    Rigidbody* rb = nullptr;
    GameObject* shot = Shot(w, "Shot", {0, 0, 0}, &rb);
    Record(shot, log, "a");
    Record(Box(w, "Zone", {0, 0, 0}, {1, 1, 1}, true), log, "b");
    Steps(w, 2);
    rb->set_position({5, 0, 0});  // a teleport, as through a portal
    Steps(w, 2);
    const Log expected = {"a: trigger enter Zone", "b: trigger enter Shot", "a: trigger exit Zone", "b: trigger exit Shot"};
    EXPECT_EQ(log, expected);
}

TEST(PhysicsLooseTrigger, QueriesFindShots) {
    TestWorld w;
    Shot(w, "Shot", {0, 0, 5});
    Steps(w, 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), &hit, 10.0f, LayerMask::DefaultRaycastLayers, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject()->name, "Shot");
    EXPECT_NEAR(hit.distance, 4.8f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), &hit, 10.0f, LayerMask::DefaultRaycastLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}), 10.0f, LayerMask::DefaultRaycastLayers, QueryTriggerInteraction::Collide).size(), 1u);
    const auto near = Physics::OverlapSphere({0, 0, 5.3f}, 0.2f, LayerMask::Everything, QueryTriggerInteraction::Collide);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->gameObject()->name, "Shot");
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5.3f}, 0.2f, LayerMask::Everything, QueryTriggerInteraction::Ignore).empty());
}

// A shot's body keeps everything a kinematic body has: the velocity of its last move, and joints.
TEST(PhysicsLooseTrigger, AShotsBodyIsAFullKinematicBody) {
    TestWorld w;
    Rigidbody* rb = nullptr;
    Shot(w, "Shot", {0, 0, 0}, &rb);
    Drive(rb->gameObject(), [rb] { rb->MovePosition(rb->position() + Vector3(0.2f, 0, 0)); });
    Steps(w, 3);
    EXPECT_NEAR(rb->velocity().x, 10.0f, 1e-3f);  // 0.2 a step of 0.02 s

    GameObject* weight = Ball(w, "Weight", {rb->position().x, -1, 0}, 0.2f);
    Rigidbody* hanging = Body(weight);
    weight->AddComponent<FixedJoint>()->connectedBody = rb;
    Steps(w, 25);
    // Held below the shot, which has moved on by half a second's flight; the joint follows a step behind.
    EXPECT_NEAR(weight->transform()->position().y, -1.0f, 0.05f);
    EXPECT_NEAR(weight->transform()->position().x, rb->position().x, 0.25f);
    EXPECT_GT(hanging->velocity().x, 5.0f);
}

// Switching kind moves a shot between the layer trees and Bullet's world; it is found either way.
TEST(PhysicsLooseTrigger, AShotMadeDynamicAndKinematicAgainIsStillFound) {
    TestWorld w;
    Log log;
    Record(Box(w, "Zone", {0, 0, 0}, {3, 0.5f, 3}, true), log, "zone");
    Rigidbody* rb = nullptr;
    Shot(w, "Shot", {0, 2, 0}, &rb);
    Steps(w, 2);
    rb->set_isKinematic(false);
    rb->set_useGravity(true);
    Steps(w, 40);  // falls through the zone
    ASSERT_LT(rb->position().y, -1.0f);
    rb->set_isKinematic(true);
    rb->set_position({0, 0, 0});  // back inside
    Steps(w, 2);
    const Log expected = {"zone: trigger enter Shot", "zone: trigger exit Shot", "zone: trigger enter Shot"};
    EXPECT_EQ(log, expected);
}

// What a shot does to itself: jumps, flying in company, switching detection off, gaining and losing
// a solid collider. `act` runs after two steps; the log is checked whole.
struct OwnCase {
    const char* name;
    std::function<void(TestWorld&)> scene;  // besides the shot "Shot" at the origin
    std::function<void(TestWorld&, Rigidbody*)> act;
    Log expected;
};

TEST(PhysicsLooseTrigger, WhatAShotDoesToItselfIsHeardAsItHappens) {
    auto wall = [](TestWorld& w) { Box(w, "Wall", {1, 0, 0}, {0.05f, 2, 2}, true); };
    auto zone = [](TestWorld& w) { Box(w, "Wall", {0, 0, 0}, {2, 2, 2}, true); };
    const std::vector<OwnCase> cases = {
        // A jump is not a flight: what lies between the two places is never met (a portal's exit).
        {"its body set past a wall", wall, [](TestWorld&, Rigidbody* rb) { rb->set_position({2, 0, 0}); }, {}},
        {"its transform set past a wall", wall, [](TestWorld&, Rigidbody* rb) { rb->transform()->set_position({2, 0, 0}); }, {}},
        {"flown through a wall", wall,
         [](TestWorld&, Rigidbody* rb) { Drive(rb->gameObject(), [rb] { rb->MovePosition(rb->position() + Vector3(0.8f, 0, 0)); }); },
         {"a: trigger enter Wall", "a: trigger exit Wall"}},
        // Both shots find the pair in their own search: it is still one contact, heard once a side.
        {"flying beside another shot", [](TestWorld& w) { Shot(w, "Other", {0.1f, 0, 0}); },
         [](TestWorld&, Rigidbody* rb) {
             auto* other = GameObject::Find("Other")->GetComponent<Rigidbody>();
             Drive(rb->gameObject(), [rb, other] {
                 rb->MovePosition(rb->position() + Vector3(0.8f, 0, 0));
                 other->MovePosition(other->position() + Vector3(0.8f, 0, 0));
             });
         },
         {"a: trigger enter Other"}},
        {"detecting nothing inside a zone", zone, [](TestWorld&, Rigidbody* rb) { rb->set_detectCollisions(false); },
         {"a: trigger enter Wall", "a: trigger exit Wall"}},
        // Its trigger stays the same collider in the same place: the contact goes on. (The solid
        // hangs outside the zone, so it makes no contact of its own.)
        {"given a solid collider and losing it inside a zone", zone,
         [](TestWorld& w, Rigidbody* rb) {
             GameObject* hull = w.Create("Hull", rb->transform());
             hull->transform()->set_localPosition({5, 0, 0});
             hull->AddComponent<BoxCollider>()->set_size({0.1f, 0.1f, 0.1f});
             Steps(w, 2);
             Object::Destroy(hull);
         },
         {"a: trigger enter Wall"}},
    };
    for (const OwnCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Log log;
        Rigidbody* rb = nullptr;
        Record(Shot(w, "Shot", {0, 0, 0}, &rb), log, "a");
        c.scene(w);
        Steps(w, 2);
        c.act(w, rb);
        Steps(w, 6);
        EXPECT_EQ(log, c.expected);
    }
}

}  // namespace
}  // namespace zorvan::test::physics
