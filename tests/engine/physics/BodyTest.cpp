/*
 * Runs rigid bodies through small scenes in fixed steps and checks where they end up, what they
 * report touching and when they sleep. A typical test places boxes or balls, gives some of them a
 * body, steps the world and compares the transform with the Rigidbody. Where contacts matter, a
 * recorder is attached before the first step and writes to a shared log, so the order of entries
 * is part of what is tested. State set on a body or transform is followed by at least one step
 * before its effect on motion is read.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace zorvan::test::physics {
namespace {

using Log = std::vector<std::string>;

TEST(PhysicsBody, DynamicBodyFallsAndRestsOnTheFloor) {
    TestWorld w;
    Log log;
    Record(Box(w, "Floor", {0, -0.5f, 0}, {10, 1, 10}), log, "floor");
    GameObject* ball = Ball(w, "Ball", {0, 3, 0});
    Body(ball);
    auto* rec = Record(ball, log, "ball");
    Steps(w, 100);
    // Both sides are told once, although the ball goes on resting there for the remaining steps.
    EXPECT_EQ(log, Log({"floor: collision enter Ball", "ball: collision enter Floor"}));
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.03f);
    ASSERT_EQ(rec->collisions.size(), 1u);
    const Collision& c = rec->collisions[0];
    EXPECT_EQ(c.gameObject->name, "Floor");
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_GT(c.contactCount(), 0);
    // The floor's normal points up at the ball; the floor comes up at the falling ball.
    EXPECT_NEAR(c.GetContact(0).normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(c.GetContact(0).point.y, 0.0f, 0.1f) << "on the floor, within one step of penetration";
    // The ball's centre drops from 3 to 0.5. With gravity near 9.8 it lands at about √(2 × 9.8 ×
    // 2.5) = 7, the middle of the allowed range.
    EXPECT_GT(c.relativeVelocity.y, 5.0f);
    EXPECT_LT(c.relativeVelocity.y, 9.0f);
}

TEST(PhysicsBody, KinematicMovePositionReachesItsTargetAndPushes) {
    TestWorld w;
    Log log;
    Box(w, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* crate = Box(w, "Crate", {0, 0.5f, 0}, {1, 1, 1});
    Body(crate);
    Record(crate, log, "crate");
    GameObject* pusher = Box(w, "Pusher", {-3, 0.5f, 0}, {1, 1, 1});
    Rigidbody* rb = Body(pusher, true);
    // Lets the crate settle first, so that its contact with the floor is entry 0 and the pusher's
    // can be looked for at entry 1.
    Steps(w, 20);
    ASSERT_EQ(log, Log({"crate: collision enter Floor"}));
    const Vector3 target(1.5f, 0.5f, 0.0f);
    // The target is worked out anew on each step from where the body is, at most 4 units per
    // second. The way from -3 to 1.5 takes 1.125 seconds, which 80 steps cover.
    Drive(pusher, [&] { rb->MovePosition(Vector3::MoveTowards(rb->position(), target, 4.0f * Time::fixedDeltaTime())); });
    Steps(w, 80);
    EXPECT_TRUE(Approximately(pusher->transform()->position(), target, 1e-4f));
    EXPECT_TRUE(Approximately(rb->position(), target, 1e-4f));
    // Only the second entry is pinned; what the crate reports after the push is left open.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "crate: collision enter Pusher");
    // The pusher stops with its face at x = 2, so a crate still touching it would be centred near
    // 2.5.
    EXPECT_GT(crate->transform()->position().x, 1.9f) << "the crate was pushed out of the way";
}

TEST(PhysicsBody, KinematicCanBeSwitchedBothWays) {
    TestWorld w;
    Log log;
    Box(w, "Floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* hazard = Box(w, "Hazard", {0, 4, 0}, {1, 1, 1});
    Rigidbody* rb = Body(hazard, true);
    Record(hazard, log, "hazard");
    Steps(w, 30);
    EXPECT_FLOAT_EQ(hazard->transform()->position().y, 4.0f) << "frozen while the level is planned";

    rb->set_isKinematic(false);  // the level runs
    Steps(w, 20);
    const float falling = hazard->transform()->position().y;
    EXPECT_LT(falling, 3.5f);
    EXPECT_LT(rb->velocity().y, -1.0f);

    rb->set_isKinematic(true);
    // One step lets the switch take effect before the height is read as the reference.
    Steps(w, 1);
    const float stopped = hazard->transform()->position().y;
    Steps(w, 10);
    EXPECT_FLOAT_EQ(hazard->transform()->position().y, stopped);
    // Becoming kinematic drops the fall speed, so the next switch starts the fall from rest.
    EXPECT_EQ(rb->velocity(), Vector3::zero);

    rb->set_isKinematic(false);
    Steps(w, 100);
    EXPECT_NEAR(hazard->transform()->position().y, 0.5f, 0.03f);
    EXPECT_EQ(log, Log({"hazard: collision enter Floor"}));
}

// One body set-up: `velocity` and `spin` are given to it after the freeze, and `kinematic` is set
// along with the constraints.
struct FreezeCase {
    const char* name;
    RigidbodyConstraints constraints;
    Vector3 velocity, spin;
    bool kinematic;
};

TEST(PhysicsBody, ConstraintsFreezeAxes) {
    using C = RigidbodyConstraints;
    const std::vector<FreezeCase> cases = {
        {"position x", C::FreezePositionX, {3, 0, 2}, {0, 0, 0}, false},
        {"position y against gravity", C::FreezePositionY, {1, 0, 0}, {0, 0, 0}, false},
        {"position z", C::FreezePositionZ, {0, 2, 3}, {0, 0, 0}, false},
        {"rotation", C::FreezeRotation, {1, 0, 0}, {3, 2, 1}, false},
        {"rotation about y only", C::FreezeRotationY, {0, 0, 0}, {2, 3, 0}, false},
        {"everything", C::FreezeAll, {2, 2, 2}, {2, 2, 2}, false},
        {"pinned: everything and kinematic", C::FreezeAll, {2, 2, 2}, {2, 2, 2}, true},
    };
    for (const FreezeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        // There is no floor, so a free axis has nothing to stop it, and the tilted start makes
        // sure that freezing holds the current pose and not an upright one.
        GameObject* go = Box(w, "Body", {1, 2, 3}, {1, 1, 1});
        go->transform()->set_rotation(Quaternion::Euler(10, 20, 30));
        Rigidbody* rb = Body(go);
        rb->set_angularDrag(0.0f);
        Steps(w, 1);
        const Vector3 p0 = go->transform()->position();
        const Quaternion q0 = go->transform()->rotation();
        // The freeze comes before the velocities, so a frozen axis must also resist motion that is
        // handed to it afterwards.
        rb->set_constraints(c.constraints);
        rb->set_isKinematic(c.kinematic);
        rb->set_velocity(c.velocity);
        rb->set_angularVelocity(c.spin);
        // Pushes along all three axes on each step, so a frozen axis is tested against a lasting
        // force and not just a starting speed.
        Drive(go, [&] { rb->AddForce({5, 5, 5}); });
        Steps(w, 25);
        const Vector3 p = go->transform()->position();
        const Quaternion q = go->transform()->rotation();
        for (int axis = 0; axis < 3; ++axis) {
            // Relies on the position flags being neighbouring bits: 2, 4 and 8 for axes 0, 1 and
            // 2.
            const bool frozen = c.kinematic || HasFlag(c.constraints, static_cast<C>(2 << axis));
            if (frozen) {
                EXPECT_NEAR(p[axis], p0[axis], 1e-5f) << "axis " << axis;
            } else {
                EXPECT_GT(std::fabs(p[axis] - p0[axis]), 0.05f) << "axis " << axis;
            }
        }
        // HasFlag has to ask for all the rotation bits here. FreezeRotationY alone, with spin (2,
        // 3, 0), must count as not frozen, because the body still turns about x.
        const bool rotationFrozen = c.kinematic || HasFlag(c.constraints, C::FreezeRotation);
        if (rotationFrozen) {
            EXPECT_LT(Quaternion::Angle(q, q0), 1e-3f);
        } else if (c.spin != Vector3::zero) {
            EXPECT_GT(Quaternion::Angle(q, q0), 1.0f);
        }
        if (c.constraints == C::FreezeRotationY) {
            EXPECT_NEAR(rb->angularVelocity().y, 0.0f, 1e-5f);
        }
    }
}

TEST(PhysicsBody, ReparentingKeepsTheBodyInPlace) {
    TestWorld w;
    GameObject* holder = w.Create("Holder");
    holder->transform()->set_position({5, 1, -2});
    holder->transform()->set_rotation(Quaternion::Euler(0, 90, 30));
    // The holder is moved, turned and scaled, so the crate's local pose must change on parenting
    // if its world pose is to stay the same.
    holder->transform()->set_localScale({2, 2, 2});
    GameObject* crate = Box(w, "Crate", {1, 2, 3}, {1, 1, 1});
    crate->transform()->set_rotation(Quaternion::Euler(0, 45, 0));
    Rigidbody* rb = Body(crate, false, false);
    Steps(w, 3);
    const Vector3 p = crate->transform()->position();
    const Quaternion q = crate->transform()->rotation();
    crate->transform()->SetParent(holder->transform());
    Steps(w, 5);
    EXPECT_TRUE(Approximately(crate->transform()->position(), p, 1e-4f));
    EXPECT_LT(Quaternion::Angle(crate->transform()->rotation(), q), 1e-2f);
    EXPECT_TRUE(Approximately(rb->position(), p, 1e-4f));
    // The parent moving carries the body along, as a transform move does.
    holder->transform()->set_position({6, 1, -2});
    Steps(w, 2);
    // The holder went from x = 5 to 6. Moving a parent shifts its children by the same amount in
    // world space, whatever its rotation and scale, so the crate moves by exactly 1 on x.
    EXPECT_TRUE(Approximately(crate->transform()->position(), p + Vector3(1, 0, 0), 1e-3f));
    EXPECT_TRUE(Approximately(rb->position(), p + Vector3(1, 0, 0), 1e-3f));
}

TEST(PhysicsBody, ChildCollidersFormOneBodyAndReportToItsObject) {
    TestWorld w;
    Log log;
    Box(w, "Floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* cart = w.Create("Cart");
    cart->transform()->set_position({0, 3, 0});
    Rigidbody* rb = Body(cart);
    Record(cart, log, "cart");
    // The wheels are placed in world space and parented afterwards. The cart has no collider of
    // its own, so it comes to rest at the wheels' radius, 0.5.
    for (float x : {-1.0f, 1.0f}) {
        GameObject* wheel = Ball(w, x < 0 ? "WheelL" : "WheelR", {x, 3, 0}, 0.5f);
        wheel->transform()->SetParent(cart->transform());
        Record(wheel, log, x < 0 ? "wheelL" : "wheelR");
    }
    Steps(w, 120);
    // Each contact goes first to the object with the collider and then to the one with the body.
    // The cart hears twice because each wheel makes its own pair with the floor.
    EXPECT_EQ(log, Log({"wheelL: collision enter Floor", "cart: collision enter Floor", "wheelR: collision enter Floor",
                        "cart: collision enter Floor"}));
    EXPECT_NEAR(cart->transform()->position().y, 0.5f, 0.05f);
    EXPECT_EQ(cart->GetComponentInChildren<SphereCollider>()->attachedRigidbody(), rb);
    EXPECT_TRUE(Approximately(rb->worldCenterOfMass(), cart->transform()->position(), 1e-3f)) << "wheels balance at the centre";
    EXPECT_EQ(World().bodiesInWorld(), 1u);
}

TEST(PhysicsBody, RemovingTheBodyLeavesItsCollidersStatic) {
    TestWorld w;
    GameObject* crate = Box(w, "Crate", {0, 5, 0}, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    Steps(w, 10);
    const float y = crate->transform()->position().y;
    EXPECT_LT(y, 5.0f);
    Object::Destroy(rb);
    // These steps give the removal time to take effect, and a body still in the world would fall
    // further during them.
    Steps(w, 10);
    EXPECT_FLOAT_EQ(crate->transform()->position().y, y);
    EXPECT_EQ(World().bodiesInWorld(), 0u);
    EXPECT_EQ(World().staticColliders(), 1u);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3::down, &hit));
    // The ray meets the crate's top face, half its height above the fallen position, which shows
    // that the static collider stayed where the body left it and did not go back to y = 5.
    EXPECT_NEAR(hit.point.y, y + 0.5f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST(PhysicsBody, SleepAndWake) {
    TestWorld w;
    Box(w, "Floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* crate = Box(w, "Crate", {0, 2, 0}, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    Steps(w, 5);
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    const float y = crate->transform()->position().y;
    Steps(w, 10);
    EXPECT_FLOAT_EQ(crate->transform()->position().y, y) << "asleep in mid air until woken";
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    Steps(w, 60);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.03f);
}

TEST(PhysicsBody, MovingAStaticColliderWakesWhatRestsOnIt) {
    TestWorld w;
    GameObject* shelf = Box(w, "Shelf", {0, 2, 0}, {2, 0.2f, 2});
    GameObject* crate = Box(w, "Crate", {0, 2.6f, 0}, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    // The shelf's top is at 2.1, exactly where the crate's bottom starts, so the crate has nothing
    // to fall and can go to sleep.
    Steps(w, 200);
    ASSERT_TRUE(rb->IsSleeping());
    shelf->transform()->set_position({10, 2, 0});
    Steps(w, 30);
    EXPECT_FALSE(rb->IsSleeping());
    // A crate that stayed asleep would still hang near 2.6. With no floor below, it keeps falling
    // and has no reason to sleep again.
    EXPECT_LT(crate->transform()->position().y, 1.5f);
}

TEST(PhysicsBody, TransformMovesTeleportDynamicBodies) {
    TestWorld w;
    GameObject* crate = Box(w, "Crate", {0, 0, 0}, {1, 1, 1});
    Rigidbody* rb = Body(crate, false, false);
    rb->set_velocity({1, 0, 0});
    Steps(w, 5);
    crate->transform()->set_position({10, 10, 10});
    Steps(w, 1);
    // One step of 0.02 seconds at speed 1 adds 0.02 on x after the move. Height stays at 10
    // because this body is made without gravity.
    EXPECT_TRUE(Approximately(crate->transform()->position(), Vector3(10.02f, 10, 10), 1e-4f));
    EXPECT_TRUE(Approximately(rb->velocity(), Vector3(1, 0, 0), 1e-4f)) << "a teleport keeps the velocity";
}

}  // namespace
}  // namespace zorvan::test::physics
