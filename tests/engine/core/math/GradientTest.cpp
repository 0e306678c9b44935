/*
 * Checks how a gradient turns a time into a colour: what a fresh one yields, how colour and alpha
 * keys act as two independent tracks, how SetKeys orders its input, and how the fixed mode steps
 * where the default blends. A test installs keys where it needs them, then compares Evaluate with
 * expected colours. Times outside the keys hold the end values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/math/Gradient.h"

using namespace engine;

TEST(GradientTest, DefaultIsOpaqueWhite) {
    const Gradient g;
    for (const float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f}) EXPECT_EQ(g.Evaluate(t), Color::white) << t;
}

TEST(GradientTest, BlendInterpolatesColourAndAlphaSeparately) {
    Gradient g;
    // The alpha track already ends at 0.5, so at t = 0.25 alpha is halfway down while the colour
    // is only a quarter of the way to blue.
    g.SetKeys({{Color::red, 0.0f}, {Color::blue, 1.0f}}, {{1.0f, 0.0f}, {0.0f, 0.5f}});
    struct Case { float t; Color expected; };
    const std::vector<Case> cases = {
        {0.0f, Color(1, 0, 0, 1)},       {0.25f, Color(0.75f, 0, 0.25f, 0.5f)}, {0.5f, Color(0.5f, 0, 0.5f, 0)},
        {0.75f, Color(0.25f, 0, 0.75f, 0)}, {1.0f, Color(0, 0, 1, 0)},          {-3.0f, Color(1, 0, 0, 1)},
        {5.0f, Color(0, 0, 1, 0)},
    };
    for (const Case& c : cases) EXPECT_TRUE(Approximately(g.Evaluate(c.t), c.expected)) << c.t << " " << g.Evaluate(c.t);
}

TEST(GradientTest, KeysAreSortedAndMissingAlphaIsOpaque) {
    Gradient g;
    // A colour key's own alpha plays no part; only alpha keys do.
    g.SetKeys({{Color::green, 1.0f}, {Color(0, 0, 0, 0.3f), 0.0f}, {Color::white, 0.5f}}, {});
    ASSERT_EQ(g.colorKeys().size(), 3u);
    EXPECT_EQ(g.colorKeys()[0].time, 0.0f);
    EXPECT_EQ(g.colorKeys()[2].time, 1.0f);
    EXPECT_TRUE(Approximately(g.Evaluate(0.25f), Color(0.5f, 0.5f, 0.5f, 1)));
    EXPECT_TRUE(Approximately(g.Evaluate(0.75f), Color(0.5f, 1, 0.5f, 1)));
}

TEST(GradientTest, FixedTakesFirstKeyAtOrAfterTime) {
    Gradient g;
    g.mode = GradientMode::Fixed;
    // At t = 1 no alpha key lies at or after the time, so the last one, 0.9, holds.
    g.SetKeys({{Color::red, 0.0f}, {Color::green, 0.5f}, {Color::blue, 1.0f}}, {{0.2f, 0.3f}, {0.9f, 0.8f}});
    struct Case { float t; Color expected; };
    const std::vector<Case> cases = {
        {-1.0f, Color(1, 0, 0, 0.2f)}, {0.0f, Color(1, 0, 0, 0.2f)},  {0.2f, Color(0, 1, 0, 0.2f)},
        {0.3f, Color(0, 1, 0, 0.2f)},  {0.5f, Color(0, 1, 0, 0.9f)},  {0.51f, Color(0, 0, 1, 0.9f)},
        {1.0f, Color(0, 0, 1, 0.9f)},  {3.0f, Color(0, 0, 1, 0.9f)},
    };
    for (const Case& c : cases) EXPECT_EQ(g.Evaluate(c.t), c.expected) << c.t << " " << g.Evaluate(c.t);
}
