/*
 * Checks how anchors, pivots, offsets and scales turn into rectangles, both on screen canvases and
 * in the plane of a world-space canvas. A table of RectSpec values is applied to real objects,
 * optionally inside a panel, and ScreenRect of the element is compared with pixel values worked
 * out by hand. The scale factor between canvas units and pixels has its own table. No frame is run
 * anywhere here: rectangles are read straight after the properties are set.
 */
#include <optional>

#include "tests/engine/ui/UiTestWorld.h"

namespace zorvan::test::ui {
namespace {

using engine::Rect;
using engine::Vector2;

// Values are in canvas units. By default the element is 100x100 and centred on its parent, so a
// case spells out just what differs. The cases use designated initialisers, which must follow the
// order of these fields.
struct RectSpec {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 position{0.0f, 0.0f};
    // Added to the span between the anchors. With equal anchors it is the plain size; with
    // stretched anchors it is a difference, so -40 on a 1080-unit parent gives 1040 units.
    Vector2 size{100.0f, 100.0f};
    Vector2 scale{1.0f, 1.0f};
};

struct LayoutCase {
    const char* name;
    RectSpec element;
    Rect expected;  // screen pixels
    Vector2 screen{540.0f, 960.0f};
    float match = 0.0f;
    Vector2 canvasScale{1.0f, 1.0f};
    // When set, the element is placed inside this panel instead of directly on the canvas.
    std::optional<RectSpec> panel;
};

// Adds the RectTransform and fills it from the spec. The object must already have its parent,
// since nothing here sets one.
engine::RectTransform* Apply(engine::GameObject* go, const RectSpec& s) {
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchorMin = s.anchorMin;
    rt->anchorMax = s.anchorMax;
    rt->pivot = s.pivot;
    rt->anchoredPosition = s.position;
    rt->sizeDelta = s.size;
    go->transform()->set_localScale({s.scale.x, s.scale.y, 1.0f});
    return rt;
}

// Canvases are authored at 1080x1920: on the default 540x960 screen a canvas unit is half a pixel.
TEST(UiLayout, RectanglesFollowAnchorsPivotOffsetsAndScale) {
    const RectSpec cornerPanel{.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 0}, .position = {100, 200}, .size = {400, 300}};
    RectSpec halfPanel = cornerPanel;
    // The panel's pivot is its bottom-left corner, so that corner stays at 50,100 pixels while the
    // top-right one moves from 250,250 to 150,175.
    halfPanel.scale = {0.5f, 0.5f};
    // Three cases traced. Centred: 200x100 units become 100x50 pixels around 270,480, so the
    // corner is 220,455. Mirrored: the pivot stays at x = 270 and the element extends to the left,
    // yet the rectangle keeps a positive width and starts at 170. Squeezed: 1080 - 2000 is
    // negative, so the width becomes 0 at the pivot, not a negative number.
    const std::vector<LayoutCase> cases = {
        {"centred", {.size = {200, 100}}, {220, 455, 100, 50}},
        {"offset from the anchors", {.position = {100, 50}, .size = {200, 100}}, {270, 480, 100, 50}},
        {"pivot at the bottom-left corner", {.pivot = {0, 0}, .size = {200, 100}}, {270, 480, 100, 50}},
        {"pivot at the top-right corner", {.pivot = {1, 1}, .size = {200, 100}}, {170, 430, 100, 50}},
        {"anchored to the bottom-left corner",
         {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 0}, .position = {20, 40}, .size = {200, 100}},
         {10, 20, 100, 50}},
        {"anchored to the top-right corner",
         {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .position = {-20, -40}, .size = {200, 100}},
         {430, 890, 100, 50}},
        {"stretched with margins", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-40, -80}}, {10, 20, 520, 920}},
        {"bar along the bottom edge", {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0}, .size = {0, 150}}, {0, 0, 540, 75}},
        {"screen at the reference resolution", {.size = {200, 100}}, {440, 910, 200, 100}, {1080, 1920}},
        {"landscape matching the width", {.size = {180, 90}}, {400, 230, 160, 80}, {960, 540}, 0.0f},
        {"landscape matching the height", {.size = {320, 160}}, {435, 247.5f, 90, 45}, {960, 540}, 1.0f},
        {"landscape matching halfway in log space", {.size = {200, 100}}, {430, 245, 100, 50}, {960, 540}, 0.5f},
        {"corner of a panel",
         {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .size = {100, 50}},
         {200, 225, 50, 25}, {540, 960}, 0.0f, {1, 1}, cornerPanel},
        {"lower half of a panel",
         {.anchorMin = {0, 0}, .anchorMax = {1, 0.5f}, .size = {0, 0}},
         {50, 100, 200, 75}, {540, 960}, 0.0f, {1, 1}, cornerPanel},
        {"scaled about a centred pivot", {.size = {100, 100}, .scale = {2, 2}}, {220, 430, 100, 100}},
        {"scaled about a corner pivot", {.pivot = {0, 0}, .size = {200, 100}, .scale = {0.5f, 0.5f}}, {270, 480, 50, 25}},
        {"mirrored by a negative scale", {.pivot = {0, 0}, .size = {200, 100}, .scale = {-1, 1}}, {170, 480, 100, 50}},
        {"squeezed past nothing", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-2000, 0}}, {270, 0, 0, 960}},
        {"centred on a half-scale canvas", {.size = {200, 100}}, {245, 467.5f, 50, 25}, {540, 960}, 0.0f, {0.5f, 0.5f}},
        {"corner of a half-scale canvas",
         {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 0}, .size = {200, 100}},
         {135, 240, 50, 25}, {540, 960}, 0.0f, {0.5f, 0.5f}},
        {"corner of a half-scale panel",
         {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .size = {100, 50}},
         {125, 162.5f, 25, 12.5f}, {540, 960}, 0.0f, {1, 1}, halfPanel},
    };
    for (const LayoutCase& c : cases) {
        TestWorld w;
        // The resolution is set through a static call and not on the canvas, so every case sets
        // it, including those that use the default size.
        engine::Screen::SetResolution(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
        engine::GameObject* canvasObject = w.Create("Canvas");
        engine::RectTransform* canvasRect = canvasObject->AddComponent<engine::RectTransform>();
        auto* canvas = canvasObject->AddComponent<engine::Canvas>();
        canvas->matchWidthOrHeight = c.match;
        canvasObject->transform()->set_localScale({c.canvasScale.x, c.canvasScale.y, 1.0f});
        engine::Transform* parent = canvasObject->transform();
        // The panel takes over as parent before the element is created, so the element's anchors
        // refer to the panel's rectangle.
        if (c.panel) parent = Apply(w.Create("Panel", parent), *c.panel)->transform();
        engine::RectTransform* element = Apply(w.Create("Element", parent), c.element);

        ExpectRect(engine::ScreenRect(element), c.expected, c.name);
        // The canvas covers the screen, scaled about its centre.
        const Vector2 canvasSize = engine::Vector2::Scale(c.screen, c.canvasScale);
        // At a canvas scale of 0.5 the 540x960 screen gives a 270x480 canvas whose corner lies at
        // 135,240.
        const Rect screen((c.screen - canvasSize) / 2, canvasSize);
        ExpectRect(engine::ScreenRect(canvasRect), screen, std::string(c.name) + ": the canvas itself");
    }
}

