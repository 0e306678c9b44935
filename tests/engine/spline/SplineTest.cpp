/*
 * Checks what a Spline reports about its path: positions, lengths, conversion between distance and
 * percent, travel, frames, projection and point editing. Each test builds its own TestWorld, adds
 * a Spline through MakeSpline or BezierCircle, then queries it in world space while the points
 * stay in the object's local space. Straight Linear paths give answers that can be worked out by
 * hand; the ring gives a closed curve whose length and nearest points follow from a circle. Tests
 * that move the object or edit points do so between queries, so results must follow the current
 * state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/spline/Spline.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::TestWorld;

namespace {

constexpr float kPi = 3.14159265f;

// Sets the position alone; tangent, normal, colour and size keep the defaults of SplinePoint, so a
// test that depends on one of them sets it itself.
SplinePoint At(Vector3 p) {
    SplinePoint s;
    s.position = p;
    return s;
}

// Points go in as local positions, in path order. The component belongs to an object created in w,
// so the pointer is used only while that world lives.
Spline* MakeSpline(TestWorld& w, std::vector<Vector3> pts, Spline::CurveType type = Spline::CurveType::CatmullRom,
                   bool closed = false) {
    auto* s = w.Create("Path")->AddComponent<Spline>();
    for (Vector3 p : pts) s->points.push_back(At(p));
    s->curveType = type;
    s->closed = closed;
    return s;
}

// A unit circle in the x-z plane through four points, as Bezier handles draw it.
Spline* BezierCircle(TestWorld& w) {
    // With this length the middle of a quarter lies on the circle too: each coordinate is (4 + 3 x
    // 0.5523) / 8 = 0.7071, which is radius 1.
    const float k = 0.5523f;  // handle length of a quarter circle
    auto* s = w.Create("Ring")->AddComponent<Spline>();
    s->curveType = Spline::CurveType::Bezier;
    s->closed = true;
    const Vector3 pos[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    const Vector3 dir[] = {{0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}};  // travel direction at each point
    for (int i = 0; i < 4; ++i) {
        SplinePoint p = At(pos[i]);
        // The handle is an offset from its point and looks back against the travel direction, so
        // the first point gets (0, 0, -0.5523). The ring is round only if the curve leaves each
        // point along the mirrored handle.
        p.tangent = dir[i] * -k;
        s->points.push_back(p);
    }
    return s;
}

// Counts messages, not occurrences: the comparison adds 0 or 1, so a message holding the text
// twice still counts once.
size_t LinesWith(const CaptureLogSink& log, const std::string& text) {
    size_t n = 0;
    for (const std::string& m : log.Messages()) n += m.find(text) != std::string::npos;
    return n;
}

// The tolerance bounds the length of the whole difference, not each component. A miss does not end
// the test, so the label has to tell which case of a loop failed.
void ExpectNear(Vector3 got, Vector3 want, float tol, const std::string& label) {
    EXPECT_LT(Vector3::Distance(got, want), tol) << label << ": got " << got << ", want " << want;
}

TEST(Spline, EveryCurveTypePassesThroughItsPointsWhereverTheObjectStands) {
    struct Case {
        Spline::CurveType type;
        bool closed;
    };
    // Uneven spacing and changes in all three axes keep a wrong order or a swapped axis from
    // passing by symmetry.
    const std::vector<Vector3> pts = {{0, 0, 0}, {2, 1, 3}, {-1, 0, 6}, {0, 2, 9}};
    for (Case c : {Case{Spline::CurveType::CatmullRom, false}, Case{Spline::CurveType::CatmullRom, true},
                   Case{Spline::CurveType::Bezier, false}, Case{Spline::CurveType::Linear, true}}) {
        TestWorld w;
        Spline* s = MakeSpline(w, pts, c.type, c.closed);
        // Scale, turn and offset all matter here: local (2, 1, 3) scales to (4, 2, 6), turns to
        // (6, 2, -4) and lands at (11, 2, -6).
        s->transform()->set_position(Vector3(5, 0, -2));
        s->transform()->set_eulerAngles(Vector3(0, 90, 0));
        s->transform()->set_localScale(Vector3(2, 2, 2));
        const int segs = s->segmentCount();
        // Closing the path adds a segment from the last point back to the first, so four points
        // make four segments instead of three.
        EXPECT_EQ(segs, c.closed ? 4 : 3);
        // The upper bound is included to test percent 1. On a closed path that is i = 4, and 4 % 4
        // picks the first point again; on an open one i = 3 is the last point.
        for (int i = 0; i <= segs; ++i) {
            const Vector3 want = s->transform()->TransformPoint(pts[static_cast<size_t>(i % 4)]);
            // The enum value serves as an index, so the name entries must stand in the order of
            // the enumerator values, starting at zero.
            const std::string label = std::string(EnumNames<Spline::CurveType>::entries()[static_cast<size_t>(c.type)].first) +
                                      (c.closed ? " closed" : " open") + " point " + std::to_string(i);
            ExpectNear(s->Evaluate(static_cast<double>(i) / segs).position, want, 1e-4f, label);
            // The position-only query has to agree with the full sample.
            ExpectNear(s->EvaluatePosition(static_cast<double>(i) / segs), want, 1e-4f, label);
        }
    }
}

TEST(Spline, LengthsAreWorldDistancesAlongTheCurve) {
    TestWorld w;
    Spline* line = MakeSpline(w, {{0, 0, 0}, {0, 0, 3}, {0, 0, 10}}, Spline::CurveType::Linear);
    EXPECT_NEAR(line->CalculateLength(), 10.0f, 1e-4f);
    // Percent shares the segments equally, so the short first segment is half the percent.
    EXPECT_NEAR(line->CalculateLength(0.0, 0.5), 3.0f, 1e-4f);
    EXPECT_NEAR(line->CalculateLength(0.5, 1.0), 7.0f, 1e-4f);
    // Swapped bounds measure the same stretch and still give a positive length.
    EXPECT_NEAR(line->CalculateLength(1.0, 0.5), 7.0f, 1e-4f);

    Spline* ring = BezierCircle(w);
    // The tolerance leaves room for the Bezier ring being only close to a true circle; it triples
    // below along with the scale.
    EXPECT_NEAR(ring->CalculateLength(), 2.0f * kPi, 0.01f);
    ring->transform()->set_localScale(Vector3(3, 3, 3));
    EXPECT_NEAR(ring->CalculateLength(), 6.0f * kPi, 0.03f) << "a scaled object scales its path";
}

TEST(Spline, EditingPointsDirectlyIsSeenByTheNextQuery) {
    TestWorld w;
    Spline* s = MakeSpline(w, {{0, 0, 0}, {0, 0, 4}}, Spline::CurveType::Linear);
    EXPECT_NEAR(s->CalculateLength(), 4.0f, 1e-4f);
    // Nothing tells the spline about this write, so a length kept from the query above must not be
    // returned again.
    s->points[1].position = Vector3(0, 0, 9);
    EXPECT_NEAR(s->CalculateLength(), 9.0f, 1e-4f);
    // The new point lies 3 above the last one, so the length becomes 9 + 3 = 12.
    s->points.push_back(At(Vector3(0, 3, 9)));
    EXPECT_NEAR(s->CalculateLength(), 12.0f, 1e-4f);
    s->SetPoints({At(Vector3(0, 0, 0)), At(Vector3(1, 0, 0))});
    EXPECT_NEAR(s->CalculateLength(), 1.0f, 1e-4f);
}

TEST(Spline, DistanceAndPercentAreInversesOnACurvedPath) {
    TestWorld w;
    Spline* s = MakeSpline(w, {{0, 0, 0}, {3, 0, 2}, {3, 4, 8}, {-2, 0, 12}, {0, 0, 20}});
    const float length = s->CalculateLength();
    // The ends are 20 apart in a straight line, so a curve that bends through the other points has
    // to be longer.
    ASSERT_GT(length, 20.0f);
    for (double p : {0.0, 0.1, 0.37, 0.5, 0.81, 1.0}) {
        EXPECT_NEAR(s->PercentAtDistance(s->DistanceAtPercent(p)), p, 1e-5) << p;
    }
    // The same round trip from the other side, including both ends, where the search has no room
    // beyond the path.
    for (float d : {0.0f, 1.0f, 7.5f, length * 0.5f, length}) EXPECT_NEAR(s->DistanceAtPercent(s->PercentAtDistance(d)), d, 1e-3f) << d;
    // Equal distances cover equal arc: sample chords between evenly spaced distances.
    const int n = 40;
    double sum = 0.0;
    // A chord is never longer than its arc, so the steps and their sum may fall slightly short;
    // the tolerances allow for that. Stepping evenly in percent would not do, since segments of
    // different length share percent equally.
    for (int i = 0; i < n; ++i) {
        Vector3 a = s->EvaluatePosition(s->PercentAtDistance(length * i / n));
        Vector3 b = s->EvaluatePosition(s->PercentAtDistance(length * (i + 1) / n));
        EXPECT_NEAR(Vector3::Distance(a, b), length / n, 0.02f) << "step " << i;
        sum += Vector3::Distance(a, b);
    }
    EXPECT_NEAR(sum, length, 0.05);
}

TEST(Spline, TravelStopsAtTheEndsOfAnOpenPathAndWrapsAClosedOne) {
    TestWorld w;
    Spline* line = MakeSpline(w, {{0, 0, 0}, {0, 0, 5}, {0, 0, 10}}, Spline::CurveType::Linear);
    struct Case {
        double from;
        float distance;
        Spline::Direction dir;
        float z;  // where it lands
    };
    // The path is 10 long with equal segments, so percent 0.5 is z = 5. From 0.9, a distance of 5
    // would reach 14 and stops at 10; from 0.1 backward it would reach -4 and stops at 0.
    const Case cases[] = {
        {0.0, 2.5f, Spline::Direction::Forward, 2.5f},  {0.5, 2.5f, Spline::Direction::Forward, 7.5f},
        {0.5, 2.5f, Spline::Direction::Backward, 2.5f}, {0.9, 5.0f, Spline::Direction::Forward, 10.0f},
        {0.1, 5.0f, Spline::Direction::Backward, 0.0f}, {0.3, 0.0f, Spline::Direction::Forward, 3.0f},
    };
    for (const Case& c : cases) {
        const double p = line->Travel(c.from, c.distance, c.dir);
        EXPECT_NEAR(line->EvaluatePosition(p).z, c.z, 1e-3f) << "from " << c.from << " by " << c.distance;
    }
    Spline* ring = BezierCircle(w);
    // The four quarters are equally long, so half the length is half the percent: 0.75 + 0.5 =
    // 1.25 wraps to 0.25, and 0.25 - 0.5 = -0.25 wraps to 0.75.
    const float len = ring->CalculateLength();
    EXPECT_NEAR(ring->Travel(0.75, len * 0.5f), 0.25, 1e-3) << "half a lap on from three quarters";
    EXPECT_NEAR(ring->Travel(0.25, len * 0.5f, Spline::Direction::Backward), 0.75, 1e-3);
}

TEST(Spline, SampleFrameFollowsTheTangentAndThePointNormals) {
    TestWorld w;
    Spline* s = MakeSpline(w, {{0, 0, 0}, {0, 0, 10}}, Spline::CurveType::Linear);
    // A path banked from upright to lying on its right side.
    s->points[0].normal = Vector3(0, 1, 0);
    s->points[1].normal = Vector3(1, 0, 0);
    s->points[0].color = Color(1, 0, 0, 1);
    s->points[1].color = Color(0, 0, 1, 0);
    s->points[0].size = 1.0f;
    s->points[1].size = 3.0f;

    SplineSample start = s->Evaluate(0.0);
    ExpectNear(start.forward, Vector3(0, 0, 1), 1e-5f, "forward");
    ExpectNear(start.up, Vector3(0, 1, 0), 1e-5f, "up at the start");
    ExpectNear(start.right, Vector3(1, 0, 0), 1e-5f, "right at the start");
    SplineSample mid = s->Evaluate(0.5);
    // The two normals blend to (0.5, 0.5, 0), which has to be brought back to unit length: about
    // (0.707, 0.707, 0).
    ExpectNear(mid.up, Vector3(1, 1, 0).normalized(), 1e-4f, "up half way");
    EXPECT_NEAR(mid.size, 2.0f, 1e-5f);
    EXPECT_NEAR(mid.color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(mid.color.b, 0.5f, 1e-5f);
    EXPECT_NEAR(mid.color.a, 0.5f, 1e-5f);
    EXPECT_DOUBLE_EQ(mid.percent, 0.5);
    ExpectNear(mid.rotation() * Vector3::forward, mid.forward, 1e-4f, "rotation looks along the path");
    ExpectNear(mid.rotation() * Vector3::up, mid.up, 1e-4f, "rotation keeps the normal up");

    // Normals along the path, or zero, leave the object's own up.
    s->transform()->set_eulerAngles(Vector3(0, 0, 90));
    // Half way these blend to (0, 0, 0.5), which points straight along the path and has no part
    // across it to use as up. The quarter roll makes the object's up differ from world up, so
    // falling back to the wrong one shows.
    s->points[0].normal = Vector3(0, 0, 1);
    s->points[1].normal = Vector3::zero;
    const SplineSample flat = s->Evaluate(0.5);
    ExpectNear(flat.up, s->transform()->up(), 1e-4f, "degenerate normals");
    EXPECT_NEAR(Vector3::Dot(flat.up, flat.forward), 0.0f, 1e-5f);
    EXPECT_NEAR(flat.right.magnitude(), 1.0f, 1e-5f);
}

TEST(Spline, PercentOutsideZeroToOneIsClamped) {
    TestWorld w;
    Spline* s = MakeSpline(w, {{0, 0, 0}, {0, 0, 4}}, Spline::CurveType::Linear);
    EXPECT_EQ(s->Evaluate(-0.5).position, Vector3(0, 0, 0));
    EXPECT_EQ(s->Evaluate(7.0).position, Vector3(0, 0, 4));
    // The sample reports the percent actually used, not the one asked for.
    EXPECT_DOUBLE_EQ(s->Evaluate(7.0).percent, 1.0);
}

TEST(Spline, WorldSpacePointsRoundTripThroughTheObject) {
    TestWorld w;
    Spline* s = MakeSpline(w, {{0, 0, 0}, {0, 0, 4}});
    Transform* tr = s->transform();
    tr->set_position(Vector3(1, 2, 3));
    tr->set_eulerAngles(Vector3(0, 90, 0));
    // Local (0, 0, 4) turns to (4, 0, 0), and the object's position (1, 2, 3) brings it to (5, 2,
    // 3).
    SplinePoint p = s->GetPoint(1, Spline::Space::World);
    ExpectNear(p.position, Vector3(5, 2, 3), 1e-4f, "local +z is world +x after a quarter turn");
    p.position = Vector3(1, 2, 10);
    // Going back, the offset from the object is (0, 0, 7), and undoing the quarter turn gives
    // local (-7, 0, 0).
    s->SetPoint(1, p, Spline::Space::World);
    ExpectNear(s->GetPoint(1).position, Vector3(-7, 0, 0), 1e-4f, "stored locally");
    ExpectNear(s->GetPoints(Spline::Space::World)[1].position, Vector3(1, 2, 10), 1e-4f, "read back in world space");
    s->SetPoints({At(Vector3(1, 2, 3)), At(Vector3(1, 2, 5))}, Spline::Space::World);
    ExpectNear(s->GetPoint(1).position, Vector3(-2, 0, 0), 1e-4f, "a list set in world space");
}

TEST(Spline, ProjectFindsTheNearestPointOfTheCurve) {
    TestWorld w;
    Spline* ring = BezierCircle(w);
    ring->transform()->set_position(Vector3(0, 5, 0));
    struct Case {
        Vector3 query;
        Vector3 nearest;
    };
    // The queries lie outside the ring, above and beyond it, and inside it near the centre, where
    // the nearest point is outward along the diagonal.
    for (Case c : {Case{{3, 5, 0}, {1, 5, 0}}, Case{{0, 9, 2}, {0, 5, 1}}, Case{{-0.2f, 5, -0.2f}, {-0.7071f, 5, -0.7071f}}}) {
        const SplineSample s = ring->Project(c.query);
        ExpectNear(s.position, c.nearest, 0.01f, "projection");
        ExpectNear(ring->Evaluate(s.percent).position, s.position, 1e-5f, "the sample's percent is where it is");
    }
    TestWorld w2;
    Spline* line = MakeSpline(w2, {{0, 0, 0}, {0, 0, 10}}, Spline::CurveType::Linear);
    // The sideways offset of 4 does not count; only z = 6.5 of 10 does. The next two queries lie
    // past the ends and land on the ends.
    EXPECT_NEAR(line->Project(Vector3(4, 0, 6.5f)).percent, 0.65, 1e-4);
    EXPECT_NEAR(line->Project(Vector3(0, 0, -3)).percent, 0.0, 1e-6);
    EXPECT_NEAR(line->Project(Vector3(0, 0, 30)).percent, 1.0, 1e-6);
}

TEST(Spline, TooFewPointsGiveOnePlaceAndAreSafe) {
    TestWorld w;
    auto* s = w.Create("Empty")->AddComponent<Spline>();
    s->transform()->set_position(Vector3(1, 2, 3));
    EXPECT_FALSE(s->isUsable());
    // Without points the object's own position stands in for the path.
    EXPECT_EQ(s->Evaluate(0.5).position, Vector3(1, 2, 3));
    EXPECT_EQ(s->CalculateLength(), 0.0f);
    // There is no length to travel, so the starting percent comes back unchanged.
    EXPECT_EQ(s->Travel(0.3, 5.0f), 0.3);
    EXPECT_EQ(s->Project(Vector3(9, 9, 9)).position, Vector3(1, 2, 3));

    s->points.push_back(At(Vector3(0, 1, 0)));
    // A single point is still transformed: (1, 2, 3) plus the local (0, 1, 0).
    EXPECT_EQ(s->Evaluate(0.7).position, Vector3(1, 3, 3));
    EXPECT_EQ(s->EvaluatePosition(0.7), Vector3(1, 3, 3));
    EXPECT_EQ(s->CalculateLength(), 0.0f);
    EXPECT_EQ(s->segmentCount(), 0);

    // Out of range indices log one line and change nothing.
    SplinePoint got = s->GetPoint(3);
    // A failed read hands back a point at the origin, so callers cannot tell it from a real one by
    // its value.
    EXPECT_EQ(got.position, Vector3::zero);
    s->SetPoint(-1, At(Vector3(5, 5, 5)));
    EXPECT_EQ(s->pointCount(), 1);
    EXPECT_EQ(s->points[0].position, Vector3(0, 1, 0));
    EXPECT_EQ(LinesWith(w.log, "no point 3"), 1u);
    EXPECT_EQ(LinesWith(w.log, "cannot set point -1"), 1u);
}

}  // namespace
