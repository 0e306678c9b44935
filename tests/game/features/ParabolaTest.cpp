// Arc math: the throw arc, the chain of arcs through way points and the controller that rides it.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/Features/MathParabola.h"
#include "Scripts/Features/ParabolaController.h"
#include "engine/core/Clock.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;

namespace {

// Checks the arc formula, the controller that chains arcs through way points, and the parabola
// fitted through three 2D points. Root places named way points and Rider attaches a controller to
// them. Some controller tests call RefreshTransforms and then sample positions by time without
// running frames; others let the frames move the object and watch its position and flags. Expected
// values come from simple geometry such as chord lengths, symmetry and straight lines.
TEST(MathParabola, WorkedPoints) {
    struct Case {
        float t;
        Vector3 expected;
    };
    // With height 2 the rise above the chord is 8t(1 - t): 2 at t = 0.5, and -6 at both 1.5 and
    // -0.5. Outside 0..1 the x value stays at the nearer end while the height keeps falling.
    const std::vector<Case> cases = {
        {0.0f, {0, 0, 0}}, {0.5f, {5, 2, 0}}, {1.0f, {10, 0, 0}}, {1.5f, {10, -6, 0}}, {-0.5f, {0, -6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const Vector3 p = MathParabola::Parabola(Vector3(0, 0, 0), Vector3(10, 0, 0), 2.0f, c.t);
        EXPECT_LT(Vector3::Distance(p, c.expected), 1e-5f);
        const Vector2 q = MathParabola::Parabola(Vector2(0, 0), Vector2(10, 0), 2.0f, c.t);
        EXPECT_NEAR(q.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-5f);
    }
}

// Way points under a root, named and placed.
GameObject* Root(TestWorld& w, const std::vector<std::pair<std::string, Vector3>>& points) {
    GameObject* root = w.Create("Path");
    // Children are created in the order given, which lets a test pass them unsorted and see how
    // the controller orders them.
    for (const auto& [name, at] : points) {
        GameObject* p = w.Create(name, root->transform());
        p->transform()->set_position(at);
    }
    return root;
}

ParabolaController* Rider(TestWorld& w, GameObject* root, bool autostart, float speed = 1.0f) {
    GameObject* go = w.Create("Rider");
    // The object is off while the component is added and filled in, so the controller wakes up at
    // SetActive(true) with its root, autostart and speed already set.
    go->SetActive(false);
    auto* c = go->AddComponent<ParabolaController>();
    c->ParabolaRoot = root;
    c->Autostart = autostart;
    c->Speed = speed;
    go->SetActive(true);
    return c;
}

TEST(ParabolaController, OneArcTakesItsChordLengthAndIsSymmetric) {
    TestWorld w;
    GameObject* root = Root(w, {{"P0", {0, 0, 0}}, {"P1", {5, 5, 0}}, {"P2", {10, 0, 0}}});
    ParabolaController* c = Rider(w, root, false);
    c->RefreshTransforms(1.0f);
    const float duration = c->GetDuration();
    // Time is measured along the two straight chords, not along the curve: each is sqrt(5² + 5²),
    // about 7.07 units, which makes about 14.14 s at speed 1.
    EXPECT_NEAR(duration, 2.0f * std::sqrt(50.0f), 1e-3f);
    EXPECT_LT(Vector3::Distance(c->GetPositionAtTime(duration * 0.5f), Vector3(5, 5, 0)), 1e-3f);
    for (float f : {0.1f, 0.3f, 0.45f}) {
        // Times equally far from both ends must give equal heights, and x values that add up to
        // 10.
        const Vector3 a = c->GetPositionAtTime(duration * f), b = c->GetPositionAtTime(duration * (1 - f));
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.x, 10.0f - b.x, 1e-3f);
    }
    EXPECT_LT(Vector3::Distance(c->GetPositionAtTime(duration), Vector3(10, 0, 0)), 1e-3f);
}

// Names are compared character by character, so "P10" and "P11" come before "P2". A path with ten
// or more points needs zero-padded numbers to run in numeric order.
TEST(ParabolaController, PointsGoInNameOrderAsText) {
    TestWorld w;
    GameObject* root = Root(w, {{"P2", {4, 0, 0}}, {"P10", {2, 0, 0}}, {"P0", {0, 0, 0}}, {"P11", {3, 0, 0}}, {"P1", {1, 0, 0}}});
    ParabolaController* c = Rider(w, root, false);
    std::vector<std::string> names;
    for (const Ref<Transform>& t : c->getPoints()) names.push_back(t->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"P0", "P1", "P10", "P11", "P2"}));
}

