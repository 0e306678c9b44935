/*
 * Checks how a SplineFollower moves its object along a path: speed, direction, reaching the end,
 * wrapping, which parts of the transform it writes, and how it works with physics bodies.
 * MakeTrack builds the shared scene, a straight path of 10 units with a rider, and makes a frame
 * as long as a physics step. The distance covered is therefore speed times 0.02 times the number
 * of frames, and the expected positions follow from that. Tests set the follower's fields, run
 * frames and compare the transform, the percent or the count of end events, with small tolerances
 * where float steps add up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/spline/SplineFollower.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

using namespace engine;
using zorvan::test::TestWorld;
using zorvan::test::physics::ContactRecorder;
using zorvan::test::physics::FixedDriver;

namespace {

// One physics step per frame, so frame counts are step counts.
constexpr float kStep = 0.02f;

// The world keeps the objects alive, so the raw pointers hold only as long as it does. Returning a
// Track by value is fine, because moving the unique_ptr leaves the world where it is.
struct Track {
    std::unique_ptr<TestWorld> world;
    Spline* spline = nullptr;
    SplineFollower* follower = nullptr;
    GameObject* rider = nullptr;
};

// A straight path along +z with unevenly spaced points: 0, 2, 10.
Track MakeTrack() {
    Track t;
    t.world = std::make_unique<TestWorld>();
    t.world->rt().clock().frameTime = kStep;
    t.world->rt().clock().fixedDeltaTime = kStep;
    t.spline = t.world->Create("Path")->AddComponent<Spline>();
    t.spline->curveType = Spline::CurveType::Linear;
    // The gaps of 2 and 8 units are there to expose a follower that advances by point instead of
    // by distance, as it would cross both in the same time.
    for (float z : {0.0f, 2.0f, 10.0f}) {
        SplinePoint p;
        p.position = Vector3(0, 0, z);
        t.spline->points.push_back(p);
    }
    t.rider = t.world->Create("Rider");
    t.follower = t.rider->AddComponent<SplineFollower>();
    // The remaining settings stay at their defaults, and tests build on them: the follower rides
    // from the start, forward, by speed, and stops at the end.
    t.follower->spline = t.spline;
    return t;
}

// A component, so that it can subscribe to endReached with a member function.
class EndCounter final : public Behaviour {
public:
    int ends = 0;
    void OnEnd() { ++ends; }
};

TEST(SplineFollower, UniformModeTravelsAtItsSpeedAndTimeModeByDuration) {
    // Each case sets the value its mode should ignore to 99, so that using the wrong one gives a
    // position far off. For example, 50 steps are 1 s, which at 2 units/s gives z = 2.
    struct Case {
        SplineFollower::FollowMode mode;
        float speed, duration;
        int steps;
        float z;
    };
    const Case cases[] = {
        {SplineFollower::FollowMode::Uniform, 2.0f, 99.0f, 50, 2.0f},   // 1 s at 2 units/s
        {SplineFollower::FollowMode::Uniform, 2.0f, 99.0f, 100, 4.0f},  // across the uneven point spacing
        {SplineFollower::FollowMode::Time, 99.0f, 2.0f, 50, 5.0f},      // half the duration is half the length
        {SplineFollower::FollowMode::Time, 99.0f, 2.0f, 150, 10.0f},    // and it stops at the end
    };
    for (const Case& c : cases) {
        Track t = MakeTrack();
        t.follower->followMode = c.mode;
        t.follower->followSpeed = c.speed;
        t.follower->followDuration = c.duration;
        t.world->Frames(c.steps);
        EXPECT_NEAR(t.rider->transform()->position().z, c.z, 1e-3f) << "mode " << static_cast<int>(c.mode) << ", " << c.steps << " steps";
        EXPECT_NEAR(t.follower->result.position.z, c.z, 1e-3f);
        // The expected percent comes from the spline and not from z / 10, so the test does not
        // assume that percent grows evenly with distance.
        EXPECT_NEAR(t.follower->GetPercent(), t.spline->PercentAtDistance(c.z), 1e-5);
    }
}

TEST(SplineFollower, BackwardTravelFacesTheWayItGoesOnlyWhenAskedTo) {
    for (bool face : {true, false}) {
        Track t = MakeTrack();
        // Begins at the far end, because backward travel from the start would have nowhere to go.
        // One second at 1 unit/s then leads from z = 10 to 9.
        t.follower->Restart(1.0);
        t.follower->direction = Spline::Direction::Backward;
        t.follower->faceDirection = face;
        t.follower->followSpeed = 1.0f;
        t.world->Frames(50);
        EXPECT_NEAR(t.rider->transform()->position().z, 9.0f, 1e-3f);
        const Vector3 facing = t.rider->transform()->forward();
        EXPECT_NEAR(facing.z, face ? -1.0f : 1.0f, 1e-4f) << (face ? "turned round" : "still facing the path's forward");
    }
}

TEST(SplineFollower, ClampedEndIsReportedOnceAndThenLeavesTheObjectAlone) {
    Track t = MakeTrack();
    auto* counter = t.rider->AddComponent<EndCounter>();
    t.follower->endReached.Subscribe(counter, &EndCounter::OnEnd);
    int sceneEnds = 0;
    // The end is announced in two ways, endReached for subscribed components and onEndReached for
    // listeners, and both are counted.
    t.follower->onEndReached.AddListener([&] { ++sceneEnds; });
    t.follower->followSpeed = 5.0f;
    t.world->Frames(99);  // 1.98 s: 9.9 units
    EXPECT_EQ(counter->ends, 0);
    // A step covers 0.1 units, so step 100 reaches the end. The second frame leaves room for
    // rounding and would also reveal a second report.
    t.world->Frames(2);
    EXPECT_EQ(counter->ends, 1);
    EXPECT_EQ(sceneEnds, 1);
    EXPECT_DOUBLE_EQ(t.follower->GetPercent(), 1.0);
    EXPECT_NEAR(t.rider->transform()->position().z, 10.0f, 1e-4f);

    // Something else moves the object on (its animation, say): the follower does not pull it back.
    t.rider->transform()->set_position(Vector3(0, 0, 14));
    t.world->Frames(20);
    // Compared exactly, since the follower should not write the position at all here.
    EXPECT_EQ(t.rider->transform()->position(), Vector3(0, 0, 14));
    EXPECT_EQ(counter->ends, 1);

    // A restart rides again and reports the end again.
    t.follower->Restart(0.5);
    EXPECT_NEAR(t.rider->transform()->position().z, t.spline->EvaluatePosition(0.5).z, 1e-5f) << "a restart places at once";
    // At 0.1 units a step, 100 steps cover the full 10 units, enough to reach the end from
    // wherever the restart began.
    t.world->Frames(100);
    EXPECT_EQ(counter->ends, 2);
    EXPECT_EQ(sceneEnds, 2);
}

TEST(SplineFollower, LoopAndPingPongReportEveryEnd) {
    struct Case {
        SplineFollower::WrapMode wrap;
        int steps;
        float z;
        int ends;
        Spline::Direction direction;
    };
    // 5 units/s on 10 units: 2 s a pass.
    const Case cases[] = {
        {SplineFollower::WrapMode::Loop, 250, 5.0f, 2, Spline::Direction::Forward},      // 5 s: two laps and a half
        {SplineFollower::WrapMode::PingPong, 250, 5.0f, 2, Spline::Direction::Forward},  // out, back, and half out
        {SplineFollower::WrapMode::PingPong, 150, 5.0f, 1, Spline::Direction::Backward}, // out and half back
    };
    for (const Case& c : cases) {
        Track t = MakeTrack();
        int ends = 0;
        t.follower->onEndReached.AddListener([&] { ++ends; });
        t.follower->wrapMode = c.wrap;
        t.follower->followSpeed = 5.0f;
        t.world->Frames(c.steps);
        EXPECT_NEAR(t.rider->transform()->position().z, c.z, 1e-3f) << static_cast<int>(c.wrap) << " " << c.steps;
        EXPECT_EQ(ends, c.ends);
        // PingPong turns round by changing the follower's public direction, so a value set
        // beforehand does not stay as it was.
        EXPECT_EQ(t.follower->direction, c.direction);
    }
}

TEST(SplineFollower, MotionSettingsChooseWhatIsWritten) {
    struct Case {
        const char* name;
        SplineMotion motion;
        Vector3 position;
        float forwardZ;  // of the object's forward after the ride
        Vector3 scale;
    };
    // Starts from the default motion and applies one change, so each row in the table shows just
    // what differs.
    auto with = [](auto change) {
        SplineMotion m;
        change(m);
        return m;
    };
    // Lies off the expected end point (0, 0, 2) on all three axes, so an axis the follower leaves
    // alone keeps a recognisable value: without x the result is (3, 0, 2).
    const Vector3 start(3, 4, -5);
    const Case cases[] = {
        {"everything", SplineMotion{}, {0, 0, 2}, 1.0f, {1, 1, 1}},
        {"no position", with([](SplineMotion& m) { m.applyPosition = false; }), start, 1.0f, {1, 1, 1}},
        {"no rotation", with([](SplineMotion& m) { m.applyRotation = false; }), {0, 0, 2}, -1.0f, {1, 1, 1}},
        {"keeps its own x", with([](SplineMotion& m) { m.applyPositionX = false; }), {3, 0, 2}, 1.0f, {1, 1, 1}},
        {"keeps its own y and z", with([](SplineMotion& m) { m.applyPositionY = m.applyPositionZ = false; }), {0, 4, -5}, 1.0f, {1, 1, 1}},
        {"offset right and up", with([](SplineMotion& m) { m.offset = Vector2(1.5f, 0.2f); }), {1.5f, 0.2f, 2}, 1.0f, {1, 1, 1}},
        {"scale by size", with([](SplineMotion& m) { m.applyScale = true; m.baseScale = Vector3(2, 1, 1); }), {0, 0, 2}, 1.0f, {4, 2, 2}},
    };
    for (const Case& c : cases) {
        Track t = MakeTrack();
        // The size counts only in the case with applyScale, where the base scale (2, 1, 1) times 2
        // gives (4, 2, 2). The other cases must keep a scale of 1 despite it.
        for (auto& p : t.spline->points) p.size = 2.0f;
        t.rider->transform()->set_position(start);
        // Turns the rider to face -z, so a forward of +1 proves that the rotation was written and
        // -1 that it was left alone.
        t.rider->transform()->set_eulerAngles(Vector3(0, 180, 0));
        t.follower->motion = c.motion;
        t.follower->followSpeed = 2.0f;
        t.world->Frames(50);
        const Transform* tr = t.rider->transform();
        EXPECT_LT(Vector3::Distance(tr->position(), c.position), 1e-3f) << c.name << ": " << tr->position();
        EXPECT_NEAR(tr->forward().z, c.forwardZ, 1e-4f) << c.name;
        EXPECT_LT(Vector3::Distance(tr->localScale(), c.scale), 1e-4f) << c.name << ": " << tr->localScale();
    }
}

TEST(SplineFollower, StandsStillWithoutFollowOrAUsablePathAndSaysSoOnce) {
    Track t = MakeTrack();
    t.rider->transform()->set_position(Vector3(7, 0, 0));
    t.follower->follow = false;
    t.world->Frames(10);
    EXPECT_EQ(t.rider->transform()->position(), Vector3(7, 0, 0));

    // Following is on again from here, so the lack of a usable path is what keeps the rider in
    // place.
    t.follower->follow = true;
    t.follower->spline = nullptr;
    t.world->Frames(10);
    EXPECT_EQ(t.rider->transform()->position(), Vector3(7, 0, 0));

    t.follower->spline = t.spline;
    t.spline->points.resize(1);
    // Many frames on the same short path, to show that the message below is not repeated.
    t.world->Frames(30);
    EXPECT_EQ(t.rider->transform()->position(), Vector3(7, 0, 0));
    size_t lines = 0;
    for (const std::string& m : t.world->log.Messages()) lines += m.find("a path needs at least two, so 'Rider' stays where it is") != std::string::npos;
    EXPECT_EQ(lines, 1u);

    // A destroyed path counts as none.
    t.spline->points.resize(3);
    // The path has three points again, so its destruction is the reason left for standing still.
    // Do not use t.spline after this line.
    Object::DestroyImmediate(t.spline->gameObject());
    t.world->Frames(5);
    EXPECT_EQ(t.rider->transform()->position(), Vector3(7, 0, 0));
}

TEST(SplineFollower, AChangeMadeInFixedUpdateCountsInTheSameStep) {
    Track t = MakeTrack();
    t.follower->follow = false;
    t.follower->followSpeed = 1.0f;
    auto* driver = t.world->Create("Driver")->AddComponent<FixedDriver>();
    int steps = 0;
    // Starts at a value the rider never has, so reading 0 later shows that the callback ran.
    float seenZ = -1.0f;
    driver->fn = [&] {
        // The first step switches the ride on and raises the speed. The position read right after
        // is still 0, and by the end of the frame one step at 10 units/s has added 0.2.
        if (++steps == 1) {
            t.follower->follow = true;
            t.follower->followSpeed = 10.0f;
        }
        seenZ = t.rider->transform()->position().z;
    };
    t.world->Frames(1);
    EXPECT_EQ(seenZ, 0.0f) << "FixedUpdate runs before the follower";
    EXPECT_NEAR(t.rider->transform()->position().z, 0.2f, 1e-5f) << "the new speed already moved it this step";
}

TEST(SplineFollower, AKinematicBodySweepsThroughWhatLiesOnItsWay) {
    Track t = MakeTrack();
    auto* body = t.rider->AddComponent<Rigidbody>();
    body->set_isKinematic(true);
    t.rider->AddComponent<SphereCollider>()->set_radius(0.1f);
    std::vector<std::string> log;
    auto* rec = t.rider->AddComponent<ContactRecorder>();
    rec->log = &log;
    rec->label = "rider";
    // A thin gate that one step of the ride jumps over entirely.
    GameObject* gate = t.world->Create("Gate");
    // The step from 4 to 6 crosses the gate, which spans z 5.475 to 5.525. The sphere reaches up
    // to 4.1 before the step and begins at 5.9 after it, so it overlaps the gate at neither end,
    // and the contact has to come from the sweep between them.
    gate->transform()->set_position(Vector3(0, 0, 5.5f));
    auto* box = gate->AddComponent<BoxCollider>();
    box->set_size(Vector3(2, 2, 0.05f));
    box->set_isTrigger(true);
    t.follower->followSpeed = 100.0f;  // 2 units a step: 2, 4, 6, 8
    t.world->Frames(4);
    EXPECT_NEAR(t.rider->transform()->position().z, 8.0f, 1e-3f);
    // Enter and exit are each expected once and in this order, though the sphere never comes to
    // rest inside the gate.
    EXPECT_EQ(log, std::vector<std::string>({"rider: trigger enter Gate", "rider: trigger exit Gate"}));
}

TEST(SplineFollower, ADynamicBodyIsCarriedWithoutFalling) {
    Track t = MakeTrack();
    // Left non-kinematic, so the follower has to hold the body on the path against the simulation.
    t.rider->AddComponent<Rigidbody>();
    t.rider->AddComponent<SphereCollider>()->set_radius(0.3f);
    t.follower->followSpeed = 1.0f;
    t.world->Frames(100);
    const Vector3 p = t.rider->transform()->position();
    // The tolerance of 0.05 allows for two and a half steps of 0.02 units.
    EXPECT_NEAR(p.z, 2.0f, 0.05f);
    EXPECT_NEAR(p.y, 0.0f, 0.01f) << "gravity does not pull it off the path";
}

}  // namespace
