/*
 * Pins down the numeric rules of the scalar helpers: angle wrapping, rounding, stepping towards a
 * target, interpolation, float comparison and spring-like damping. Tests are largely tables of
 * inputs and expected results run through one loop, with a message naming the failing row. The
 * damping tests instead simulate many frames, passing the same velocity variable back in on each
 * call, because the function keeps its state there and not in the helper class.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "engine/core/math/Mathf.h"

using namespace engine;

TEST(MathfTest, ConstantsHaveTheirDefiningProperties) {
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    EXPECT_EQ(Mathf::Epsilon / 2.0f, 0.0f);  // nothing smaller is representable
    EXPECT_GT(Mathf::Infinity, FLT_MAX);
    EXPECT_NEAR(Mathf::Deg2Rad * 180.0f, 3.14159265f, 1e-6f);
    EXPECT_NEAR(Mathf::Rad2Deg * Mathf::PI, 180.0f, 1e-4f);
}

TEST(MathfTest, DeltaAngleWrapsToShortestSignedDifference) {
    struct Case { float current, target, expected; };
    // A half turn comes out as +180 whichever way it is asked, so 0 to -180 gives 180. Otherwise
    // whole turns are removed: 0 to 190 is 190 - 360 = -170, and -350 to 350 is 700 - 720 = -20.
    const std::vector<Case> cases = {
        {0, 90, 90},     {90, 0, -90},   {350, 10, 20},  {10, 350, -20}, {0, 180, 180},
        {0, -180, 180},  {180, 0, 180},  {0, 190, -170}, {0, 540, 180},  {720, 0, 0},
        {-30, 30, 60},   {45, 45, 0},    {-350, 350, -20},
    };
    for (const Case& c : cases) {
        const float d = Mathf::DeltaAngle(c.current, c.target);
        EXPECT_NEAR(d, c.expected, 1e-4f) << c.current << " -> " << c.target;
        EXPECT_GE(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

TEST(MathfTest, RoundGoesHalfToEven) {
    struct Case { float in, expected; };
    // 8388607.5 is the largest float that still has a fraction; its neighbours are 8388607 and the
    // even 8388608, so the tie goes up. For -0.5 either sign of zero passes, since -0.0f == 0.0f.
    const std::vector<Case> cases = {
        {2.5f, 2.0f},   {3.5f, 4.0f},   {-2.5f, -2.0f}, {-3.5f, -4.0f}, {0.5f, 0.0f},
        {1.5f, 2.0f},   {-0.5f, 0.0f},  {2.4f, 2.0f},   {2.6f, 3.0f},   {-2.6f, -3.0f},
        {-2.4f, -2.0f}, {0.0f, 0.0f},   {7.0f, 7.0f},   {8388607.5f, 8388608.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Round(c.in), c.expected) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), static_cast<int>(c.expected)) << c.in;
    }
}

TEST(MathfTest, FloorAndCeilToInt) {
    struct Case { float in; int floor, ceil; };
    // The negative rows tell floor from a plain cast: a cast truncates -1.2 to -1, while floor
    // must give -2.
    const std::vector<Case> cases = {{1.2f, 1, 2}, {-1.2f, -2, -1}, {3.0f, 3, 3}, {-0.5f, -1, 0}, {0.0f, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::FloorToInt(c.in), c.floor) << c.in;
        EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceil) << c.in;
    }
}

TEST(MathfTest, MoveTowardsArrivesExactly) {
    struct Case { float current, target, maxDelta, expected; };
    // The step is capped by the remaining distance, so 9 towards 10 by 3 stops at 10 instead of
    // reaching 12.
    const std::vector<Case> cases = {
        {0, 10, 3, 3}, {9, 10, 3, 10}, {10, 0, 4, 6}, {1, 0, 4, 0}, {5, 5, 1, 5}, {-2, -8, 2.5f, -4.5f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected) << c.current << " -> " << c.target;

    // Repeated steps whose sum does not hit the target in float still land on it exactly.
    float v = 0.0f;
    int steps = 0;
    // Goes 0.3, 0.6, 0.9, then 1.0. The limit of 100 keeps the loop finite if the exact value is
    // never reached.
    while (v != 1.0f && steps < 100) {
        v = Mathf::MoveTowards(v, 1.0f, 0.3f);
        ++steps;
    }
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(steps, 4);
}

TEST(MathfTest, MoveTowardsAngleTakesTheShortWayAndArrives) {
    struct Case { float current, target, maxDelta, expected; };
    // From 350 to 10 the short way is +20, so a step of 5 gives 355 and a step of 30 arrives at
    // 10, the target as it was passed in.
    const std::vector<Case> cases = {
        {350, 10, 5, 355}, {350, 10, 30, 10}, {10, 350, 5, 5}, {0, 90, 100, 90}, {0, 180, 45, 45},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Mathf::MoveTowardsAngle(c.current, c.target, c.maxDelta), c.expected, 1e-4f)
            << c.current << " -> " << c.target;
}

TEST(MathfTest, LerpAngleUsesShortestArc) {
    struct Case { float a, b, t, expected; };
    // The result is a plus t times the wrapped difference and is not wrapped again: 350 + 0.5 * 20
    // = 360, and 0 to 270 has a difference of -90, giving -45. The last two rows show t clamped to
    // 0..1.
    const std::vector<Case> cases = {
        {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 270, 0.5f, -45}, {0, 90, 2.0f, 90}, {0, 90, -1.0f, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(Mathf::LerpAngle(c.a, c.b, c.t), c.expected, 1e-4f) << c.a << "," << c.b;
}

TEST(MathfTest, LerpClampsAndUnclampedExtrapolates) {
    EXPECT_EQ(Mathf::Lerp(2, 6, 0.25f), 3.0f);
    EXPECT_EQ(Mathf::Lerp(2, 6, 2.0f), 6.0f);
    EXPECT_EQ(Mathf::Lerp(2, 6, -1.0f), 2.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(2, 6, 2.0f), 10.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(2, 6, -1.0f), -2.0f);
}

TEST(MathfTest, InverseLerpClampsAndHandlesEmptyRange) {
    struct Case { float a, b, v, expected; };
    // A descending range works too: (2.5 - 10) / (0 - 10) = 0.75. With a equal to b the division
    // would be 0 / 0, so the answer is fixed at 0.
    const std::vector<Case> cases = {
        {0, 10, 5, 0.5f}, {10, 0, 2.5f, 0.75f}, {0, 10, 20, 1}, {0, 10, -5, 0}, {3, 3, 3, 0},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Mathf::InverseLerp(c.a, c.b, c.v), c.expected);
}

TEST(MathfTest, ClampSmoothStepRepeatPingPong) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(-1.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp(7, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(0.25f), 0.25f);

    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);  // 10 * (3/16 - 2/64)
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 3.0f), 10.0f);

    struct Case { float t, length, repeat, pingPong; };
    // PingPong has a period of twice the length: 370 with length 360 is on the way back, 720 - 370
    // = 350. Repeat stays non-negative for negative input, so -10 becomes 350.
    const std::vector<Case> cases = {
        {370, 360, 10, 350}, {-10, 360, 350, 10}, {3, 2, 1, 1}, {5, 2, 1, 1}, {1, 2, 1, 1}, {4, 2, 0, 0},
        {2.5f, 2, 0.5f, 1.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-4f) << c.t;
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-4f) << c.t;
    }
}

TEST(MathfTest, SignTreatsZeroAsPositive) {
    struct Case { float in, expected; };
    // Negative zero compares equal to zero, so it counts as positive as well.
    const std::vector<Case> cases = {{0.0f, 1}, {-0.0f, 1}, {5.0f, 1}, {-3.0f, -1}, {-1e-30f, -1}};
    for (const Case& c : cases) EXPECT_EQ(Mathf::Sign(c.in), c.expected) << c.in;
}

TEST(MathfTest, ApproximatelyUsesRelativeTolerance) {
    struct Case { float a, b; bool expected; };
    // The tolerance grows with the operands: a gap of 0.5 passes at a million, while 0.00001 fails
    // at one. Around zero a tiny absolute allowance remains, which lets 1e-44 through but not
    // 1e-40.
    const std::vector<Case> cases = {
        {1.0f, 1.0f + 1e-7f, true}, {1.0f, 1.00001f, false}, {0.0f, 0.0f, true},    {0.0f, 1e-44f, true},
        {0.0f, 1e-40f, false},      {1e6f, 1e6f + 0.5f, true}, {1e6f, 1e6f + 2.0f, false}, {-1.0f, 1.0f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(MathfTest, PowersOfTwo) {
    struct Case { int in; bool isPow2; int closest; };
    // An exact midpoint goes to the larger power, so 3 gives 4 and 6 gives 8. 90 is 26 above 64
    // and 38 below 128, so it goes down. Zero and negatives are not powers and yield 0.
    const std::vector<Case> cases = {
        {0, false, 0}, {1, true, 1},  {2, true, 2},  {3, false, 4},  {5, false, 4},   {6, false, 8},
        {7, false, 8}, {64, true, 64}, {90, false, 64}, {100, false, 128}, {-4, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::IsPowerOfTwo(c.in), c.isPow2) << c.in;
        EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.in), c.closest) << c.in;
    }
}

TEST(MathfTest, SmoothDampConvergesWithoutOvershoot) {
    struct Case { float start, target; };
    const std::vector<Case> cases = {{0, 10}, {10, 0}, {-5, 3}};
    const float dt = 1.0f / 60.0f;
    for (const Case& c : cases) {
        float v = c.start, vel = 0.0f;
        // Multiplying differences by the direction lets one pair of inequalities serve rising and
        // falling cases.
        const float dir = c.target > c.start ? 1.0f : -1.0f;
        float prev = v;
        // 300 frames are five seconds, many times the 0.3 smoothing time, so the remaining
        // distance must be negligible.
        for (int i = 0; i < 300; ++i) {
            v = Mathf::SmoothDamp(v, c.target, vel, 0.3f, Mathf::Infinity, dt);
            ASSERT_LE((v - c.target) * dir, 0.0f) << "overshot at step " << i;
            ASSERT_GE((v - prev) * dir, 0.0f) << "moved backwards at step " << i;
            prev = v;
        }
        EXPECT_NEAR(v, c.target, 1e-3f);
        EXPECT_NEAR(vel, 0.0f, 1e-2f);
    }
}

TEST(MathfTest, SmoothDampLandsOnTargetWhenTheStepWouldPassIt) {
    // A fast approach would carry the spring past the target (to about 2.7 in the first case).
    struct Case { float current, target, velocity; };
    const std::vector<Case> cases = {{0, 1, 50}, {1, 0, -50}, {-3, -2, 40}};
    for (const Case& c : cases) {
        float vel = c.velocity;
        EXPECT_EQ(Mathf::SmoothDamp(c.current, c.target, vel, 0.3f, Mathf::Infinity, 0.1f), c.target) << c.current;
        // The velocity has to be cleared along with the landing; a leftover speed would push the
        // value off the target on the next call.
        EXPECT_EQ(vel, 0.0f) << c.current;
    }
}

TEST(MathfTest, SmoothDampRespectsMaxSpeed) {
    const float dt = 1.0f / 60.0f, maxSpeed = 2.0f;
    float v = 0.0f, vel = 0.0f;
    for (int i = 0; i < 120; ++i) {
        const float before = v;
        v = Mathf::SmoothDamp(v, 100.0f, vel, 0.5f, maxSpeed, dt);
        // The factor 1.001 leaves room for rounding in the subtraction of two nearby floats.
        ASSERT_LE(v - before, maxSpeed * dt * 1.001f) << "step " << i;
    }
    // Two seconds at no more than 2 units/s, and it does get going.
    EXPECT_LE(v, 4.0f);
    EXPECT_GT(v, 2.0f);
}

TEST(MathfTest, SmoothDampWithNoElapsedTimeChangesNothing) {
    // With dt = 0 a velocity worked out as distance over time would be 0 / 0, and that NaN would
    // spread through later calls, so both the position and the velocity must come back untouched.
    float vel = 3.0f;
    EXPECT_EQ(Mathf::SmoothDamp(1.0f, 5.0f, vel, 0.2f, Mathf::Infinity, 0.0f), 1.0f);
    EXPECT_EQ(vel, 3.0f);
}

TEST(MathfTest, SmoothDampAngleCrossesTheSeamWithoutOvershoot) {
    // Unwrapped end is where the shortest arc lands, possibly outside [0, 360).
    struct Case { float start, target, unwrappedEnd; };
    const std::vector<Case> cases = {{350, 10, 370}, {10, 350, -10}, {0, 90, 90}, {270, 0, 360}};
    const float dt = 1.0f / 60.0f;
    for (const Case& c : cases) {
        float a = c.start, vel = 0.0f;
        const float dir = c.unwrappedEnd > c.start ? 1.0f : -1.0f;
        for (int i = 0; i < 600; ++i) {
            const float before = a;
            a = Mathf::SmoothDampAngle(a, c.target, vel, 0.25f, Mathf::Infinity, dt);
            ASSERT_GE((a - before) * dir, 0.0f) << c.start << "->" << c.target << " reversed at " << i;
            ASSERT_LE((a - c.unwrappedEnd) * dir, 0.0f) << c.start << "->" << c.target << " overshot at " << i;
        }
        EXPECT_NEAR(a, c.unwrappedEnd, 1e-3f) << c.start << "->" << c.target;
        // The angle itself may finish at 370 for a target of 10, so only the wrapped difference is
        // expected to vanish.
        EXPECT_NEAR(Mathf::DeltaAngle(a, c.target), 0.0f, 1e-3f);
    }
}
