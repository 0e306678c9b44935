/*
 * Builds small scenes, runs them for a set number of fixed steps and judges joints by where the
 * bodies end up. The first tests hang a body on the world or on another body, then vary the motion
 * modes, the break force, the loss of the connected body, and projection. Table-driven tests make
 * a new TestWorld for each case, so no pose or log entry carries over. The distances checked
 * follow from gravity and a fixed step of 0.02 s, so changing the step count also means working
 * out the bounds again.
 */
#include <gtest/gtest.h>

#include "engine/physics/Joint.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace zorvan::test::physics {
namespace {

TEST(PhysicsJoint, FixedJointWithoutConnectedBodyHoldsToTheWorld) {
    TestWorld w;
    GameObject* lamp = Box(w, "Lamp", {0, 5, 0}, {0.5f, 0.5f, 0.5f});
    Body(lamp);
    // connectedBody stays unset, so the joint pins the lamp to the world at the place where it was
    // created.
    lamp->AddComponent<FixedJoint>();
    GameObject* free = Box(w, "Free", {3, 5, 0}, {0.5f, 0.5f, 0.5f});
    Body(free);
    // 50 steps are one second, in which an unheld body falls about 4.9 units. The free box
    // therefore drops from 5 to about 0.1, which proves that gravity is acting while the lamp
    // hangs still.
    Steps(w, 50);
    EXPECT_NEAR(lamp->transform()->position().y, 5.0f, 0.02f);
    EXPECT_LT(free->transform()->position().y, 1.0f);
}

TEST(PhysicsJoint, FixedJointKeepsTwoBodiesTogether) {
    TestWorld w;
    Box(w, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* a = Box(w, "A", {0, 3, 0}, {1, 1, 1});
    // The boxes are one unit wide with centres 1.5 apart, so a gap of half a unit separates them.
    // Contact between them can't explain the distance kept; the joint has to.
    GameObject* b = Box(w, "B", {1.5f, 3, 0}, {1, 1, 1});
    Body(a);
    Rigidbody* rbB = Body(b);
    a->AddComponent<FixedJoint>()->connectedBody = rbB;
    // The boxes fall 2.5 units before they touch the floor, which takes about 36 steps. The
    // remaining steps let them settle, with centres half a box height above the floor's top at y =
    // 0.
    Steps(w, 100);
    const Vector3 offset = b->transform()->position() - a->transform()->position();
    EXPECT_NEAR(offset.magnitude(), 1.5f, 0.02f);
    EXPECT_NEAR(a->transform()->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(b->transform()->position().y, 0.5f, 0.05f);
}

struct MotionCase {
    const char* name;
    ConfigurableJointMotion y;
    float expectedDrop;  // after a second under gravity; negative: free fall
};

TEST(PhysicsJoint, ConfigurableJointAxes) {
    const std::vector<MotionCase> cases = {
        {"locked", ConfigurableJointMotion::Locked, 0.0f},
        {"limited to half a unit", ConfigurableJointMotion::Limited, 0.5f},
        {"free", ConfigurableJointMotion::Free, -1.0f},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        GameObject* go = Box(w, "Weight", {0, 10, 0}, {0.5f, 0.5f, 0.5f});
        Rigidbody* rb = Body(go);
        auto* joint = go->AddComponent<ConfigurableJoint>();
        // Everything except y is locked in each case, so a difference in the drop comes from
        // yMotion alone.
        joint->xMotion = joint->zMotion = ConfigurableJointMotion::Locked;
        joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = ConfigurableJointMotion::Locked;
        joint->yMotion = c.y;
        joint->linearLimit = 0.5f;
        Steps(w, 2);
        // This also sets the vertical velocity to zero, so the free case starts its fall again
        // here. Without the locks, 3 units a second would carry the weight about 3 units along x
        // and z in the 50 steps that follow.
        rb->set_velocity({3, 0, 3});  // the locked axes hold against a push
        Steps(w, 50);
        const Vector3 p = go->transform()->position();
        if (c.expectedDrop >= 0.0f) {
            EXPECT_NEAR(10.0f - p.y, c.expectedDrop, 0.03f);
        } else {
            // One second of free fall is about 4.9 units. The bound of 3 leaves room for the
            // integrator, yet lies far beyond the half unit of the limited case.
            EXPECT_GT(10.0f - p.y, 3.0f);
        }
        EXPECT_NEAR(p.x, 0.0f, 0.03f);
        EXPECT_NEAR(p.z, 0.0f, 0.03f);
    }
}

struct BreakCase {
    float breakForce;
    bool breaks;
};

TEST(PhysicsJoint, JointBreaksAboveItsBreakForce) {
    // A unit mass hanging from the world pulls with about 9.81.
    const std::vector<BreakCase> cases = {{5.0f, true}, {30.0f, false}};
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.breakForce);
        TestWorld w;
        GameObject* go = Box(w, "Sign", {0, 10, 0}, {0.5f, 0.5f, 0.5f});
        Body(go);
        auto* joint = go->AddComponent<FixedJoint>();
        joint->breakForce = c.breakForce;
        Steps(w, 40);
        // A broken joint is removed from its object, so the lookup has to return null in exactly
        // the cases that break.
        EXPECT_EQ(go->GetComponent<FixedJoint>() == nullptr, c.breaks);
        if (c.breaks) {
            // Position is checked as well as the component, so a joint that vanished but still
            // held its body would fail. In 40 steps a body can fall about 3 units, well past the
            // one asked for here.
            EXPECT_LT(go->transform()->position().y, 9.0f);
        } else {
            EXPECT_NEAR(go->transform()->position().y, 10.0f, 0.02f);
        }
    }
}

TEST(PhysicsJoint, JointWithoutBodyWarnsAndConnectedBodyLossFallsBackToTheWorld) {
    TestWorld w;
    GameObject* lonely = Box(w, "Lonely", {0, 0, 0}, {1, 1, 1});
    // No Rigidbody is added, which leaves the joint nothing to hold. The steps that follow give
    // the physics world the chance to report it.
    lonely->AddComponent<FixedJoint>();
    Steps(w, 2);
    EXPECT_TRUE(w.log.Contains("Joint on 'Lonely' needs a Rigidbody on the same object"));

    GameObject* a = Box(w, "A", {5, 5, 0}, {0.5f, 0.5f, 0.5f});
    GameObject* b = Box(w, "B", {6, 5, 0}, {0.5f, 0.5f, 0.5f});
    Body(a);
    Rigidbody* rbB = Body(b, true);  // a kinematic anchor
    a->AddComponent<FixedJoint>()->connectedBody = rbB;
    Steps(w, 20);
    EXPECT_NEAR(a->transform()->position().y, 5.0f, 0.02f);
    // The anchor goes while the joint component on A remains. The joint must then hold A at its
    // present place, neither dropping it nor pulling it elsewhere.
    Object::Destroy(b);
    Steps(w, 20);
    EXPECT_NEAR(a->transform()->position().y, 5.0f, 0.02f) << "held to the world where it was";
    a->GetComponent<FixedJoint>()->connectedBody.reset();
    // No step runs between clearing the reference and destroying the joint, so the fall below is
    // the result of both together. In 30 steps A falls about 1.8 units, from 5 to roughly 3.2.
    Object::Destroy(a->GetComponent<FixedJoint>());
    Steps(w, 30);
    EXPECT_LT(a->transform()->position().y, 4.0f) << "free once the joint is gone";
}


struct ProjectionCase {
    const char* name;
    JointProjectionMode mode;
    bool heldClose;  // the weight stays within the projection distance of the hand
};

// A kinematic hand jerked sideways 2 units a step drags a heavy weight on a locked joint: the
// solver alone lets it trail, projection puts its held point back on the hand at every step.
TEST(PhysicsJoint, ProjectionPutsADriftingBodyBackOnTheJoint) {
    const std::vector<ProjectionCase> cases = {
        {"no projection", JointProjectionMode::None, false},
        {"position only", JointProjectionMode::PositionOnly, true},
        {"position and rotation", JointProjectionMode::PositionAndRotation, true},
    };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        GameObject* hand = Box(w, "Hand", {0, 5, 0}, {0.2f, 0.2f, 0.2f});
        Body(hand, true);
        GameObject* weight = Box(w, "Weight", {0, 4, 0}, {0.5f, 0.5f, 0.5f});
        Rigidbody* rb = Body(weight);
        rb->set_mass(50.0f);
        // The joint sits on the kinematic hand and the heavy weight is its connected body, so
        // projection has to move the connected side; the hand goes where the test puts it.
        auto* joint = hand->AddComponent<ConfigurableJoint>();
        joint->connectedBody = rb;
        joint->xMotion = joint->yMotion = joint->zMotion = ConfigurableJointMotion::Locked;
        joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = ConfigurableJointMotion::Locked;
        joint->projectionMode = c.mode;
        joint->projectionDistance = 0.5f;
        Steps(w, 2);
        float worst = 0.0f;
        for (int i = 1; i <= 10; ++i) {
            hand->transform()->set_position({2.0f * i, 5, 0});
            // One step for each jerk, so the error is measured before the solver gets more time to
            // catch up.
            Steps(w, 1);
            // The weight's point that sat at the hand when the joint was made.
            const Vector3 held = weight->transform()->TransformPoint({0, 1, 0});
            // The largest error of the ten jerks is kept, so one bad step is enough to fail a
            // projected case.
            worst = std::max(worst, Vector3::Distance(held, hand->transform()->position()));
        }
        if (c.heldClose) {
            // The bound is projectionDistance plus a little for rounding.
            EXPECT_LE(worst, 0.5f + 1e-3f);
        } else {
            EXPECT_GT(worst, 1.0f);
        }
    }
}

