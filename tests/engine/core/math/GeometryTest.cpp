/*
 * Checks the geometric helpers: rays, planes, rectangles and axis-aligned boxes. Much of it
 * concerns edge behaviour, such as hits behind a ray, points exactly on a border and shapes that
 * only touch. Rect and Bounds differ there: a Rect leaves out its maximum edges, while a Bounds
 * includes all its faces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/math/Bounds.h"
#include "engine/core/math/Plane.h"
#include "engine/core/math/Ray.h"
#include "engine/core/math/Rect.h"

using namespace engine;

// The direction given has length 10 but is stored with length 1, so GetPoint(4) moves 4 units and
// not 40. A negative distance goes backwards.
TEST(RayTest, DirectionIsNormalisedAndGetPointWalksIt) {
    const Ray r(Vector3(1, 2, 3), Vector3(0, 0, 10));
    EXPECT_EQ(r.direction, Vector3::forward);
    EXPECT_EQ(r.GetPoint(4), Vector3(1, 2, 7));
    EXPECT_EQ(r.GetPoint(-1), Vector3(1, 2, 2));
}

// The normal is normalised, and distance is minus the dot product of normal and point, here -1 for
// y = 1. A point's signed distance is its dot product with the normal plus that: 4 - 1 = 3 at y =
// 4.
TEST(PlaneTest, DistanceIsSignedAlongNormal) {
    const Plane p(Vector3(0, 2, 0), Vector3(5, 1, -3));  // y = 1, normal up
    EXPECT_EQ(p.normal, Vector3::up);
    EXPECT_EQ(p.distance, -1.0f);
    struct Case { Vector3 point; float expected; };
    const std::vector<Case> cases = {{{0, 1, 0}, 0}, {{7, 4, 2}, 3}, {{0, -1, 0}, -2}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(p.GetDistanceToPoint(c.point), c.expected) << c.point;
    EXPECT_EQ(p.ClosestPointOnPlane(Vector3(7, 4, 2)), Vector3(7, 1, 2));
    EXPECT_TRUE(p.GetSide(Vector3(0, 2, 0)));
    EXPECT_FALSE(p.GetSide(Vector3(0, 0, 0)));

    // The order of the points decides which way the normal faces; swapping two of them would turn
    // it downwards.
    const Plane tri(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0));  // counter-clockwise from above
    EXPECT_TRUE(Approximately(tri.normal, Vector3::up, 1e-6f));
}

// The distance is measured along the ray: dropping 2 units at 45 degrees takes 2 * sqrt(2). A
// plane behind the origin is a miss but still reports its negative distance. Parallel rays, and
// rays starting on the plane, miss with 0.
TEST(PlaneTest, RaycastFrontBehindParallel) {
    const Plane ground(Vector3::up, Vector3(0, 1, 0));
    const float r2 = std::sqrt(2.0f);
    struct Case { const char* name; Ray ray; bool hit; float enter; };
    const std::vector<Case> cases = {
        {"front", Ray(Vector3(0, 5, 0), Vector3::down), true, 4},
        {"front oblique", Ray(Vector3(0, 3, 0), Vector3(1, -1, 0)), true, 2 * r2},
        {"from below", Ray(Vector3(2, -1, 2), Vector3::up), true, 2},
        {"behind", Ray(Vector3(0, 5, 0), Vector3::up), false, -4},
        {"behind oblique", Ray(Vector3(0, 3, 0), Vector3(1, 1, 0)), false, -2 * r2},
        {"parallel above", Ray(Vector3(0, 5, 0), Vector3::right), false, 0},
        {"parallel in plane", Ray(Vector3(0, 1, 0), Vector3::forward), false, 0},
        {"origin on plane", Ray(Vector3(0, 1, 0), Vector3::down), false, 0},
    };
    for (const Case& c : cases) {
        // A value no case expects, so a Raycast that left it unwritten on a miss would fail the
        // test.
        float enter = 123.0f;
        EXPECT_EQ(ground.Raycast(c.ray, enter), c.hit) << c.name;
        EXPECT_NEAR(enter, c.enter, 1e-5f) << c.name;
        if (c.hit) {
            EXPECT_NEAR(ground.GetDistanceToPoint(c.ray.GetPoint(enter)), 0.0f, 1e-5f) << c.name;
        }
    }
}

// The half-open range lets rectangles that share an edge split the plane without both claiming a
// point on it. This one covers x from 1 to 5 and y from 2 to 5.
TEST(RectTest, ContainsIsMinInclusiveMaxExclusive) {
    const Rect r(1, 2, 4, 3);
    EXPECT_EQ(r.xMin(), 1);
    EXPECT_EQ(r.xMax(), 5);
    EXPECT_EQ(r.yMin(), 2);
    EXPECT_EQ(r.yMax(), 5);
    EXPECT_EQ(r.center(), Vector2(3, 3.5f));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 5, 5), r);
    struct Case { Vector2 p; bool inside; };
    const std::vector<Case> cases = {
        {{3, 3}, true},   {{1, 2}, true},  {{5, 3}, false},  {{3, 5}, false}, {{4.999f, 4.999f}, true},
        {{0.999f, 3}, false}, {{5, 5}, false}, {{1, 4.99f}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p;
    // With negative sizes the corners swap roles: 5 - 4 = 1 and 5 - 3 = 2 become the minimum.
    EXPECT_TRUE(Rect(5, 5, -4, -3).Contains(Vector2(3, 3)));  // same area spanned backwards
    EXPECT_TRUE(r.Overlaps(Rect(4, 4, 2, 2)));
    EXPECT_FALSE(r.Overlaps(Rect(5, 2, 1, 1)));  // shares an edge only
}

// Built from centre and full size, but extents holds half the size, so min and max are centre
// minus and plus extents.
TEST(BoundsTest, SizeMinMaxAndContains) {
    const Bounds b(Vector3(1, 2, 3), Vector3(2, 4, 6));
    EXPECT_EQ(b.extents, Vector3(1, 2, 3));
    EXPECT_EQ(b.size(), Vector3(2, 4, 6));
    EXPECT_EQ(b.min(), Vector3(0, 0, 0));
    EXPECT_EQ(b.max(), Vector3(2, 4, 6));
    struct Case { Vector3 p; bool inside; };
    const std::vector<Case> cases = {
        {{1, 2, 3}, true}, {{0, 0, 0}, true}, {{2, 4, 6}, true}, {{2.01f, 2, 3}, false}, {{1, -0.01f, 3}, false}};
    for (const Case& c : cases) EXPECT_EQ(b.Contains(c.p), c.inside) << c.p;
}

TEST(BoundsTest, EncapsulateGrowsToCover) {
    Bounds b(Vector3::zero, Vector3(2, 2, 2));
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.max(), Vector3(3, 1, 1));
    b.Encapsulate(Vector3(0, 0, 0));  // already inside: no change
    EXPECT_EQ(b.max(), Vector3(3, 1, 1));
    // This box covers y from -6 to -4, so only the lower y side moves. The centre follows the new
    // limits: y = (-6 + 1) / 2 = -2.5.
    b.Encapsulate(Bounds(Vector3(0, -5, 0), Vector3(1, 2, 1)));
    EXPECT_EQ(b.min(), Vector3(-1, -6, -1));
    EXPECT_EQ(b.center, Vector3(1, -2.5f, 0));
}

// The box covers -1 to 1 on each axis. A box of size 2 centred at x = 2 begins at 1 and touches,
// which counts as intersecting; centred at 2.1 it begins at 1.1 and does not.
TEST(BoundsTest, IntersectsAndClosestPoint) {
    const Bounds a(Vector3::zero, Vector3(2, 2, 2));
    struct Case { Bounds other; bool intersects; };
    const std::vector<Case> cases = {
        {Bounds(Vector3(1.5f, 0, 0), Vector3(2, 2, 2)), true},
        {Bounds(Vector3(2, 0, 0), Vector3(2, 2, 2)), true},  // touching faces
        {Bounds(Vector3(2.1f, 0, 0), Vector3(2, 2, 2)), false},
        {Bounds(Vector3(0, 0, -3), Vector3(1, 1, 1)), false},
        {Bounds(Vector3::zero, Vector3(0.5f, 0.5f, 0.5f)), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.Intersects(c.other), c.intersects) << c.other.center;
        // Asked the other way round as well, since the answer must not depend on which box is
        // asked.
        EXPECT_EQ(c.other.Intersects(a), c.intersects) << c.other.center;
    }
    EXPECT_EQ(a.ClosestPoint(Vector3(0.5f, -0.2f, 0.1f)), Vector3(0.5f, -0.2f, 0.1f));
    // Each axis is clamped by itself: 5 becomes 1, -9 becomes -1, and 0.5 is already inside.
    EXPECT_EQ(a.ClosestPoint(Vector3(5, 0.5f, -9)), Vector3(1, 0.5f, -1));
    // The nearest point is (1, 0, 1), which leaves differences of 3 and 4.
    EXPECT_FLOAT_EQ(a.SqrDistance(Vector3(4, 0, 5)), 9.0f + 16.0f);
}