// An arc takes three points and the next one starts at the last of them, so complete chains have
// 3, 5, 7 and so on. Even with autostart on, an unusable count must leave the object where it was.
TEST(ParabolaController, AnEvenNumberOfPointsMakesNoPath) {
    for (int count : {0, 2, 4}) {
        SCOPED_TRACE(count);
        TestWorld w;
        std::vector<std::pair<std::string, Vector3>> points;
        for (int i = 0; i < count; ++i) points.push_back({"P" + std::to_string(i), Vector3(static_cast<float>(i), 0, 0)});
        ParabolaController* c = Rider(w, Root(w, points), true);
        EXPECT_FALSE(c->hasPath());
        EXPECT_TRUE(w.log.Contains("ParabolaRoot needs odd number of points"));
        const Vector3 before = c->transform()->position();
        w.Frames(5);
        EXPECT_EQ(c->transform()->position(), before);
    }
}

TEST(ParabolaController, AMiddlePointOnTheLineGivesAStraightSegment) {
    TestWorld w;
    // B lies on the line from A to C but not at its middle, so the segment has to stay on y = x /
    // 2 without a bend.
    ParabolaController* c = Rider(w, Root(w, {{"A", {0, 0, 0}}, {"B", {2, 1, 0}}, {"C", {6, 3, 0}}}), false);
    c->RefreshTransforms(1.0f);
    for (float f : {0.25f, 0.5f, 0.9f}) {
        const Vector3 p = c->GetPositionAtTime(c->GetDuration() * f);
        EXPECT_NEAR(p.y, p.x * 0.5f, 1e-4f) << f;
    }
}

TEST(ParabolaController, AVerticalArcClimbsThroughItsMiddlePoint) {
    TestWorld w;
    // A and C share one column and B is 0.05 beside it. The climb and the descent have equal
    // chords, so half the duration falls on B's height of 4.
    ParabolaController* c = Rider(w, Root(w, {{"A", {1, 0, 1}}, {"B", {1.05f, 4, 1}}, {"C", {1, 0, 1}}}), false);
    c->RefreshTransforms(1.0f);
    const Vector3 mid = c->GetPositionAtTime(c->GetDuration() * 0.5f);
    EXPECT_NEAR(mid.y, 4.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mid.x, 1.0f) << "a nearly vertical arc keeps to A's column";
    EXPECT_NEAR(c->GetPositionAtTime(c->GetDuration()).y, 0.0f, 1e-3f);
}

