/*
 * Checks the engine's random numbers: a seed fixes the whole sequence, ranges reach their ends and
 * go no further, and shapes stay in bounds. The tests keep a world alive while they draw, since
 * its seed sets the starting state, and InitState resets that state within a world. Where coverage
 * matters, many samples are drawn and the extremes or the set of values seen are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/core/Random.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;

namespace {

// A mixed draw, as game code would make it.
std::vector<float> Draw(int n) {
    std::vector<float> out;
    // A round makes three draws of different kinds, so n = 200 gives 600 values; integers below
    // 1000 fit a float exactly and compare without loss.
    for (int i = 0; i < n; ++i) {
        out.push_back(Random::value());
        out.push_back(Random::Range(-5.0f, 5.0f));
        out.push_back(static_cast<float>(Random::Range(0, 1000)));
    }
    return out;
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
    std::vector<float> first, again, other, restarted;
    {
        zorvan::test::TestWorld w("", 42);
        first = Draw(200);
        w.Restart();
        restarted = Draw(200);
    }
    {
        zorvan::test::TestWorld w("", 42);
        again = Draw(200);
    }
    {
        zorvan::test::TestWorld w("", 43);
        other = Draw(200);
    }
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, restarted) << "a restart reseeds";
    EXPECT_NE(first, other);
}

TEST(RandomTest, InitStateRestartsTheSequence) {
    zorvan::test::TestWorld w;
    Random::InitState(7);
    const auto a = Draw(50);
    // Moves the generator on, so the match below can come only from the reseeding.
    Draw(3);
    Random::InitState(7);
    EXPECT_EQ(Draw(50), a);
    Random::InitState(8);
    EXPECT_NE(Draw(50), a);
}

TEST(RandomTest, FloatRangeCoversTheClosedInterval) {
    zorvan::test::TestWorld w;
    struct Case {
        float a, b;
    };
    // The last case gives its bounds in reverse, which must act like -2..3.
    for (const Case c : {Case{-2.0f, 3.0f}, Case{0.0f, 1.0f}, Case{10.0f, 10.5f}, Case{3.0f, -2.0f}}) {
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        float seenLo = hi, seenHi = lo;
        for (int i = 0; i < 200000; ++i) {
            const float v = Random::Range(c.a, c.b);
            ASSERT_GE(v, lo) << c.a << ".." << c.b;
            ASSERT_LE(v, hi) << c.a << ".." << c.b;
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        // For -2..3 this is 5 * 1e-4 = 0.0005. Even draws would put about 200000 * 1e-4 = 20 of
        // them this near each end.
        const float tolerance = (hi - lo) * 1e-4f;
        EXPECT_LT(seenLo - lo, tolerance) << "reaches the low end of " << c.a << ".." << c.b;
        EXPECT_LT(hi - seenHi, tolerance) << "reaches the high end of " << c.a << ".." << c.b;
    }
    EXPECT_EQ(Random::Range(4.5f, 4.5f), 4.5f);
    for (int i = 0; i < 10000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(RandomTest, IntRangeExcludesTheMaximum) {
    zorvan::test::TestWorld w;
    struct Case {
        int min, max;
        std::set<int> values;
    };
    const std::vector<Case> cases = {
        {0, 4, {0, 1, 2, 3}},
        {-3, -1, {-3, -2}},
        {7, 8, {7}},
        {5, 5, {5}},  // an empty range gives the minimum
    };
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) seen.insert(Random::Range(c.min, c.max));
        // Equality checks both ways: a value outside the set fails, and so does one that never
        // came up in 5000 tries.
        EXPECT_EQ(seen, c.values) << c.min << ".." << c.max;
    }
}

TEST(RandomTest, UnitShapesStayInsideTheirShapes) {
    zorvan::test::TestWorld w;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-4f);
        ASSERT_LE(Random::insideUnitSphere().magnitude(), 1.0f + 1e-5f);
        ASSERT_LE(Random::insideUnitCircle().magnitude(), 1.0f + 1e-5f);
        const Quaternion q = Random::rotation();
        ASSERT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f);
    }
}

// The shapes draw in the order they are written, so every compiler gives the same points.
TEST(RandomTest, ShapesDrawTheirNumbersInTheOrderWritten) {
    zorvan::test::TestWorld w;
    Random::InitState(7);
    const Vector3 direction = Random::onUnitSphere();
    // The cube root spreads points evenly by volume: a draw of 0.125 gives radius 0.5, and a ball
    // of half the radius holds 1/8 of the volume.
    const float radius = std::cbrt(Random::value());
    // Drawn one by one because C++ leaves the order of evaluating call arguments open; drawing
    // inside the Euler call could swap the axes between compilers.
    const float x = Random::Range(0.0f, 360.0f);
    const float y = Random::Range(0.0f, 360.0f);
    const float z = Random::Range(0.0f, 360.0f);
    Random::InitState(7);
    EXPECT_EQ(Random::insideUnitSphere(), direction * radius);
    const Quaternion q = Random::rotation();
    const Quaternion expected = Quaternion::Euler(x, y, z);
    EXPECT_EQ(q.x, expected.x);
    EXPECT_EQ(q.y, expected.y);
    EXPECT_EQ(q.z, expected.z);
    EXPECT_EQ(q.w, expected.w);
}

}  // namespace
