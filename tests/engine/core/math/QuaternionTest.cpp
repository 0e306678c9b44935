/*
 * Settles the rotation conventions for quaternions: +Z is forward, +Y up and +X right, products
 * act right to left, and Euler angles apply roll, then pitch, then yaw. Results are judged mainly
 * by what they do to vectors, since a quaternion and its negation rotate alike while the equality
 * operator tells them apart. Later tests lean on AngleAxis and Euler to build their expected
 * values, so when many fail at once, begin with the tests of those two. Degenerate input such as
 * zero vectors, opposite directions and vertical pitch must still give finite, usable results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/math/Mathf.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

using namespace engine;

namespace {

// True when no component is NaN or infinite. Tests with degenerate input assert this first, so a
// division by a zero length is reported as such and not as a wrong direction.
bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Same rotation means the same images of the basis; q and -q both qualify.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float eps = 1e-4f) {
    // Three independent axes settle a rotation completely; the first one that disagrees ends the
    // check and is named in the message.
    for (const Vector3& axis : {Vector3::right, Vector3::up, Vector3::forward}) {
        if (!Approximately(a * axis, b * axis, eps)) {
            return ::testing::AssertionFailure() << a << " and " << b << " differ on " << axis << ": " << (a * axis)
                                                 << " vs " << (b * axis);
        }
    }
    return ::testing::AssertionSuccess();
}

float Rad(float deg) { return deg * Mathf::Deg2Rad; }

}  // namespace

TEST(QuaternionTest, DefaultIsIdentityAndIdentityLeavesVectorsAlone) {
    EXPECT_EQ(Quaternion(), Quaternion::identity);
    EXPECT_EQ(Quaternion::identity, Quaternion(0, 0, 0, 1));
    EXPECT_EQ(Quaternion::identity * Vector3(1, -2, 3), Vector3(1, -2, 3));
}

TEST(QuaternionTest, AngleAxisRotatesByTheRightHandRule) {
    struct Case { float angle; Vector3 axis, in, expected; };
    // A positive quarter turn about up takes forward to right, and about right it takes forward to
    // down, so a positive pitch looks downwards. The 120 degree row carries X to Y, Y to Z and Z
    // to X. A zero axis must act as the identity, where normalising it blindly would divide by
    // zero.
    const std::vector<Case> cases = {
        {90, Vector3::up, Vector3::forward, Vector3::right},
        {90, Vector3::right, Vector3::forward, Vector3::down},
        {90, Vector3::forward, Vector3::right, Vector3::up},
        {180, Vector3::up, Vector3::forward, Vector3::back},
        {-90, Vector3::up, Vector3::forward, Vector3::left},
        {90, Vector3(0, 5, 0), Vector3::forward, Vector3::right},  // axis length does not matter
        {0, Vector3::up, Vector3(1, 2, 3), Vector3(1, 2, 3)},
        {90, Vector3::zero, Vector3(1, 2, 3), Vector3(1, 2, 3)},  // no axis, no rotation
        {120, Vector3(1, 1, 1), Vector3::right, Vector3::up},   // cycles the axes
    };
    for (const Case& c : cases) {
        const Vector3 out = Quaternion::AngleAxis(c.angle, c.axis) * c.in;
        EXPECT_TRUE(Approximately(out, c.expected, 1e-5f)) << c.angle << " about " << c.axis << " gave " << out;
    }
}

TEST(QuaternionTest, MultiplicationComposesRightToLeft) {
    // The two turns do not commute, so swapping the factors would change the images. Up is the
    // third example: b takes it to forward, then a takes forward to right.
    const Quaternion a = Quaternion::AngleAxis(90, Vector3::up);
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::right);
    struct Case { Vector3 in, expected; };
    // b first, then a: forward -> down -> down; right -> right -> back.
    const std::vector<Case> cases = {
        {Vector3::forward, Vector3::down}, {Vector3::right, Vector3::back}, {Vector3::up, Vector3::right}};
    for (const Case& c : cases) {
        // Composing first and rotating step by step must agree; callers may use either form.
        EXPECT_TRUE(Approximately((a * b) * c.in, c.expected, 1e-5f)) << c.in;
        EXPECT_TRUE(Approximately(a * (b * c.in), c.expected, 1e-5f)) << c.in;
    }
}

TEST(QuaternionTest, EulerIsZThenXThenYWorldFixed) {
    struct Case { float x, y, z; };
    const std::vector<Case> cases = {{30, 45, 60}, {-20, 170, 5}, {90, 90, 0}, {10, -100, 250}};
    for (const Case& c : cases) {
        // Read from the right: roll about Z, then pitch about X, then yaw about Y, each about the
        // fixed world axis.
        const Quaternion expected = Quaternion::AngleAxis(c.y, Vector3::up) * Quaternion::AngleAxis(c.x, Vector3::right) *
                                    Quaternion::AngleAxis(c.z, Vector3::forward);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(c.x, c.y, c.z), expected)) << c.x << "," << c.y << "," << c.z;
    }
    // Worked by hand: roll takes right to up, pitch 90 takes up to forward.
    EXPECT_TRUE(Approximately(Quaternion::Euler(90, 0, 90) * Vector3::right, Vector3::forward, 1e-5f));
    // A tolerance of zero asks the vector overload for the very same result as the three-float
    // one.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(Vector3(30, 45, 60)), Quaternion::Euler(30, 45, 60), 0.0f));
}

TEST(QuaternionTest, YawNinetyFacesRight) {
    const Quaternion q = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(Approximately(q * Vector3::up, Vector3(0, 1, 0), 1e-6f));
    EXPECT_TRUE(Approximately(q * Vector3::forward, Vector3(1, 0, 0), 1e-6f));
}

TEST(QuaternionTest, TiltedTargetHasExpectedUpAndForward) {
    // Euler(90 - theta, 90, 0): up = (cos t, sin t, 0), forward = (sin t, -cos t, 0), right always -Z.
    const std::vector<float> thetas = {-180, -135, -90, -45, -30, 0, 15, 30, 45, 60, 90, 120, 135, 180};
    for (const float theta : thetas) {
        // For theta = 0 the pitch is 90: up tips to forward and the yaw of 90 then carries it to
        // +X, while forward tips to down and the yaw leaves it there. Pitch turns about the right
        // axis and so cannot move it; yaw alone takes right to -Z, which is why that image is the
        // same for each theta.
        const Quaternion q = Quaternion::Euler(90 - theta, 90, 0);
        const float c = std::cos(Rad(theta)), s = std::sin(Rad(theta));
        EXPECT_TRUE(Approximately(q * Vector3::up, Vector3(c, s, 0), 1e-5f)) << "theta " << theta << " up " << (q * Vector3::up);
        EXPECT_TRUE(Approximately(q * Vector3::forward, Vector3(s, -c, 0), 1e-5f))
            << "theta " << theta << " forward " << (q * Vector3::forward);
        EXPECT_TRUE(Approximately(q * Vector3::right, Vector3(0, 0, -1), 1e-5f)) << "theta " << theta;
        // Looking along that forward with that up must be the same orientation.
        EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3(s, -c, 0), Vector3(c, s, 0)), q)) << "theta " << theta;
    }
    EXPECT_TRUE(SameRotation(Quaternion::Euler(90 - 90, 90, 0), Quaternion::Euler(0, 90, 0), 0.0f));
    EXPECT_TRUE(Approximately(Quaternion::Euler(90, 90, 0) * Vector3::forward, Vector3::down, 1e-6f));
}

TEST(QuaternionTest, HeadingFromAtan2TurnsForwardOntoHorizontalDirection) {
    struct Case { Vector3 f; float expectedDegrees; };
    const std::vector<Case> cases = {
        {Vector3(1, 0, 0), 90},   {Vector3(0, 0, 1), 0},  {Vector3(-1, 0, 0), -90}, {Vector3(0, 0, -1), 180},
        {Vector3(1, 0, 1), 45},   {Vector3(3, 5, -3), 135}, {Vector3(0, 2, 1), 0},   {Vector3(-2, -7, -2), -135},
    };
    for (const Case& c : cases) {
        // The arguments are x then z, not the usual y then x, because yaw is measured from +Z
        // towards +X. The height is ignored: (3, 5, -3) gives atan2(3, -3) = 135 degrees.
        const float heading = std::atan2(c.f.x, c.f.z) * Mathf::Rad2Deg;
        EXPECT_NEAR(heading, c.expectedDegrees, 1e-4f) << c.f;
        // The height is dropped before normalising; the other way round a steep vector would leave
        // a horizontal part shorter than 1, which no rotated unit vector could match.
        const Vector3 horizontal = Vector3(c.f.x, 0, c.f.z).normalized();
        EXPECT_TRUE(Approximately(Quaternion::AngleAxis(heading, Vector3::up) * Vector3::forward, horizontal, 1e-5f))
            << c.f;
    }
}

TEST(QuaternionTest, LookRotationAlignsForwardAndKeepsUpWithoutRoll) {
    // Each component of a unit diagonal, since (1, 1, 0) has length sqrt(2).
    const float r2 = std::sqrt(0.5f);
    struct Case { Vector3 forward, upHint, expectedForward, expectedUp; };
    // The up result is the hint with its part along forward removed, then normalised. For (1, 1,
    // 0) and up that is (0, 1, 0) - 0.5 * (1, 1, 0) = (-0.5, 0.5, 0), which scales to (-r2, r2,
    // 0). When forward is parallel to the hint nothing is left after the removal, so the vertical
    // rows need a fallback.
    const std::vector<Case> cases = {
        {Vector3::forward, Vector3::up, Vector3::forward, Vector3::up},
        {Vector3(0, 0, 5), Vector3::up, Vector3::forward, Vector3::up},
        {Vector3::right, Vector3::up, Vector3::right, Vector3::up},
        {Vector3::back, Vector3::up, Vector3::back, Vector3::up},
        {Vector3(1, 1, 0), Vector3::up, Vector3(r2, r2, 0), Vector3(-r2, r2, 0)},
        {Vector3(0, -1, 1), Vector3::up, Vector3(0, -r2, r2), Vector3(0, r2, r2)},
        {Vector3::forward, Vector3::right, Vector3::forward, Vector3::right},  // rolled by the hint
        {Vector3::forward, Vector3(0, 3, 0.5f), Vector3::forward, Vector3::up},  // hint not perpendicular
        // Straight up/down with the default hint: smallest turn away from +Z.
        {Vector3::up, Vector3::up, Vector3::up, Vector3::back},
        {Vector3::down, Vector3::up, Vector3::down, Vector3::forward},
        {Vector3(0, -4, 0), Vector3::up, Vector3::down, Vector3::forward},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.upHint);
        // Stops the test here, because after a NaN the checks below would only repeat the same
        // failure.
        ASSERT_TRUE(IsFinite(q)) << c.forward;
        EXPECT_NEAR(q.magnitude(), 1.0f, 1e-5f);
        EXPECT_TRUE(Approximately(q * Vector3::forward, c.expectedForward, 1e-5f))
            << c.forward << " gave forward " << (q * Vector3::forward);
        EXPECT_TRUE(Approximately(q * Vector3::up, c.expectedUp, 1e-5f)) << c.forward << " gave up " << (q * Vector3::up);
    }
    // Also covers the call without a hint, which must behave as if up had been passed.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0)));
}

TEST(QuaternionTest, LookRotationDegenerateInputs) {
    // A forward vector of zero or nearly zero length gives exactly the identity, so the result
    // cannot be told from really looking along +Z. Callers who care must test the vector
    // beforehand.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
    EXPECT_EQ(Quaternion::LookRotation(Vector3(1e-7f, 0, 0)), Quaternion::identity);
    // Zero hint or hint parallel to forward: still finite and still faces forward.
    const std::vector<std::pair<Vector3, Vector3>> cases = {
        {Vector3::right, Vector3::zero}, {Vector3::right, Vector3::right}, {Vector3::back, Vector3::forward},
        {Vector3(0, 2, 0), Vector3(0, -1, 0)},
    };
    for (const auto& [f, hint] : cases) {
        // Only the forward direction is checked, as such hints leave the roll around it
        // undetermined.
        const Quaternion q = Quaternion::LookRotation(f, hint);
        ASSERT_TRUE(IsFinite(q)) << f << " " << hint;
        EXPECT_TRUE(Approximately(q * Vector3::forward, f.normalized(), 1e-5f)) << f << " " << hint;
    }
}

TEST(QuaternionTest, EulerAnglesRoundTripIncludingGimbal) {
    struct Case { Vector3 in, expected; };
    // At vertical pitch yaw and roll turn about the same line, so just their combination survives:
    // 30 - 40 = -10 becomes 350 at pitch 90, and 30 + 40 = 70 at pitch 270. Outputs are kept in
    // 0..360, which is why an input of -45 is expected back as 315.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{10, 200, 350}, {10, 200, 350}},
        {{300, 20, 100}, {300, 20, 100}},
        {{-90, 0, 0}, {270, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, -45}, {0, 0, 315}},
        {{45, 0, 0}, {45, 0, 0}},
        {{89, 10, 20}, {89, 10, 20}},
        {{120, 0, 0}, {60, 180, 180}},  // pitch past vertical flips yaw and roll
        // Gimbal: only y - z (x = 90) or y + z (x = 270) is defined; it all goes to y.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 40}, {90, 350, 0}},
        {{270, 30, 40}, {270, 70, 0}},
        {{-90, 200, 0}, {270, 200, 0}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Euler(c.in);
        const Vector3 e = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f) << c.in;
            EXPECT_LT(e[i], 360.0f) << c.in;
            // Compared through the wrapped difference, since 359.9999 and 0 are practically the
            // same angle but almost 360 apart as numbers.
            EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.expected[i]), 0.0f, 2e-3f) << c.in << " gave " << e;
        }
        // Pitch is confined to a quarter turn either side of level, so 120 has to come back as 60
        // with yaw and roll each turned by 180.
        EXPECT_TRUE(e.x <= 90.0f || e.x >= 270.0f) << c.in << " gave " << e;
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q)) << c.in << " gave " << e;
    }
}

TEST(QuaternionTest, EulerAnglesRebuildTheRotationNearGimbal) {
    // Close to vertical pitch the split between yaw and roll is ill-conditioned; the rotation must survive.
    const std::vector<float> pitches = {88.0f, 89.5f, 89.9f, 89.99f, 89.999f, 90.0f, 90.001f, 90.01f, 91.0f,
                                        268.0f, 269.99f, 270.0f, 270.01f, 272.0f};
    for (const float x : pitches) {
        for (const float yz : {17.0f, 143.0f, 301.0f}) {
            // Roll is half the yaw, so the two differ and mixing them up would show. The recovered
            // angles are not compared with the inputs, because here quite different pairs can
            // describe nearly the same rotation.
            const Quaternion q = Quaternion::Euler(x, yz, yz * 0.5f);
            EXPECT_TRUE(SameRotation(Quaternion::Euler(q.eulerAngles()), q, 2e-4f))
                << "x " << x << " y " << yz << " gave " << q.eulerAngles();
        }
    }
}

TEST(QuaternionTest, RotateTowardsArrivesInExpectedSteps) {
    struct Case { float totalDegrees, stepDegrees; int expectedSteps; };
    // The count is the total divided by the step, rounded up: 180 / 7 is 25.7, so 26 steps, and
    // 135 by 10 takes 13 full steps and one of 5.
    const std::vector<Case> cases = {{90, 3, 30}, {90, 45, 2}, {10, 20, 1}, {180, 7, 26}, {135, 10, 14}};
    for (const Case& c : cases) {
        const Quaternion from = Quaternion::identity;
        // The axis is not of unit length; AngleAxis normalises it, so the total angle stays as
        // given.
        const Quaternion to = Quaternion::AngleAxis(c.totalDegrees, Vector3(0.3f, 1, 0.2f));
        Quaternion q = from;
        int steps = 0;
        // Angle reports 0 for rotations closer than its cut-off, which ends the loop. The limit of
        // 1000 keeps it finite if the target is never reached.
        while (Quaternion::Angle(q, to) >= 1e-3f && steps < 1000) {
            const float before = Quaternion::Angle(q, to);
            q = Quaternion::RotateTowards(q, to, c.stepDegrees);
            ++steps;
            const float after = Quaternion::Angle(q, to);
            // The arriving step may be shorter than stepDegrees, so only steps that stop before
            // the target are held to the full amount.
            if (after > 0.0f) {
                EXPECT_NEAR(before - after, c.stepDegrees, 0.05f) << "step " << steps;
            }
        }
        EXPECT_EQ(steps, c.expectedSteps) << c.totalDegrees << " at " << c.stepDegrees;
        EXPECT_TRUE(SameRotation(q, to));
    }
}

TEST(QuaternionTest, RotateTowardsEdgeCases) {
    // Negating all components leaves the rotation alone, but the equality below is componentwise
    // and so reveals which of the two was returned.
    const Quaternion to = Quaternion::AngleAxis(40, Vector3::up);
    // Zero angle returns the target itself, not the start, even when they differ in sign.
    EXPECT_EQ(Quaternion::RotateTowards(-to, to, 5), to);
    // A step of 0 must stay put, and one far larger than the 40 degrees left must stop at the
    // target.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity, to, 0), Quaternion::identity));
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity, to, 1000), to));
}

TEST(QuaternionTest, AngleBetweenRotations) {
    struct Case { Quaternion a, b; float expected; };
    // Its dot product with the identity is cos(45), and twice the arc cosine of that is 90.
    // Negating one side negates the dot product, which would read as 270 if its sign were not
    // discarded.
    const Quaternion q90 = Quaternion::AngleAxis(90, Vector3::up);
    const std::vector<Case> cases = {
        {Quaternion::identity, q90, 90},
        {Quaternion::identity, -q90, 90},  // same rotation, opposite sign
        {Quaternion::AngleAxis(30, Vector3::up), Quaternion::AngleAxis(100, Vector3::up), 70},
        {Quaternion::identity, Quaternion::AngleAxis(180, Vector3::right), 180},
        {Quaternion::identity, Quaternion::AngleAxis(0.05f, Vector3::up), 0},  // below the cut-off
        {q90, q90, 0},
    };
    // The tolerance of 0.01 is smaller than the 0.05 degree row, so that row passes only if the
    // tiny angle really is reported as about 0.
    for (const Case& c : cases) EXPECT_NEAR(Quaternion::Angle(c.a, c.b), c.expected, 1e-2f) << c.a << " " << c.b;
}

TEST(QuaternionTest, LerpTakesShortestPathClampsAndNormalises) {
    const Quaternion a = Quaternion::identity;
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::up);
    const Quaternion half = Quaternion::AngleAxis(45, Vector3::up);
    // Halfway is the one inner point where a normalised straight blend of two unit quaternions
    // hits the exact middle angle, by symmetry. At other values of t it drifts from a constant
    // rate, so the 0.3 case below checks only the length.
    EXPECT_TRUE(Approximately(Quaternion::Lerp(a, b, 0.5f), half, 1e-5f));
    // -b is the same rotation; without the sign flip the blend would go the long way round.
    EXPECT_TRUE(Approximately(Quaternion::Lerp(a, -b, 0.5f), half, 1e-5f));
    EXPECT_NEAR(Quaternion::Lerp(a, b, 0.3f).magnitude(), 1.0f, 1e-6f);
    // Values of t beyond the ends must give the same components as the ends themselves.
    EXPECT_EQ(Quaternion::Lerp(a, b, 2.0f), Quaternion::Lerp(a, b, 1.0f));
    EXPECT_EQ(Quaternion::Lerp(a, b, -1.0f), Quaternion::Lerp(a, b, 0.0f));

    // Unclamped at t = 2: (2b - a) normalised, about up by 2 * atan2(sqrt2, sqrt2 - 1).
    const Quaternion extra = Quaternion::LerpUnclamped(a, b, 2.0f);
    const float sq2 = std::sqrt(2.0f);
    // b has y and w both equal to sqrt(0.5), so 2b - a has y = 1.414 and w = 0.414. That is a half
    // angle of about 73.7 degrees, or 147 in full, short of the 180 a constant rate would give.
    const float expectedDeg = 2.0f * std::atan2(sq2, sq2 - 1.0f) * Mathf::Rad2Deg;
    EXPECT_TRUE(SameRotation(extra, Quaternion::AngleAxis(expectedDeg, Vector3::up))) << extra;
    EXPECT_TRUE(Approximately(Quaternion::LerpUnclamped(a, -b, 2.0f), extra, 1e-5f));
}

TEST(QuaternionTest, SlerpIsUniformInAngleAndShortestPath) {
    const Quaternion a = Quaternion::identity;
    const Quaternion b = Quaternion::AngleAxis(120, Vector3::right);
    struct Case { float t, expectedDegrees; };
    // The angle is simply t * 120, which is what sets Slerp apart from the normalised Lerp.
    const std::vector<Case> cases = {{0, 0}, {0.25f, 30}, {0.5f, 60}, {0.75f, 90}, {1, 120}};
    for (const Case& c : cases) {
        const Quaternion expected = Quaternion::AngleAxis(c.expectedDegrees, Vector3::right);
        EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, c.t), expected)) << c.t;
        // -b lies on the far side, and following it directly would sweep 240 degrees the other
        // way; the sign has to be flipped first to keep the short path.
        EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, -b, c.t), expected)) << c.t;
    }
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1.5f), b));
    // Beyond t = 1 the same rate carries on: 1.5 * 120 = 180.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 1.5f), Quaternion::AngleAxis(180, Vector3::right)));
}

TEST(QuaternionTest, FromToRotationMapsFromOntoTo) {
    struct Case { Vector3 from, to; };
    // Opposite vectors are the hard rows: their cross product is zero and gives no axis, so a
    // perpendicular one must be picked, and any will do. The last row has parallel vectors of
    // different length, which must give no rotation at all.
    const std::vector<Case> cases = {
        {Vector3::forward, Vector3::right}, {Vector3::up, Vector3(1, 1, 0)},  {Vector3(2, 3, -1), Vector3(-4, 0.5f, 2)},
        {Vector3::forward, Vector3::back},  {Vector3::right, Vector3::left}, {Vector3::up, Vector3::down},
        {Vector3(0, 0, 3), Vector3(0, 0, 1)},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        ASSERT_TRUE(IsFinite(q)) << c.from << " -> " << c.to;
        EXPECT_TRUE(Approximately(q * c.from.normalized(), c.to.normalized(), 1e-5f))
            << c.from << " -> " << c.to << " gave " << (q * c.from.normalized());
        // Minimal rotation: the angle is exactly the angle between the vectors.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to), 0.05f);
    }
}

TEST(QuaternionTest, InverseUndoesRotation) {
    const Quaternion q = Quaternion::Euler(25, -70, 130);
    EXPECT_TRUE(Approximately(q * Quaternion::Inverse(q), Quaternion::identity, 1e-6f));
    // The inverse is applied last, on the left, so it undoes the rotation nearest to it.
    EXPECT_TRUE(Approximately(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3), 1e-5f));
    // Non-unit input still yields the multiplicative inverse.
    const Quaternion scaled(q.x * 2, q.y * 2, q.z * 2, q.w * 2);
    // The length is 2 here, so multiplying by the conjugate alone would give w = 4; dividing by
    // the squared length is needed to get back to 1.
    EXPECT_TRUE(Approximately(scaled * Quaternion::Inverse(scaled), Quaternion::identity, 1e-6f));
}

TEST(QuaternionTest, NormalizedAndDot) {
    struct Case { Quaternion in, expected; };
    // The first row has length 5, giving 3 / 5 and 4 / 5. All zeros has no direction to keep, so
    // it becomes the identity and not NaN, while -5 shows that the sign survives.
    const std::vector<Case> cases = {
        {{0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}}, {{0, 0, 0, 2}, Quaternion::identity}, {{0, 0, 0, 0}, Quaternion::identity},
        {{0, 0, -5, 0}, {0, 0, -1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Approximately(c.in.normalized(), c.expected, 1e-6f)) << c.in;
        // Normalize changes its object, so it works on a copy; its result must equal that of
        // normalized() exactly.
        Quaternion n = c.in;
        n.Normalize();
        EXPECT_EQ(n, c.in.normalized());
    }
    // 5 + 12 + 21 + 32 = 70.
    EXPECT_EQ(Quaternion::Dot(Quaternion(1, 2, 3, 4), Quaternion(5, 6, 7, 8)), 70.0f);
    EXPECT_NE(Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, -1));  // equality is componentwise, not by rotation
}

TEST(QuaternionTest, ToAngleAxisRecoversConstruction) {
    struct Case { float angle; Vector3 axis; };
    // Angles above 180 must come back as given: 300 about back is not to be rewritten as 60 about
    // forward, although both are the same rotation.
    const std::vector<Case> cases = {{75, Vector3(1, 2, 3)}, {90, Vector3::up}, {180, Vector3::right}, {300, Vector3::back}};
    for (const Case& c : cases) {
        // Starts at a value the call cannot validly produce, so an output that was never written
        // fails the check.
        float angle = -1;
        Vector3 axis;
        Quaternion::AngleAxis(c.angle, c.axis).ToAngleAxis(angle, axis);
        EXPECT_NEAR(angle, c.angle, 1e-3f) << c.axis;
        EXPECT_TRUE(Approximately(axis, c.axis.normalized(), 1e-4f)) << c.axis << " gave " << axis;
    }
    float angle = -1;
    Vector3 axis;
    // No rotation means no particular axis. The angle must be exactly 0, but of the axis only unit
    // length is required, so that callers can feed it straight back into AngleAxis.
    Quaternion::identity.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_NEAR(axis.magnitude(), 1.0f, 1e-6f);
}