TEST(ParabolaController, FollowsFrameByFrameAndMarksTheFramesThatChangeArc) {
    TestWorld w;
    // Two arcs of 2 s each at speed 2 (chords of 4 units).
    GameObject* root = Root(w, {{"P0", {0, 0, 0}}, {"P1", {2, 0, 0}}, {"P2", {4, 0, 0}}, {"P3", {6, 0, 0}}, {"P4", {8, 0, 0}}});
    ParabolaController* c = Rider(w, root, true, 2.0f);
    ASSERT_NEAR(c->GetDuration(), 4.0f, 1e-4f);
    int changes = 0, frames = 0;
    float lastX = -1.0f;
    // The ride should take about 240 frames; the limit of 400 ends the loop if Animation never
    // turns off.
    while (c->Animation && frames < 400) {
        w.Frames(1);
        ++frames;
        // The flag is expected in a single frame, the one in which the ride passes from the first
        // arc to the second at 2 s, give or take a frame.
        if (c->nextParbola) {
            ++changes;
            EXPECT_NEAR(c->animationTimeSeconds(), 2.0f, Time::deltaTime() + 1e-4f);
        }
        // Animation is asked again because the frame just run may have ended the ride; lastX then
        // keeps the position of the last moving frame.
        if (c->Animation) {
            EXPECT_GE(c->transform()->position().x, lastX);
            lastX = c->transform()->position().x;
        }
    }
    EXPECT_EQ(changes, 1);
    // The last moving frame may carry it up to a frame's travel past the end; it is not snapped back.
    EXPECT_GE(lastX, 8.0f - 1e-4f);
    EXPECT_LE(lastX, 8.0f + 2.0f * Time::deltaTime() + 1e-4f);
    EXPECT_NEAR(frames, 4.0f * 60.0f, 3.0f);
}

TEST(ParabolaController, StaysUntilToldAndStopsAtOnceWhenStopped) {
    TestWorld w;
    GameObject* root = Root(w, {{"P0", {0, 0, 5}}, {"P1", {5, 5, 5}}, {"P2", {10, 0, 5}}});
    ParabolaController* c = Rider(w, root, false, 4.0f);
    w.Frames(10);
    EXPECT_EQ(c->transform()->position(), Vector3::zero) << "no autostart: it waits";
    EXPECT_FALSE(c->Animation);
    c->FollowParabola();
    // FollowParabola puts the object on the first point at once, before any frame. The path lies
    // at z 5, so this cannot be confused with the untouched start at zero.
    EXPECT_EQ(c->transform()->position(), Vector3(0, 0, 5));
    w.Frames(10);
    const Vector3 moved = c->transform()->position();
    EXPECT_GT(moved.x, 0.0f);
    c->StopFollow();
    // A frame after StopFollow must not move the object any further, not even to finish a step.
    w.Frames(1);
    EXPECT_EQ(c->transform()->position(), moved);
    EXPECT_FALSE(c->Animation);
    w.Frames(5);
    EXPECT_EQ(c->transform()->position(), moved);
}

TEST(ParabolaController, LineHelpers) {
    const Ray ray(Vector3(0, 0, 0), Vector3(1, 0, 0));
    // The point projects onto the ray at x = 3 and lies 4 units beside it.
    EXPECT_NEAR(ParabolaController::DistanceToLine(ray, Vector3(3, 4, 0)), 4.0f, 1e-5f);
    EXPECT_EQ(ParabolaController::ClosestPointInLine(ray, Vector3(3, 4, 0)), Vector3(3, 0, 0));
}

TEST(Parabola2D, ThroughThreePointsWithAVertex) {
    // The curve is y = -x² + 4x, which gives 4 at x = 2, its vertex. Length returns 4, matching
    // the distance in x from the first point to the last; the curve itself is about 9.3 units
    // long.
    const Parabola2D p(Vector2(0, 0), Vector2(2, 4), Vector2(4, 0));
    EXPECT_NEAR(p.a(), -1.0f, 1e-5f);
    EXPECT_NEAR(p.b(), 4.0f, 1e-5f);
    EXPECT_NEAR(p.c(), 0.0f, 1e-5f);
    EXPECT_NEAR(p.E().x, 2.0f, 1e-5f);
    EXPECT_NEAR(p.E().y, 4.0f, 1e-5f);
    EXPECT_NEAR(p.Length(), 4.0f, 1e-5f);
    // Coinciding x values are nudged apart instead of dividing by zero.
    const Parabola2D q(Vector2(0, 0), Vector2(0, 1), Vector2(0, 2));
    // Three points on one vertical line define no parabola, so the test asks for finite
    // coefficients and not for particular values.
    EXPECT_TRUE(std::isfinite(q.a()) && std::isfinite(q.b()) && std::isfinite(q.c()));
}

}  // namespace
