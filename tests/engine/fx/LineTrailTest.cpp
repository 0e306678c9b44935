/*
 * Checks the two components that draw lines through space: one whose points are set by hand and
 * one that lays points behind a moving object. The line tests set points, widths and colours and
 * read back the values worked out along the line. The trail tests move an object step by step
 * through Walk and count which points remain, since a point is added after enough movement and
 * removed once it is older than the trail's time. Both depend on the order of a step: the object
 * moves first, then the frame runs and the trail sees the new place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/TrailRenderer.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::TestWorld;

namespace {

// A new line already has two points. Growing adds points at the origin, shrinking cuts from the
// end, and a negative count is taken as zero.
TEST(LineRendererTest, PositionsCanBeResizedSetAndRead) {
    TestWorld w;
    auto* line = w.Create("Laser")->AddComponent<LineRenderer>();
    EXPECT_EQ(line->positionCount(), 2);
    line->set_positionCount(4);
    EXPECT_EQ(line->GetPosition(3), Vector3::zero) << "new points start at the origin";
    line->SetPosition(2, Vector3(1, 2, 3));
    EXPECT_EQ(line->GetPosition(2), Vector3(1, 2, 3));
    line->set_positionCount(3);
    EXPECT_EQ(line->GetPosition(2), Vector3(1, 2, 3)) << "shrinking keeps the first points";

    line->SetPositions({Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(3, 4, 0)});
    std::vector<Vector3> out;
    EXPECT_EQ(line->GetPositions(out), 3);
    EXPECT_EQ(out[2], Vector3(3, 4, 0));

    line->set_positionCount(-1);
    EXPECT_EQ(line->positionCount(), 0);
}

TEST(LineRendererTest, OutOfRangeIndicesAreLoggedNotFatal) {
    TestWorld w;
    auto* line = w.Create("Laser")->AddComponent<LineRenderer>();
    // Setting a point past the end does not grow the line; it is logged and the count stays at 2.
    // Reading out of range gives zero.
    line->SetPosition(5, Vector3::one);
    EXPECT_EQ(line->GetPosition(-1), Vector3::zero);
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_TRUE(w.log.Contains("LineRenderer.SetPosition on 'Laser': index 5 is out of range (positionCount 2)"));
    EXPECT_TRUE(w.log.Contains("LineRenderer.GetPosition on 'Laser': index -1 is out of range"));
}

// The segments are 1 and 3 long, so the middle point lies at 1 / 4 = 0.25 of the length, while by
// index it would be 0.5. Width is the blend of start and end times the multiplier: halfway, (1 +
// 0.2) / 2 * 0.5 = 0.3.
TEST(LineRendererTest, WidthAndColourAlongTheLine) {
    TestWorld w;
    auto* line = w.Create("Laser")->AddComponent<LineRenderer>();
    line->SetPositions({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(4, 0, 0)});
    line->startWidth = 1.0f;
    line->endWidth = 0.2f;
    line->widthMultiplier = 0.5f;
    line->startColor = Color::red;
    line->endColor = Color(0, 0, 1, 0);

    const std::vector<float> t = line->PointParameters();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_FLOAT_EQ(t[1], 0.25f) << "measured by length, not by index";
    EXPECT_FLOAT_EQ(t[2], 1.0f);

    struct Case {
        const char* what;
        bool curve;
        float t;
        float width;
    };
    const std::vector<Case> cases = {
        {"start", false, 0.0f, 0.5f},
        {"middle blends start to end", false, 0.5f, 0.3f},
        {"end", false, 1.0f, 0.1f},
        {"past the end clamps", false, 2.0f, 0.1f},
        {"a curve with keys wins", true, 0.5f, 1.5f},
        {"curve start", true, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // A curve without keys leaves the start and end widths in force. With keys the curve
        // replaces them, but the multiplier still applies: at 0.5 the curve gives 3, so the width
        // is 1.5.
        line->widthCurve = c.curve ? AnimationCurve::Linear(0, 2, 1, 4) : AnimationCurve();
        EXPECT_NEAR(line->WidthAt(c.t), c.width, 1e-5f) << c.what;
    }
    EXPECT_TRUE(Approximately(line->ColorAt(0.5f), Color(0.5f, 0, 0.5f, 0.5f)));

    // All points coincide, so the total length is zero and cannot be divided by. The parameters
    // are spread evenly by index instead.
    line->SetPositions({Vector3(2, 2, 2), Vector3(2, 2, 2), Vector3(2, 2, 2)});
    EXPECT_EQ(line->PointParameters(), (std::vector<float>{0.0f, 0.5f, 1.0f})) << "a line with no length goes by index";
}

TEST(LineRendererTest, LocalPointsFollowTheTransform) {
    TestWorld w;
    GameObject* go = w.Create("Rope");
    auto* line = go->AddComponent<LineRenderer>();
    line->SetPositions({Vector3(0, 0, 0), Vector3(0, 0, 2)});
    go->transform()->set_position(Vector3(1, 0, 0));
    // A quarter turn about y takes +z to +x, so the local point (0, 0, 2) becomes (2, 0, 0), and
    // the position moves it to (3, 0, 0).
    go->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(line->GetWorldPosition(1), Vector3(0, 0, 2)) << "world-space points ignore the transform";
    line->useWorldSpace = false;
    EXPECT_TRUE(Approximately(line->GetWorldPosition(1), Vector3(3, 0, 0), 1e-5f)) << line->GetWorldPosition(1);

    line->widthMultiplier = 1;
    line->startWidth = line->endWidth = 0.5f;
    // The world points are (1, 0, 0) and (3, 0, 0). The box grows by half the width, 0.25, on
    // every side, which gives x from 0.75 to 3.25.
    const Bounds b = line->bounds();
    EXPECT_TRUE(Approximately(b.min(), Vector3(0.75f, -0.25f, -0.25f), 1e-5f)) << b.min();
    EXPECT_TRUE(Approximately(b.max(), Vector3(3.25f, 0.25f, 0.25f), 1e-5f)) << b.max();
}

// Moves the object 0.06 units along +x before each frame.
void Walk(TestWorld& w, GameObject* go, int frames) {
    // Each step starts from the object's current position, so a second walk goes on where the
    // first one stopped.
    for (int i = 0; i < frames; ++i) {
        Vector3 p = go->transform()->position();
        go->transform()->set_position(p + Vector3(0.06f, 0, 0));
        w.Frames(1);
    }
}

TEST(TrailRendererTest, KeepsThePointsOfTheLastTimeWindow) {
    TestWorld w;
    GameObject* go = w.Create("Comet");
    auto* trail = go->AddComponent<TrailRenderer>();
    // After 30 frames the time is 0.5 s and points from before 0.24 s are gone: frame 15 at 0.25 s
    // stays and frame 13 at 0.217 s does not. One step of 0.06 is shorter than the minimum
    // distance of 0.1 and two steps are longer, hence a point every second frame.
    trail->time = 0.26f;
    trail->minVertexDistance = 0.1f;
    Walk(w, go, 30);
    // Frame k is at time k/60 with the object at 0.06 k; a point every other frame from the first
    // (0.12 apart), and those of the last 0.26 s are frames 15, 17, ..., 29.
    ASSERT_EQ(trail->positionCount(), 8);
    EXPECT_NEAR(trail->GetPosition(0).x, 0.06f * 15, 1e-4f);
    EXPECT_NEAR(trail->GetPosition(7).x, 0.06f * 29, 1e-4f);
    for (size_t i = 1; i < trail->points().size(); ++i)
        EXPECT_GT(trail->points()[i].time, trail->points()[i - 1].time) << "oldest first";
    const Bounds b = trail->bounds();
    EXPECT_NEAR(b.min().x, 0.06f * 15 - 0.5f, 1e-4f) << "widened by the widest end";
}

TEST(TrailRendererTest, StandingStillAddsNothingAndOldPointsExpire) {
    TestWorld w;
    GameObject* go = w.Create("Comet");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    Walk(w, go, 10);
    const int laid = trail->positionCount();
    EXPECT_EQ(laid, 5);
    // This is frame 30. The oldest point, from frame 1, is 29/60 = 0.483 s old and still inside
    // the 0.5 s window, so none has expired yet.
    w.Frames(20);
    EXPECT_EQ(trail->positionCount(), laid) << "no new points without movement";
    // At frame 45 the points from frames 1 to 9 have all expired. The object rests at 0.6, just
    // 0.06 from the last walked point, too near for a new one; a fresh point is laid once that
    // last one is gone.
    w.Frames(15);
    ASSERT_EQ(trail->positionCount(), 1) << "the walked points are older than the window";
    EXPECT_NEAR(trail->GetPosition(0).x, 0.6f, 1e-4f) << "what is left is where it stands, laid down anew";
    // The newest walked point (frame 9) outlived the window at frame 40.
    EXPECT_NEAR(trail->points()[0].time, 40 / 60.0, 1e-9);
}

TEST(TrailRendererTest, EmittingOffAndClear) {
    TestWorld w;
    GameObject* go = w.Create("Comet");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 1.0f;
    trail->emitting = false;
    Walk(w, go, 10);
    EXPECT_EQ(trail->positionCount(), 0);
    trail->emitting = true;
    // Points come at frames 11, 13, 15, 17 and 19, with none for the way walked while emitting was
    // off. The one-second window is longer than the 20 frames run so far, so expiry plays no part
    // in the count.
    Walk(w, go, 10);
    EXPECT_EQ(trail->positionCount(), 5);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    trail->time = 0;
    Walk(w, go, 4);
    EXPECT_EQ(trail->positionCount(), 0) << "a zero time keeps nothing";
    EXPECT_EQ(trail->GetPosition(0), Vector3::zero);
    EXPECT_TRUE(w.log.Contains("TrailRenderer.GetPosition on 'Comet': index 0 is out of range (positionCount 0)"));
}

// Width runs from 2 at the start to 0 at the end, so a quarter of the way along it is 1.5. The end
// colour is left at its default, white with zero alpha, so the trail fades out. No points are
// needed to ask for either value.
TEST(TrailRendererTest, WidthAndColourRunFromHeadToTail) {
    TestWorld w;
    auto* trail = w.Create("Comet")->AddComponent<TrailRenderer>();
    trail->startWidth = 2;
    trail->endWidth = 0;
    EXPECT_FLOAT_EQ(trail->WidthAt(0.25f), 1.5f);
    EXPECT_EQ(trail->ColorAt(1.0f), Color(1, 1, 1, 0));
}

}  // namespace
