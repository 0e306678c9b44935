/*
 * Checks keyframed curves: evaluation between and beyond keys, the shapes of the factory-made
 * curves, and the upkeep of the key list. Most tests list time and value pairs and pass them to
 * one helper that evaluates the curve at each time. Expected values come from the cubic Hermite
 * formula worked out by hand, so they do not depend on the curve's own code.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/core/math/AnimationCurve.h"
#include "engine/core/math/Mathf.h"

using namespace engine;

namespace {

struct Sample {
    float t, expected;
};

void ExpectSamples(const AnimationCurve& c, const std::vector<Sample>& samples, const char* name) {
    for (const Sample& s : samples) EXPECT_NEAR(c.Evaluate(s.t), s.expected, 1e-5f) << name << " at t=" << s.t;
}

}  // namespace

// A curve without keys evaluates to 0, and one with a single key gives that key's value at any
// time.
TEST(AnimationCurveTest, EmptyAndSingleKey) {
    const AnimationCurve empty;
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    AnimationCurve one;
    one.AddKey(2.0f, 7.5f);
    ExpectSamples(one, {{-10, 7.5f}, {2, 7.5f}, {100, 7.5f}}, "single");
}

// Outside the keys the end value holds and the line is not continued: at t = 3 the slope of 5
// would give 15, but the result stays 10.
TEST(AnimationCurveTest, LinearAndClampingOutsideRange) {
    const AnimationCurve c = AnimationCurve::Linear(0, 0, 2, 10);
    ASSERT_EQ(c.length(), 2);
    ExpectSamples(c, {{0, 0}, {0.5f, 2.5f}, {1, 5}, {1.5f, 7.5f}, {2, 10}, {-1, 0}, {3, 10}}, "linear");
    const AnimationCurve down = AnimationCurve::Linear(1, 4, 3, 0);
    ExpectSamples(down, {{1.5f, 3}, {2, 2}, {0, 4}, {9, 0}}, "linear down");
}

TEST(AnimationCurveTest, EaseInOutIsSmoothStepShaped) {
    const AnimationCurve c = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // Zero tangents: h01(s) = 3s^2 - 2s^3.
    ExpectSamples(c, {{0, 0}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}, {1, 1}}, "ease");
    // The same shape stretched over 4 units of time and 20 of value: t = 3 is s = 0.25, so the
    // value is 10 + 20 * 0.15625 = 13.125.
    const AnimationCurve scaled = AnimationCurve::EaseInOut(2, 10, 6, 30);
    for (const float t : {2.5f, 3.0f, 4.0f, 5.5f})
        EXPECT_NEAR(scaled.Evaluate(t), Mathf::SmoothStep(10, 30, (t - 2) / 4), 1e-4f) << t;
}

TEST(AnimationCurveTest, HermiteUsesTangentsScaledByInterval) {
    // Slope 2 leaving (0,0), flat into (2,0): with dt = 2, m0 = 4 and value = 4 * (s^3 - 2s^2 + s).
    AnimationCurve c({Keyframe(0, 0, 0, 2), Keyframe(2, 0, 0, 0)});
    // At t = 1, s is 0.5 and the formula gives 4 * (0.125 - 0.5 + 0.5) = 0.5. Leaving out the
    // factor dt would halve it.
    ExpectSamples(c, {{1, 0.5f}, {0.5f, 4 * (0.015625f - 0.125f + 0.25f)}, {2, 0}}, "out tangent");
    // Slope -1 arriving at (1,1) from (0,0): value = 3s^2 - 2s^3 - (s^3 - s^2) = 4s^2 - 3s^3.
    AnimationCurve d({Keyframe(0, 0, 0, 0), Keyframe(1, 1, -1, 0)});
    ExpectSamples(d, {{0.5f, 1 - 0.375f}, {0.25f, 0.25f - 0.046875f}}, "in tangent");
}

// An infinite tangent of either sign, on either side of a segment, turns that segment into a step.
// The jump comes exactly at the right key, and the neighbouring segment still blends: halfway from
// 2 to 4 is 3.
TEST(AnimationCurveTest, InfiniteTangentHoldsLeftValue) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* name; std::vector<Keyframe> keys; std::vector<Sample> samples; };
    const std::vector<Case> cases = {
        {"out step", {Keyframe(0, 1, 0, inf), Keyframe(1, 5, 0, 0)}, {{0, 1}, {0.5f, 1}, {0.999f, 1}, {1, 5}, {2, 5}}},
        {"in step", {Keyframe(0, 1, 0, 0), Keyframe(1, 5, -inf, 0)}, {{0.5f, 1}, {1, 5}}},
        {"step then smooth",
         {Keyframe(0, 0, 0, inf), Keyframe(1, 2, 0, 0), Keyframe(2, 4, 0, 0)},
         {{0.5f, 0}, {1, 2}, {1.5f, 3}, {2, 4}}},
    };
    for (const Case& c : cases) ExpectSamples(AnimationCurve(c.keys), c.samples, c.name);
}

// AddKey returns the index where the key landed, so adding time 0 after time 2 gives 0 again. A
// time already present gives -1 and leaves the list alone.
TEST(AnimationCurveTest, AddKeyKeepsKeysSortedAndRejectsDuplicateTimes) {
    AnimationCurve c;
    EXPECT_EQ(c.AddKey(2.0f, 20.0f), 0);
    EXPECT_EQ(c.AddKey(0.0f, 0.0f), 0);
    EXPECT_EQ(c.AddKey(1.0f, 10.0f), 1);
    EXPECT_EQ(c.AddKey(3.0f, 30.0f), 3);
    EXPECT_EQ(c.AddKey(1.0f, 99.0f), -1);
    ASSERT_EQ(c.length(), 4);
    for (int i = 0; i < c.length(); ++i) {
        EXPECT_EQ(c[i].time, static_cast<float>(i));
        EXPECT_EQ(c.keys()[i].value, 10.0f * i);  // the rejected key did not overwrite
    }
    c.RemoveKey(1);
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c[1].time, 2.0f);
    // Three keys are left, so 3 is the first index out of range.
    EXPECT_THROW(c.RemoveKey(3), std::out_of_range);

    // The constructor sorts too, so callers may pass keys in any order.
    AnimationCurve unsorted({Keyframe(3, 3), Keyframe(1, 1), Keyframe(2, 2)});
    EXPECT_EQ(unsorted[0].time, 1.0f);
    EXPECT_EQ(unsorted[2].time, 3.0f);
    ExpectSamples(unsorted, {{1, 1}, {2, 2}, {3, 3}, {0, 1}, {4, 3}}, "sorted on construction");
}

TEST(AnimationCurveTest, ConstantHoldsEverywhere) {
    const AnimationCurve c = AnimationCurve::Constant(0, 5, 3.25f);
    ExpectSamples(c, {{-1, 3.25f}, {0, 3.25f}, {2.2f, 3.25f}, {5, 3.25f}, {8, 3.25f}}, "constant");
}
