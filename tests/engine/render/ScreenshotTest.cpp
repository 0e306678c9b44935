// Pictures of a fixture scene with known colours: the 3D objects land where the camera puts
// them, the UI where ScreenRect (the hit tests' layout) puts it, and a tap changes the next one.
#include <gtest/gtest.h>

#include "engine/input/InputState.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::render {
namespace {

using namespace engine;

// Left of the label, so the sample is the button's own colour.
std::optional<Vector2> ButtonFace() {
    auto r = UiRect("HideButton");
    if (!r) return std::nullopt;
    return Vector2(r->x + r->width * 0.12f, r->center().y);
}

// Left of the title, so the sample is the panel's own colour.
std::optional<Vector2> PanelFace() {
    auto r = UiRect("Panel");
    if (!r) return std::nullopt;
    return Vector2(r->x + r->width * 0.06f, r->center().y);
}

// Below the panel, left of the cube: the top of the view shows the camera's background.
std::optional<Vector2> Background() {
    auto panel = UiRect("Panel");
    if (!panel) return std::nullopt;
    return Vector2(20.0f, panel->y - 20.0f);
}

TEST(ScreenshotTest, ObjectsShowTheirColoursWhereCameraAndLayoutPutThem) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{540, 960}, Size{360, 640}, Size{720, 1280}}) {
        std::string why;
        auto s = OpenSession(Fixture("render"), size.w, size.h, why);
        if (!s) GTEST_SKIP() << "no GL: " << why;
        ASSERT_TRUE(s->LoadScene("Shapes", why)) << why;
        const gl::Picture p = s->Capture();
        const std::string context = std::to_string(size.w) + "x" + std::to_string(size.h);
        ASSERT_EQ(p.width, size.w) << context;
        ASSERT_EQ(p.height, size.h) << context;
        ExpectColours(p,
                      {{"red cube", WorldToScreen(Vector3(-1.5f, 0.75f, -0.76f)), Hue::Red},
                       {"blue sphere", WorldToScreen(Vector3(1.6f, 0.8f, -0.81f)), Hue::Blue},
                       {"green panel", PanelFace(), Hue::Green},
                       {"yellow button", ButtonFace(), Hue::Yellow},
                       {"background", Background(), Hue::Gray}},
                      context);
    }
}

TEST(ScreenshotTest, TappingTheButtonHidesThePanelInTheNextPicture) {
    std::string why;
    auto s = OpenSession(Fixture("render"), 540, 960, why);
    if (!s) GTEST_SKIP() << "no GL: " << why;
    ASSERT_TRUE(s->LoadScene("Shapes", why)) << why;
    const auto panel = PanelFace();
    const auto button = ButtonFace();
    ASSERT_TRUE(panel && button);
    const gl::Picture before = s->Capture();
    ExpectColours(before, {{"panel before the tap", panel, Hue::Green}}, "before");

    auto& input = *s->runtime().module<InputState>();
    input.QueuePointerDown(*button);
    s->AdvanceFrames(1);
    input.QueuePointerUp(*button);
    s->AdvanceFrames(1);
    const gl::Picture after = s->Capture();
    ExpectColours(after, {{"where the panel was", panel, Hue::Gray}, {"the button", button, Hue::Yellow}}, "after");
}

TEST(ScreenshotTest, ATapBesideTheButtonLeavesThePanel) {
    std::string why;
    auto s = OpenSession(Fixture("render"), 540, 960, why);
    if (!s) GTEST_SKIP() << "no GL: " << why;
    ASSERT_TRUE(s->LoadScene("Shapes", why)) << why;
    const auto rect = UiRect("HideButton");
    ASSERT_TRUE(rect);
    // Just past the button's right edge: the hit test says no, so the picture must agree.
    const Vector2 beside(rect->xMax() + 2.0f, rect->center().y);
    auto& input = *s->runtime().module<InputState>();
    input.QueuePointerDown(beside);
    s->AdvanceFrames(1);
    input.QueuePointerUp(beside);
    s->AdvanceFrames(1);
    const gl::Picture after = s->Capture();
    ExpectColours(after, {{"panel", PanelFace(), Hue::Green}}, "tap beside");
    EXPECT_NE(Dominant(after, beside, 1).dominant, Hue::Yellow) << "the button is drawn wider than it is hit";
}

}  // namespace
}  // namespace zorvan::test::render
