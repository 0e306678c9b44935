/*
 * Checks the 2D, 3D and 4D vector types against results worked out by hand. The tests share no
 * state, so they can run in any order; table-driven ones loop over cases and stream the operands
 * into the failure message. Results that floats hold exactly are compared with EXPECT_EQ, while
 * those that a square root or division may round get a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"

using namespace engine;

// Fixes the axes as x right, y up and z forward. The cross product and signed angle cases further
// down depend on these directions.
TEST(Vector3Test, ConstantsFollowTheEngineAxes) {
    EXPECT_EQ(Vector3::zero, Vector3(0, 0, 0));
    EXPECT_EQ(Vector3::one, Vector3(1, 1, 1));
    EXPECT_EQ(Vector3::up, Vector3(0, 1, 0));
    EXPECT_EQ(Vector3::down, Vector3(0, -1, 0));
    EXPECT_EQ(Vector3::right, Vector3(1, 0, 0));
    EXPECT_EQ(Vector3::left, Vector3(-1, 0, 0));
    EXPECT_EQ(Vector3::forward, Vector3(0, 0, 1));
    EXPECT_EQ(Vector3::back, Vector3(0, 0, -1));
}

TEST(Vector3Test, ArithmeticAndExactEquality) {
    const Vector3 a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(a + b, Vector3(5, -3, 9));
    EXPECT_EQ(a - b, Vector3(-3, 7, -3));
    EXPECT_EQ(-a, Vector3(-1, -2, -3));
    EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
    EXPECT_EQ(2.0f * a, Vector3(2, 4, 6));
    EXPECT_EQ(b / 2.0f, Vector3(2, -2.5f, 3));
    // The compound operators must change c in place: (1,2,3) + (4,-5,6) is (5,-3,9), and doubling
    // that gives (10,-6,18).
    Vector3 c = a;
    c += b;
    c *= 2.0f;
    EXPECT_EQ(c, Vector3(10, -6, 18));
    // Equality has no tolerance: a difference of 0.0001 in z is enough to make two vectors
    // unequal. Use Approximately where rounding is expected.
    EXPECT_NE(a, Vector3(1, 2, 3.0001f));
    EXPECT_EQ(Vector3::Dot(a, b), 4 - 10 + 18);
}

// Swapping the operands flips the sign, so right x up is forward but up x right is back. The
// general case is (2*6-3*5, 3*4-1*6, 1*5-2*4) = (-3, 6, -3), and parallel vectors give zero.
TEST(Vector3Test, CrossFollowsTheRightHandRule) {
    struct Case { Vector3 a, b, expected; };
    const std::vector<Case> cases = {
        {Vector3::right, Vector3::up, Vector3::forward},
        {Vector3::up, Vector3::forward, Vector3::right},
        {Vector3::forward, Vector3::right, Vector3::up},
        {Vector3::up, Vector3::right, Vector3::back},
        {Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(-3, 6, -3)},
        {Vector3(2, 0, 0), Vector3(4, 0, 0), Vector3::zero},
    };
    for (const Case& c : cases) EXPECT_EQ(Vector3::Cross(c.a, c.b), c.expected) << c.a << " x " << c.b;
}

// The cut-off includes its own value: a length of 1e-5 yields zero, while 2e-5 still yields a unit
// vector.
TEST(Vector3Test, NormalizedIsZeroAtOrBelowThreshold) {
    struct Case { Vector3 in, expected; };
    const std::vector<Case> cases = {
        {Vector3(3, 4, 0), Vector3(0.6f, 0.8f, 0)},
        {Vector3(0, 0, -7), Vector3(0, 0, -1)},
        {Vector3(2e-5f, 0, 0), Vector3(1, 0, 0)},
        {Vector3(1e-5f, 0, 0), Vector3::zero},
        {Vector3(1e-6f, 0, 0), Vector3::zero},
        {Vector3::zero, Vector3::zero},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Approximately(c.in.normalized(), c.expected, 1e-6f)) << c.in << " -> " << c.in.normalized();
        Vector3 v = c.in;
        v.Normalize();
        // Both forms must agree exactly, including on the inputs that collapse to zero.
        EXPECT_EQ(v, c.in.normalized());
    }
    EXPECT_FLOAT_EQ(Vector3(3, 4, 12).magnitude(), 13.0f);
    EXPECT_EQ(Vector3(3, 4, 12).sqrMagnitude(), 169.0f);
    EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(4, 5, 1)), 5.0f);
}

// A zero vector has no direction, so the answer is 0 instead of NaN. The same holds for a length
// of 1e-6, although that vector is geometrically at 90 degrees to up.
TEST(Vector3Test, AngleIsUnsignedDegreesAndZeroForDegenerateInput) {
    struct Case { Vector3 a, b; float expected; };
    const std::vector<Case> cases = {
        {Vector3::right, Vector3::up, 90},
        {Vector3::right, Vector3(1, 1, 0), 45},
        {Vector3::right, Vector3::left, 180},
        {Vector3(5, 0, 0), Vector3(0.1f, 0, 0), 0},
        {Vector3::zero, Vector3::up, 0},
        {Vector3::up, Vector3(1e-6f, 0, 0), 0},
        // atan(1e-4) in degrees; acos of the dot would round this to 0 in float.
        {Vector3(1, 0, 0), Vector3(1, 1e-4f, 0), 0.0057295779f},
    };
    // The tolerance must stay well below 0.0057, or an Angle that rounds the last case to 0 would
    // pass.
    for (const Case& c : cases) EXPECT_NEAR(Vector3::Angle(c.a, c.b), c.expected, 1e-5f) << c.a << " " << c.b;
}

// The sign is positive when from x to points along the axis. Forward x right is up, so that turn
// is +90 about up and -90 about down.
TEST(Vector3Test, SignedAngleTakesSignFromAxis) {
    struct Case { Vector3 from, to, axis; float expected; };
    const std::vector<Case> cases = {
        {Vector3::forward, Vector3::right, Vector3::up, 90},
        {Vector3::forward, Vector3::left, Vector3::up, -90},
        {Vector3::forward, Vector3::right, Vector3::down, -90},
        {Vector3::up, Vector3::forward, Vector3::right, 90},
        {Vector3::forward, Vector3::forward, Vector3::up, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.expected, 1e-4f) << c.from << "->" << c.to;
}

TEST(Vector3Test, MoveTowardsReachesTargetExactly) {
    const Vector3 target(1, 2, 2);  // length 3 from origin
    Vector3 v = Vector3::zero;
    v = Vector3::MoveTowards(v, target, 1.0f);
    EXPECT_TRUE(Approximately(v, Vector3(1.0f / 3, 2.0f / 3, 2.0f / 3), 1e-6f));
    int steps = 1;
    // The step limit turns a walk that never lands on the target into a failed check instead of an
    // endless loop.
    while (v != target && steps < 100) {
        v = Vector3::MoveTowards(v, target, 1.0f);
        ++steps;
    }
    EXPECT_EQ(v, target);
    // A distance of 3 at 1 per call takes three calls, so rounding in the first two must not leave
    // a sliver that needs a fourth.
    EXPECT_EQ(steps, 3);
    // An oversized step must give the target itself; computing start + (target - start) could be
    // off by a rounding error.
    EXPECT_EQ(Vector3::MoveTowards(Vector3(0.1f, 0.3f, 0.7f), target, 100.0f), target);
}

// Lerp limits t to 0..1, so 3 gives b and -1 gives a. LerpUnclamped carries on past b: 1.5 *
// (2,4,-6) is (3,6,-9).
TEST(Vector3Test, LerpClampsUnclampedDoesNot) {
    const Vector3 a(0, 0, 0), b(2, 4, -6);
    EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(1, 2, -3));
    EXPECT_EQ(Vector3::Lerp(a, b, 3.0f), b);
    EXPECT_EQ(Vector3::Lerp(a, b, -1.0f), a);
    EXPECT_EQ(Vector3::LerpUnclamped(a, b, 1.5f), Vector3(3, 6, -9));
}

TEST(Vector3Test, ProjectionReflectionAndClamping) {
    const Vector3 v(3, 4, 5);
    // The length of the second vector must not matter: dot 8 over squared length 4 is 2, and 2 *
    // (0,2,0) is (0,4,0). A zero vector would make that a division by zero, so it has to give
    // zero.
    EXPECT_EQ(Vector3::Project(v, Vector3(0, 2, 0)), Vector3(0, 4, 0));
    EXPECT_EQ(Vector3::Project(v, Vector3::zero), Vector3::zero);
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::up), Vector3(3, 0, 5));
    EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0));
    // Length 10 is scaled down to 5 with the direction kept; the next case is already shorter than
    // the limit and must come back unchanged.
    EXPECT_TRUE(Approximately(Vector3::ClampMagnitude(Vector3(0, 6, 8), 5.0f), Vector3(0, 3, 4), 1e-6f));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 3, 0), 5.0f), Vector3(0, 3, 0));
    EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(-1, 0.5f, 2)), Vector3(-1, 1, 6));
    EXPECT_EQ(Vector3::Min(Vector3(1, 5, -3), Vector3(2, 4, -6)), Vector3(1, 4, -6));
    EXPECT_EQ(Vector3::Max(Vector3(1, 5, -3), Vector3(2, 4, -6)), Vector3(2, 5, -3));
}

TEST(Vector3Test, IndexOperatorReadsWritesAndRejectsOutOfRange) {
    Vector3 v(7, 8, 9);
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(v[1], 8);
    EXPECT_EQ(v[2], 9);
    // Writing through the index must reach the named member, so the operator has to return a
    // reference on a non-const vector.
    v[1] = -1;
    EXPECT_EQ(v.y, -1);
    EXPECT_THROW(v[3], std::out_of_range);
    EXPECT_THROW(v[-1], std::out_of_range);
}

TEST(Vector2Test, ConversionsDropAndAddZ) {
    const Vector2 fromV3(Vector3(1, 2, 3));
    EXPECT_EQ(fromV3, Vector2(1, 2));
    EXPECT_EQ(static_cast<Vector3>(Vector2(4, 5)), Vector3(4, 5, 0));
}

TEST(Vector2Test, CoreOperations) {
    EXPECT_EQ(Vector2::up, Vector2(0, 1));
    EXPECT_EQ(Vector2::left, Vector2(-1, 0));
    EXPECT_EQ(Vector2(1, 2) + Vector2(3, -4), Vector2(4, -2));
    EXPECT_EQ(Vector2::Dot(Vector2(1, 2), Vector2(3, -4)), -5.0f);
    EXPECT_TRUE(Approximately(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f), 1e-6f));
    EXPECT_EQ(Vector2(1e-6f, 0).normalized(), Vector2::zero);
    // A quarter turn counter-clockwise, the same sense that SignedAngle counts as positive.
    EXPECT_EQ(Vector2::Perpendicular(Vector2(1, 0)), Vector2(0, 1));
    EXPECT_EQ(Vector2::Lerp(Vector2(0, 0), Vector2(4, 2), 2.0f), Vector2(4, 2));
    // The target is 5 away, so a step of 10 stops on it, while a step of 1 covers a fifth of the
    // way: (0.6, 0.8).
    EXPECT_EQ(Vector2::MoveTowards(Vector2(0, 0), Vector2(3, 4), 10.0f), Vector2(3, 4));
    EXPECT_TRUE(Approximately(Vector2::MoveTowards(Vector2(0, 0), Vector2(3, 4), 1.0f), Vector2(0.6f, 0.8f), 1e-6f));
    EXPECT_THROW(Vector2()[2], std::out_of_range);
}

// The shorter way round is measured: right to (-1,-1) is 135 clockwise, not 225 counter-clockwise.
// Exactly opposite directions give +180, never -180.
TEST(Vector2Test, SignedAngleIsCounterClockwisePositive) {
    struct Case { Vector2 from, to; float expected; };
    const std::vector<Case> cases = {
        {Vector2::right, Vector2::up, 90}, {Vector2::up, Vector2::right, -90}, {Vector2::right, Vector2(-1, -1), -135},
        {Vector2::right, Vector2::left, 180}, {Vector2::zero, Vector2::up, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Vector2::SignedAngle(c.from, c.to), c.expected, 1e-4f) << c.from << "->" << c.to;
        EXPECT_NEAR(Vector2::Angle(c.from, c.to), std::fabs(c.expected), 1e-4f);
    }
}

// The fourth component counts like the others: the dot with all ones is 1+2+3+4 = 10, and
// (0,0,3,4) is divided by its length 5.
TEST(Vector4Test, BuildsFromVector3AndDots) {
    const Vector4 v(Vector3(1, 2, 3), 4);
    EXPECT_EQ(v, Vector4(1, 2, 3, 4));
    EXPECT_EQ(v.xyz(), Vector3(1, 2, 3));
    EXPECT_EQ(Vector4::Dot(v, Vector4(1, 1, 1, 1)), 10.0f);
    EXPECT_EQ(v[3], 4.0f);
    EXPECT_THROW(v[4], std::out_of_range);
    EXPECT_TRUE(Approximately(Vector4(0, 0, 3, 4).normalized(), Vector4(0, 0, 0.6f, 0.8f), 1e-6f));
}
