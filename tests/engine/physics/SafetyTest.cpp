/*
 * Feeds NaN, infinity and a zero mass into bodies, colliders, transforms and gravity, and checks
 * that the simulation carries on from its last usable values. The two table-driven tests build a
 * new world per case, apply one bad call through a stored lambda, step on, and then read both the
 * error log and the resulting state. The later tests follow a bad pose over time: a static
 * collider that keeps its old place, and bodies that stay out of the simulation until their
 * transform is finite again. Error counts matter as much as values, because a pose that stays bad
 * for many steps must be reported once and not once per step.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace zorvan::test::physics {
namespace {

// Comparisons such as x < 0 or x > max are false for NaN, so a plain range check lets it through,
// while infinity does compare. Using both values exercises refusals that have to test for
// finiteness itself.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The lambda gets both the object and its body because some cases go in through the transform and
// others through the Rigidbody. The kinematic flag picks the kind of body that the call is tried
// on, and also decides whether a landing can be expected afterwards.
struct PoisonCase {
    const char* name;
    bool kinematic;
    std::function<void(GameObject*, Rigidbody*)> poison;
};

// One bad component is enough to fail, so {0, kNaN, 0} is not finite.
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Every way a non-finite number can reach the simulation is refused with one line naming the
// object, and neither that body nor the rest of the world is harmed.
TEST(PhysicsSafety, NonFiniteInputIsRefusedOnce) {
    const std::vector<PoisonCase> cases = {
        {"velocity", false, [](GameObject*, Rigidbody* rb) { rb->set_velocity({kNaN, 0, 0}); }},
        {"angular velocity", false, [](GameObject*, Rigidbody* rb) { rb->set_angularVelocity({0, kInf, 0}); }},
        {"force", false, [](GameObject*, Rigidbody* rb) { rb->AddForce({0, kInf, 0}, ForceMode::Impulse); }},
        {"torque", false, [](GameObject*, Rigidbody* rb) { rb->AddTorque({kNaN, 0, 0}); }},
        {"force at a position", false, [](GameObject*, Rigidbody* rb) { rb->AddForceAtPosition({1, 0, 0}, {kNaN, 0, 0}); }},
        {"explosion", false, [](GameObject*, Rigidbody* rb) { rb->AddExplosionForce(kNaN, {0, 0, 0}, 5); }},
        {"move position", true, [](GameObject*, Rigidbody* rb) { rb->MovePosition({0, kNaN, 0}); }},
        {"move rotation", true, [](GameObject*, Rigidbody* rb) { rb->MoveRotation(Quaternion(kNaN, 0, 0, 1)); }},
        {"body position", false, [](GameObject*, Rigidbody* rb) { rb->set_position({kInf, 0, 0}); }},
        {"transform of a dynamic body", false, [](GameObject* go, Rigidbody*) { go->transform()->set_position({kNaN, 1, 1}); }},
        {"transform of a kinematic body", true, [](GameObject* go, Rigidbody*) { go->transform()->set_position({kNaN, 1, 1}); }},
    };
    for (const PoisonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The error count below has to cover this case alone, so the world and its log are not
        // shared between cases.
        TestWorld w;
        Box(w, "Floor", {0, -0.5f, 0}, {20, 1, 20});
        GameObject* victim = Box(w, "Victim", {0, 2, 0}, {1, 1, 1});
        Rigidbody* rb = Body(victim, c.kinematic);
        GameObject* bystander = Ball(w, "Bystander", {5, 3, 0});
        Body(bystander);
        // The victim is already being simulated at a good pose when the bad value arrives.
        // Starting out at a bad pose is a different path, covered by
        // BodyCreatedAtNaNWaitsForAUsablePose.
        Steps(w, 2);
        c.poison(victim, rb);
        // The transform cases leave the bad value in place with no further call, so these steps
        // give a repeated report sixty chances to show up. They also leave time to land: the
        // victim drops 1.5 units, about 0.55 s or 28 steps of 0.02 s.
        Steps(w, 60);
        const auto errors = Errors(w);
        // Has to be an ASSERT, since errors[0] is read on the next line.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("'Victim'"), std::string::npos) << errors[0];
        EXPECT_TRUE(Finite(rb->position()));
        EXPECT_TRUE(Finite(rb->velocity()));
        EXPECT_TRUE(Finite(victim->transform()->position())) << "the simulation's pose is written back";
        // Gravity does not move a kinematic body, so only the dynamic victim can be expected on
        // the floor. The floor's top is at y = -0.5 + 0.5 = 0, which puts the centre of a unit box
        // at 0.5.
        if (!c.kinematic) {
            EXPECT_NEAR(victim->transform()->position().y, 0.5f, 0.05f) << "it still falls and lands";
        }
        EXPECT_NEAR(bystander->transform()->position().y, 0.5f, 0.05f) << "the rest of the world goes on";
    }
}

// Shape and material setters refuse a non-finite value the same way: one line naming the call
// and the object, and the old value stays.
TEST(PhysicsSafety, ColliderAndBodySettersRefuseNonFiniteValues) {
    // The call string doubles as the expected start of the error line, so it must match the logged
    // name exactly. The unchanged check compares with a known value where the test has one, such
    // as the size given to Box, and otherwise only asks that the value read back is finite.
    struct SetterCase {
        const char* call;
        std::function<void(GameObject*)> poison;
        std::function<bool(GameObject*)> unchanged;
    };
    const std::vector<SetterCase> cases = {
        {"BoxCollider.size", [](GameObject* g) { g->GetComponent<BoxCollider>()->set_size({1, kNaN, 1}); },
         [](GameObject* g) { return g->GetComponent<BoxCollider>()->size() == Vector3(1, 1, 1); }},
        {"BoxCollider.center", [](GameObject* g) { g->GetComponent<BoxCollider>()->set_center({kInf, 0, 0}); },
         [](GameObject* g) { return g->GetComponent<BoxCollider>()->center() == Vector3::zero; }},
        {"Collider.friction", [](GameObject* g) { g->GetComponent<BoxCollider>()->set_friction(kNaN); },
         [](GameObject* g) { return std::isfinite(g->GetComponent<BoxCollider>()->friction()); }},
        {"Collider.bounciness", [](GameObject* g) { g->GetComponent<BoxCollider>()->set_bounciness(-kInf); },
         [](GameObject* g) { return std::isfinite(g->GetComponent<BoxCollider>()->bounciness()); }},
        {"SphereCollider.radius", [](GameObject* g) { g->AddComponent<SphereCollider>()->set_radius(kNaN); },
         [](GameObject* g) { return g->GetComponent<SphereCollider>()->radius() == 0.5f; }},
        {"SphereCollider.center", [](GameObject* g) { g->AddComponent<SphereCollider>()->set_center({0, 0, kNaN}); },
         [](GameObject* g) { return g->GetComponent<SphereCollider>()->center() == Vector3::zero; }},
        {"CapsuleCollider.height", [](GameObject* g) { g->AddComponent<CapsuleCollider>()->set_height(kInf); },
         [](GameObject* g) { return std::isfinite(g->GetComponent<CapsuleCollider>()->height()); }},
        {"CapsuleCollider.radius", [](GameObject* g) { g->AddComponent<CapsuleCollider>()->set_radius(kNaN); },
         [](GameObject* g) { return std::isfinite(g->GetComponent<CapsuleCollider>()->radius()); }},
        {"CapsuleCollider.center", [](GameObject* g) { g->AddComponent<CapsuleCollider>()->set_center({kNaN, 0, 0}); },
         [](GameObject* g) { return g->GetComponent<CapsuleCollider>()->center() == Vector3::zero; }},
        {"Rigidbody.drag", [](GameObject* g) { g->GetComponent<Rigidbody>()->set_drag(kNaN); },
         [](GameObject* g) { return std::isfinite(g->GetComponent<Rigidbody>()->drag()); }},
        {"Rigidbody.angularDrag", [](GameObject* g) { g->GetComponent<Rigidbody>()->set_angularDrag(kInf); },
         [](GameObject* g) { return std::isfinite(g->GetComponent<Rigidbody>()->angularDrag()); }},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.call);
        TestWorld w;
        GameObject* crate = Box(w, "Crate", {0, 2, 0}, {1, 1, 1});
        Body(crate);
        Steps(w, 1);
        c.poison(crate);
        // A bad value that got into the shape or the body would have these steps to spread to the
        // pose, which is checked last.
        Steps(w, 2);
        const auto errors = Errors(w);
        ASSERT_EQ(errors.size(), 1u);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // "starts with" test and not a search of the whole line.
        EXPECT_EQ(errors[0].rfind(std::string(c.call) + " on 'Crate' refused a non-finite ", 0), 0u) << errors[0];
        EXPECT_TRUE(c.unchanged(crate));
        EXPECT_TRUE(Finite(crate->transform()->position()));
    }
}

// The ray runs along +z from the origin and meets the wall's near face: 5 - 0.5 = 4.5 at first,
// and 8 - 0.5 = 7.5 after the valid move. Ten steps and a sync all see the same bad pose, yet one
// error is expected; the valid pose in between is what lets the second fault raise the total to 2.
TEST(PhysicsSafety, StaticColliderMovedToNaNKeepsItsPlace) {
    TestWorld w;
    GameObject* wall = Box(w, "Wall", {0, 0, 5}, {4, 4, 1});
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward));
    wall->transform()->set_position({kNaN, 0, 5});
    Steps(w, 10);
    Physics::SyncTransforms();
    EXPECT_EQ(Errors(w).size(), 1u);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // A valid pose is taken up again, and a later fault is reported again.
    wall->transform()->set_position({0, 0, 8});
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, &hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
    wall->transform()->set_position({0, kInf, 8});
    Physics::SyncTransforms();
    EXPECT_EQ(Errors(w).size(), 2u);
}

// The body is absent from the simulation, not parked at some default place, until the transform is
// usable. Ten steps of free fall then give about 9.81 * 0.2 = 1.96 units per second downwards,
// well past the limit of 1.
TEST(PhysicsSafety, BodyCreatedAtNaNWaitsForAUsablePose) {
    TestWorld w;
    GameObject* crate = Box(w, "Crate", {kNaN, 0, 0}, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    Steps(w, 10);
    EXPECT_EQ(Errors(w).size(), 1u);
    EXPECT_EQ(World().bodiesInWorld(), 0u);
    crate->transform()->set_position({0, 10, 0});
    Steps(w, 10);
    EXPECT_EQ(World().bodiesInWorld(), 1u);
    EXPECT_LT(rb->velocity().y, -1.0f);
}

TEST(PhysicsSafety, BodyWaitingForAUsablePoseSurvivesASceneLoad) {
    RegisterSceneLogger();
    TestWorld w(Fixture("physics"));
    ASSERT_TRUE(w.Load("Scenes/Below.json"));
    GameObject* crate = Box(w, "Crate", {0, 0, 0}, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    GameObject* sensor = Ball(w, "Sensor", {0, 0, 0}, 0.3f, true);
    // Passing false keeps the sensor's local pose, here zero, so its centre coincides with the
    // crate's. The overlap query at the end relies on that to find both colliders at one point.
    sensor->transform()->SetParent(crate->transform(), false);
    Object::DontDestroyOnLoad(crate);
    Steps(w, 2);
    // Rebuilt (for the kinematic switch) at a bad pose: the body waits outside the simulation.
    crate->transform()->set_position({kNaN, 0, 0});
    rb->set_isKinematic(true);
    Steps(w, 2);
    EXPECT_EQ(World().bodiesInWorld(), 0u);
    // The load happens while the body is waiting outside the simulation, and the switch back to
    // dynamic follows while the pose is still bad. Only the later move to y = 5 lets the body in
    // again, so it must not hold on to anything from the scene that was unloaded.
    ASSERT_TRUE(w.Load("Scenes/Below.json"));
    rb->set_isKinematic(false);
    Steps(w, 2);
    crate->transform()->set_position({0, 5, 0});
    Steps(w, 120);
    EXPECT_NEAR(crate->transform()->position().y, -2.0f, 0.03f) << "it fell onto the new scene's floor";
    EXPECT_LT(rb->velocity().magnitude(), 0.1f);
    // The sensor is a trigger, so the query has to ask for triggers explicitly to get it back
    // along with the solid crate.
    auto found = Physics::OverlapSphere(sensor->transform()->position(), 0.05f, LayerMask::Everything, QueryTriggerInteraction::Collide);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0]->gameObject(), crate) << "the crate, then its sensor: both where the crate is";
    EXPECT_EQ(found.back()->gameObject(), sensor);
}

// Zero is finite but still no usable mass, so it is tried alongside NaN. The mass stays at 1 and
// gravity at its default, and five steps then show that the pose remains finite.
TEST(PhysicsSafety, BadValuesForPropertiesAreIgnored) {
    TestWorld w;
    GameObject* crate = Box(w, "Crate", {0, 0, 0}, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    rb->set_mass(0.0f);
    rb->set_mass(kNaN);
    EXPECT_FLOAT_EQ(rb->mass(), 1.0f);
    auto* box = crate->GetComponent<BoxCollider>();
    box->set_size({kNaN, 1, 1});
    EXPECT_EQ(box->size(), Vector3(1, 1, 1));
    Physics::set_gravity({0, kNaN, 0});
    EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
    Steps(w, 5);
    EXPECT_TRUE(Finite(crate->transform()->position()));
}

}  // namespace
}  // namespace zorvan::test::physics
