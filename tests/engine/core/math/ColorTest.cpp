/*
 * Checks colour constants, blending and per-channel arithmetic, with alpha treated like the other
 * three channels. Exact comparison is used where no rounding is expected, and Approximately where
 * fractions are computed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/math/Color.h"

using namespace engine;

TEST(ColorTest, NamedConstants) {
    struct Case { Color c; float r, g, b, a; };
    const std::vector<Case> cases = {
        {Color::white, 1, 1, 1, 1},   {Color::black, 0, 0, 0, 1},  {Color::red, 1, 0, 0, 1},
        {Color::green, 0, 1, 0, 1},   {Color::blue, 0, 0, 1, 1},   {Color::yellow, 1, 1, 0, 1},
        {Color::cyan, 0, 1, 1, 1},    {Color::magenta, 1, 0, 1, 1}, {Color::gray, 0.5f, 0.5f, 0.5f, 1},
        {Color::grey, 0.5f, 0.5f, 0.5f, 1}, {Color::clear, 0, 0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.c, Color(c.r, c.g, c.b, c.a)) << c.c;
    // Leaving out alpha gives an opaque colour.
    EXPECT_EQ(Color(0.2f, 0.3f, 0.4f).a, 1.0f);
}

// Lerp limits the factor to 0..1 and so returns an end colour exactly. LerpUnclamped runs on past
// it: at factor 2, red goes from 0 to 2 and blue from 1 to -1.
TEST(ColorTest, LerpCoversAllFourChannelsAndClamps) {
    const Color a(0, 0.2f, 1, 0), b(1, 0.6f, 0, 1);
    EXPECT_TRUE(Approximately(Color::Lerp(a, b, 0.5f), Color(0.5f, 0.4f, 0.5f, 0.5f)));
    EXPECT_EQ(Color::Lerp(a, b, 4.0f), b);
    EXPECT_EQ(Color::Lerp(a, b, -1.0f), a);
    EXPECT_TRUE(Approximately(Color::LerpUnclamped(a, b, 2.0f), Color(2, 1.0f, -1, 2)));
}

// Results are not limited to 0..1: blue adds up to 2.3 and alpha to 1.4.
TEST(ColorTest, Arithmetic) {
    const Color a(0.1f, 0.2f, 0.3f, 0.4f), b(0.5f, 0.5f, 2, 1);
    EXPECT_TRUE(Approximately(a + b, Color(0.6f, 0.7f, 2.3f, 1.4f)));
    EXPECT_TRUE(Approximately(b - a, Color(0.4f, 0.3f, 1.7f, 0.6f)));
    EXPECT_TRUE(Approximately(a * b, Color(0.05f, 0.1f, 0.6f, 0.4f)));
    EXPECT_TRUE(Approximately(a * 2.0f, Color(0.2f, 0.4f, 0.6f, 0.8f)));
    EXPECT_TRUE(Approximately(2.0f * a, a * 2.0f));
    EXPECT_NE(a, Color(0.1f, 0.2f, 0.3f, 0.41f));
}
