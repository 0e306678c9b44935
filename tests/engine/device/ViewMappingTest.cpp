#include <gtest/gtest.h>

#include "engine/device/ViewMapping.h"

namespace zorvan::test::render {
namespace {

using engine::Vector2;
using namespace engine::gl;

TEST(ViewMappingTest, LetterboxKeepsThePortraitShapeCentred) {
    struct Case {
        int w, h;
        PixelRect expected;
    };
    const float aspect = 540.0f / 960.0f;
    const std::vector<Case> cases = {
        {540, 960, {0, 0, 540, 960}},       // exact
        {1080, 1920, {0, 0, 1080, 1920}},   // exact, twice the size
        {1000, 960, {230, 0, 540, 960}},    // wide: bars left and right
        {540, 1200, {0, 120, 540, 960}},    // tall: bars top and bottom
        {541, 960, {0, 0, 540, 960}},       // one spare pixel column stays a bar
        {0, 0, {0, 0, 0, 0}},               // minimised
    };
    for (const Case& c : cases) EXPECT_EQ(Letterbox(c.w, c.h, aspect), c.expected) << c.w << "x" << c.h;
}

TEST(ViewMappingTest, WindowPointsBecomeScreenPixelsFromTheBottomLeft) {
    // A wide window on a HiDPI display: 500x480 units, 1000x960 pixels, view 540x960 at x 230.
    const ViewMapping m = ViewMapping::For(Vector2(500, 480), Vector2(1000, 960), 540.0f / 960.0f);
    struct Case {
        Vector2 window;
        std::optional<Vector2> screen;
    };
    const std::vector<Case> cases = {
        {{250, 240}, Vector2(270, 480)},  // the centre
        {{115, 480}, Vector2(0, 0)},      // bottom-left corner of the view
        {{115, 0}, std::nullopt},         // top edge is outside (max edges exclusive)
        {{100, 240}, std::nullopt},       // in the left bar
        {{390, 240}, std::nullopt},       // in the right bar
        {{384, 1}, Vector2(538, 958)},
    };
    for (const Case& c : cases) {
        const auto got = m.ToScreen(c.window);
        ASSERT_EQ(got.has_value(), c.screen.has_value()) << c.window.x << "," << c.window.y;
        if (got) {
            EXPECT_NEAR(got->x, c.screen->x, 1e-3f) << c.window.x << "," << c.window.y;
            EXPECT_NEAR(got->y, c.screen->y, 1e-3f) << c.window.x << "," << c.window.y;
        }
    }
    // Held pointers that leave the view stay on its edge.
    const Vector2 left = m.ToScreenClamped(Vector2(0, 240));
    EXPECT_EQ(left.x, 0.0f);
    EXPECT_EQ(left.y, 480.0f);
    const Vector2 above = m.ToScreenClamped(Vector2(250, -50));
    EXPECT_EQ(above.y, 959.0f);
}

}  // namespace
}  // namespace zorvan::test::render