// The factor is the width ratio and the height ratio weighted as powers by match. For 960x540
// against 1080x1920 the ratios are 0.8889 and 0.28125; their product is 0.25, so halfway gives its
// square root, 0.5, where a plain average would give 0.585. An empty screen yields 1 and not 0.
TEST(UiLayout, ScaleFactorBlendsWidthAndHeightInLogSpace) {
    struct Case {
        Vector2 screen;
        Vector2 reference;
        float match;
        float expected;
    };
    const std::vector<Case> cases = {
        {{540, 960}, {1080, 1920}, 0.0f, 0.5f},
        {{540, 960}, {1080, 1920}, 1.0f, 0.5f},
        {{960, 540}, {1080, 1920}, 0.0f, 960.0f / 1080.0f},
        {{960, 540}, {1080, 1920}, 1.0f, 540.0f / 1920.0f},
        {{960, 540}, {1080, 1920}, 0.5f, 0.5f},
        {{960, 540}, {1080, 1920}, 7.0f, 540.0f / 1920.0f},  // match is clamped to 0..1
        {{540, 960}, {0, 1920}, 0.0f, 1.0f},                 // no reference: pixels as authored
        {{0, 0}, {1080, 1920}, 0.0f, 1.0f},
    };
    // One canvas serves all cases, because the screen size is passed in as an argument and the
    // other two inputs are overwritten each time.
    TestWorld w;
    auto* canvas = w.Create("Canvas")->AddComponent<engine::Canvas>();
    for (const Case& c : cases) {
        canvas->referenceResolution = c.reference;
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactorFor(c.screen), c.expected, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " for " << c.reference.x << "x" << c.reference.y << " match " << c.match;
    }
}

// Both an element without a canvas above it and a null pointer give the empty default rectangle,
// so callers get a value in either case.
TEST(UiLayout, ElementsOutsideAnyCanvasHaveNoRectangle) {
    TestWorld w;
    engine::GameObject* loose = w.Create("Loose");
    auto* rt = UiWorld::Place(loose, {10, 10, 50, 50});
    EXPECT_EQ(engine::ScreenRect(rt), Rect());
    EXPECT_EQ(engine::ScreenRect(nullptr), Rect());
}

// The plane's origin is the canvas pivot, so a 4x2 canvas spans -2..2 by -1..1. The label starts 1
// and 0.5 units in from the bottom-left corner, which puts it at -1,-0.5. Neither the screen
// resolution nor the scale of 10 shows up in the numbers.
TEST(UiLayout, WorldSpaceCanvasLaysOutInItsOwnPlane) {
    TestWorld w;
    engine::GameObject* go = w.Create("Sign");
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->sizeDelta = {4, 2};
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::WorldSpace;
    go->transform()->set_localScale({10, 10, 10});  // the world transform carries this, not the layout
    auto* label = UiWorld::Place(w.Create("Label", go->transform()), {1, 0.5f, 2, 1});
    ExpectRect(engine::ScreenRect(rt), {-2, -1, 4, 2}, "canvas");
    ExpectRect(engine::ScreenRect(label), {-1, -0.5f, 2, 1}, "label");
}

}  // namespace
}  // namespace zorvan::test::ui
