// Bodies come to rest one by one, even beside something that never stops, and wake when anything
// moving meets them, when a script pushes them, or when what held them goes.
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace zorvan::test::physics {
namespace {

using Log = std::vector<std::string>;

// A crate on the floor, and a ball spinning in place just off its side: close enough that Bullet
// counts both in one island, which therefore never sleeps as a whole.
struct Corner {
    TestWorld w;
    GameObject* support = nullptr;
    GameObject* crate = nullptr;
    Rigidbody* crateBody = nullptr;
    Log log;

    explicit Corner(bool withSupport = false) {
        Box(w, "Floor", {0, -0.5f, 0}, {20, 1, 20});
        float y = 0.5f;
        if (withSupport) {
            support = Box(w, "Support", {0, 0.5f, 0}, {1, 1, 1});
            Body(support);
            y = 1.5f;
        }
        crate = Box(w, "Crate", {0, y, 0}, {1, 1, 1});
        crateBody = Body(crate);
        Record(crate, log, "crate");
        GameObject* spinner = Ball(w, "Spinner", {0.8f, y, 0}, 0.2f);
        Rigidbody* spin = Body(spinner, false, false);
        Drive(spinner, [spin] { spin->set_angularVelocity({3, 0, 0}); });
    }
};

TEST(PhysicsRest, ABodyBesideSomethingThatNeverStopsStillSleeps) {
    Corner c;
    Steps(c.w, 50);
    EXPECT_FALSE(c.crateBody->IsSleeping()) << "still settling after a second";
    Steps(c.w, 150);  // calm for more than two seconds
    EXPECT_TRUE(c.crateBody->IsSleeping());
    EXPECT_EQ(World().bodiesAtRestAlone(), 1u);
    // Going to rest is not leaving the floor: no exit, and the contact is still there.
    EXPECT_EQ(c.log, Log{"crate: collision enter Floor"});
}

TEST(PhysicsRest, SomethingMovingIntoARestingBodyPushesIt) {
    Corner c;
    Steps(c.w, 200);
    ASSERT_TRUE(c.crateBody->IsSleeping());
    GameObject* ball = Ball(c.w, "Ball", {0, 0.5f, 3}, 0.3f);
    Rigidbody* rb = Body(ball, false, false);
    rb->set_mass(20);
    rb->set_velocity({0, 0, -6});
    Steps(c.w, 40);
    EXPECT_FALSE(c.crateBody->IsSleeping());
    // Met as the body it is: held still it would have stopped the ball dead instead.
    EXPECT_LT(c.crate->transform()->position().z, -0.5f);
}

TEST(PhysicsRest, AScriptPushWakesAndMovesARestingBody) {
    struct Push {
        const char* name;
        std::function<void(Rigidbody*)> push;
    };
    const std::vector<Push> pushes = {
        {"impulse", [](Rigidbody* rb) { rb->AddForce({0, 0, -40}, ForceMode::Impulse); }},
        {"velocity change at a point", [](Rigidbody* rb) { rb->AddForceAtPosition({0, 0, -4}, rb->position() + Vector3(0, 0.4f, 0), ForceMode::VelocityChange); }},
        {"velocity", [](Rigidbody* rb) { rb->set_velocity({0, 0, -4}); }},
        {"teleport", [](Rigidbody* rb) { rb->set_position(rb->position() + Vector3(0, 2, -1)); }},
    };
    for (const Push& p : pushes) {
        SCOPED_TRACE(p.name);
        Corner c;
        Steps(c.w, 200);
        ASSERT_TRUE(c.crateBody->IsSleeping());
        p.push(c.crateBody);
        Steps(c.w, 10);
        EXPECT_FALSE(c.crateBody->IsSleeping());
        EXPECT_LT(c.crate->transform()->position().z, -0.3f);
    }
}

TEST(PhysicsRest, ARestingBodyFallsWhenWhatHeldItGoes) {
    Corner c(true);
    Steps(c.w, 200);
    ASSERT_TRUE(c.crateBody->IsSleeping());
    ASSERT_NEAR(c.crate->transform()->position().y, 1.5f, 0.05f);
    Object::Destroy(c.support);
    Steps(c.w, 40);
    EXPECT_NEAR(c.crate->transform()->position().y, 0.5f, 0.05f);
}

// While both sides of a contact sleep it is not looked at again, unless what decides who touches
// whom changes: then it ends as it would for bodies awake.
TEST(PhysicsRest, ASleepingContactEndsWhenTheRulesPartThePair) {
    struct Change {
        const char* name;
        std::function<void(GameObject* crate, GameObject* floor)> apply;
    };
    const std::vector<Change> changes = {
        {"the crate's layer", [](GameObject* crate, GameObject*) { crate->set_layer(7); }},
        {"the layer matrix", [](GameObject*, GameObject*) { Physics::IgnoreLayerCollision(0, 0); }},
        {"an ignored pair", [](GameObject* crate, GameObject* floor) {
             Physics::IgnoreCollision(crate->GetComponent<Collider>(), floor->GetComponent<Collider>());
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        GameObject* floor = Box(w, "Floor", {0, -0.5f, 0}, {20, 1, 20});
        GameObject* crate = Box(w, "Crate", {0, 0.5f, 0}, {1, 1, 1});
        Rigidbody* rb = Body(crate);
        Physics::IgnoreLayerCollision(0, 7);  // a layer the crate may be moved to
        Log log;
        Record(crate, log, "crate");
        Steps(w, 200);
        ASSERT_TRUE(rb->IsSleeping());
        ASSERT_EQ(log, Log{"crate: collision enter Floor"});
        c.apply(crate, floor);
        Steps(w, 2);
        const Log expected = {"crate: collision enter Floor", "crate: collision exit Floor"};
        EXPECT_EQ(log, expected);
    }
}

}  // namespace
}  // namespace zorvan::test::physics