TEST(PhysicsJoint, RotationIsProjectedOnlyWithRotationModeAndEveryAngularAxisLocked) {
    struct Case {
        const char* name;
        JointProjectionMode mode;
        ConfigurableJointMotion angularY;
        bool turned;  // the weight takes the hand's quarter turn at once
    };
    const std::vector<Case> cases = {
        {"position and rotation, locked", JointProjectionMode::PositionAndRotation, ConfigurableJointMotion::Locked, true},
        {"position only", JointProjectionMode::PositionOnly, ConfigurableJointMotion::Locked, false},
        {"an angular axis free", JointProjectionMode::PositionAndRotation, ConfigurableJointMotion::Free, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        GameObject* hand = Box(w, "Hand", {0, 5, 0}, {0.2f, 0.2f, 0.2f});
        Body(hand, true);
        // The weight shares the hand's position, so the turn below opens an angular error with no
        // distance between the two centres.
        GameObject* weight = Box(w, "Weight", {0, 5, 0}, {0.5f, 0.5f, 0.5f});
        Rigidbody* rb = Body(weight);
        rb->set_mass(50.0f);
        auto* joint = hand->AddComponent<ConfigurableJoint>();
        joint->connectedBody = rb;
        joint->xMotion = joint->yMotion = joint->zMotion = ConfigurableJointMotion::Locked;
        joint->angularXMotion = joint->angularZMotion = ConfigurableJointMotion::Locked;
        // The hand turns about y, so the free case releases the very axis of the turn while x and
        // z stay locked.
        joint->angularYMotion = c.angularY;
        joint->projectionMode = c.mode;
        joint->projectionAngle = 5.0f;
        Steps(w, 2);
        // A turn of 90 degrees in one go is far beyond the projectionAngle of 5.
        hand->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
        Steps(w, 1);
        const float angle = Quaternion::Angle(weight->transform()->rotation(), hand->transform()->rotation());
        if (c.turned) {
            // Both start unrotated, so this angle is the part of the turn not yet followed. Less
            // than one degree may remain, which is stricter than the 5 degrees of projectionAngle.
            EXPECT_LT(angle, 1.0f);
        } else {
            // Without rotation projection, a single step must leave more than 20 of the 90
            // degrees.
            EXPECT_GT(angle, 20.0f);
        }
    }
}


}  // namespace
}  // namespace zorvan::test::physics
