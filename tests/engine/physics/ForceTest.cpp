/*
 * Checks how pushes turn into velocity: explosions with their falloff, the force modes, forces
 * applied off centre, drag and gravity. Bodies that are pushed start without gravity, so the
 * velocity read back comes from the push alone. Impulses and velocity changes can be read straight
 * after the call, while continuous forces, drag and gravity need steps to show.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace zorvan::test::physics {
namespace {

// A ball of radius 0.5 and mass 1 at `distance` along +x from a blast of force 10 at the origin;
// the surface point nearest the blast is 0.5 closer than the centre.
struct BlastCase {
    const char* name;
    float distance;
    float radius;
    float upwards;
    float expectedSpeed;
    Vector3 expectedDirection;
};

// The speed is 10 * (1 - d / radius), with d measured to the nearest surface point. At distance 3
// that point is 2.5 away, so 10 * (1 - 0.25) = 7.5. From the radius outwards nothing is left, and
// a radius of 0 switches the falloff off.
TEST(PhysicsForce, ExplosionFallsOffLinearlyToTheRadius) {
    // The upwards value lowers the point the push comes from, here by 3. Seen from (0, -3, 0), the
    // surface point (2.5, 0, 0) lies along (2.5, 3, 0), and this is the length of that vector. The
    // falloff still uses the true centre, so the speed stays 7.5.
    const float lift = std::sqrt(2.5f * 2.5f + 3.0f * 3.0f);
    const std::vector<BlastCase> cases = {
        {"touching the centre", 0.5f, 10.0f, 0.0f, 10.0f, {1, 0, 0}},
        {"a quarter out", 3.0f, 10.0f, 0.0f, 7.5f, {1, 0, 0}},
        {"half way", 5.5f, 10.0f, 0.0f, 5.0f, {1, 0, 0}},
        {"nine tenths out", 9.5f, 10.0f, 0.0f, 1.0f, {1, 0, 0}},
        {"at the radius", 10.5f, 10.0f, 0.0f, 0.0f, {1, 0, 0}},
        {"beyond the radius", 12.0f, 10.0f, 0.0f, 0.0f, {0, 0, 0}},
        {"no radius means no falloff", 50.0f, 0.0f, 0.0f, 10.0f, {1, 0, 0}},
        {"upwards modifier lifts", 3.0f, 10.0f, 3.0f, 7.5f, {2.5f / lift, 3.0f / lift, 0}},
    };
    for (const BlastCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        GameObject* ball = Ball(w, "Ball", {c.distance, 0, 0});
        Rigidbody* rb = Body(ball, false, false);
        rb->AddExplosionForce(10.0f, Vector3::zero, c.radius, c.upwards, ForceMode::Impulse);
        const Vector3 v = rb->velocity();
        EXPECT_NEAR(v.magnitude(), c.expectedSpeed, 1e-3f);
        // A zero velocity has no direction to compare.
        if (c.expectedSpeed > 0) {
            EXPECT_TRUE(Approximately(v.normalized(), c.expectedDirection, 1e-3f)) << v;
        }
    }
}

TEST(PhysicsForce, ExplosionOnAKinematicOrInactiveBodyDoesNothing) {
    TestWorld w;
    Rigidbody* kinematic = Body(Ball(w, "Kinematic", {2, 0, 0}), true);
    kinematic->AddExplosionForce(10, Vector3::zero, 10, 0, ForceMode::Impulse);
    EXPECT_EQ(kinematic->velocity(), Vector3::zero);
    GameObject* off = Ball(w, "Off", {2, 0, 0});
    Rigidbody* rb = Body(off, false, false);
    // The push comes while the object is off and must be dropped, not stored. Switching it on
    // again and stepping would bring a stored push to light.
    off->SetActive(false);
    rb->AddExplosionForce(10, Vector3::zero, 10, 0, ForceMode::Impulse);
    off->SetActive(true);
    Steps(w, 2);
    EXPECT_EQ(rb->velocity(), Vector3::zero);
}

// Velocity after one fixed step of 0.02 s for each mode, pushing (4, 0, 0) on a mass of 2.
struct ModeCase {
    ForceMode mode;
    bool relative;
    float expectedX;
};

// Force and Impulse divide by the mass of 2; Force and Acceleration are scaled by the 0.02 s step.
// A push of 4 therefore gives 0.04, 0.08, 2 and 4 in the order of the first four cases.
TEST(PhysicsForce, ForceModesChangeVelocityAsDocumented) {
    const std::vector<ModeCase> cases = {
        {ForceMode::Force, false, 4.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, false, 4.0f * 0.02f},
        {ForceMode::Impulse, false, 4.0f / 2.0f},
        {ForceMode::VelocityChange, false, 4.0f},
        {ForceMode::Impulse, true, 4.0f / 2.0f},
    };
    for (const ModeCase& c : cases) {
        // The last digit tells the relative case from the world one in the same mode.
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.relative);
        TestWorld w;
        GameObject* go = Box(w, "Crate", {0, 0, 0}, {1, 1, 1});
        // Turned a quarter about y: relative +z is world +x.
        if (c.relative) go->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
        Rigidbody* rb = Body(go, false, false);
        rb->set_mass(2.0f);
        if (c.relative) {
            rb->AddRelativeForce({0, 0, 4}, c.mode);
        } else {
            rb->AddForce({4, 0, 0}, c.mode);
        }
        Steps(w, 1);
        EXPECT_NEAR(rb->velocity().x, c.expectedX, 1e-4f);
        EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-4f);
        // A continuous force lasts one step only.
        Steps(w, 1);
        EXPECT_NEAR(rb->velocity().x, c.expectedX, 1e-4f);
    }
}

TEST(PhysicsForce, ForceAtAnOffsetSpinsTheBody) {
    TestWorld w;
    Rigidbody* rb = Body(Box(w, "Crate", {0, 0, 0}, {1, 1, 1}), false, false);
    // The torque is the offset crossed with the force: (0.5, 0, 0) x (0, 0, 1) = (0, -0.5, 0),
    // hence a turn about -y.
    rb->AddForceAtPosition({0, 0, 1}, {0.5f, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-4f);
    EXPECT_LT(rb->angularVelocity().y, -0.1f) << "a push on the +x side toward +z turns it about -y";
    rb->AddTorque({0, 0, 2}, ForceMode::VelocityChange);
    // The push above gave no spin about z, and VelocityChange leaves inertia out, so z is exactly
    // the amount added.
    EXPECT_NEAR(rb->angularVelocity().z, 2.0f, 1e-4f);
}

// 50 steps make one second, so the falling ball's speed equals gravity. Drag of 5 takes the other
// ball from 10 to well under 1 without ever reversing it.
TEST(PhysicsForce, DragSlowsAndGravityAccelerates) {
    TestWorld w;
    Rigidbody* falling = Body(Ball(w, "Falling", {0, 0, 0}));
    Rigidbody* dragged = Body(Ball(w, "Dragged", {10, 0, 0}), false, false);
    dragged->set_drag(5.0f);
    dragged->set_velocity({10, 0, 0});
    Steps(w, 50);
    EXPECT_NEAR(falling->velocity().y, -9.81f, 0.01f);
    EXPECT_LT(dragged->velocity().x, 1.0f);
    EXPECT_GT(dragged->velocity().x, 0.0f);
    Physics::set_gravity({0, -1, 0});
    // The ball keeps the speed it already has, so the new gravity is judged by the change over the
    // next second.
    const float before = falling->velocity().y;
    Steps(w, 50);
    EXPECT_NEAR(falling->velocity().y - before, -1.0f, 0.01f);
}

}  // namespace
}  // namespace zorvan::test::physics
