/*
 * Checks the values that widgets accept and the rects that follow from them. Images are tested for
 * clamping their fill amount and for the part of their rect that stays visible; sliders for
 * clamping their value to a range and stretching a fill rect to match. The last test feeds
 * out-of-range numbers through a scene file, to show that loading applies the same limits as the
 * setters.
 */
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace zorvan::test::ui {
namespace {

using engine::FillMethod;
using engine::Rect;

TEST(UiImage, FillAmountIsClampedToZeroToOne) {
    const std::vector<std::pair<float, float>> cases = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {1.7f, 1.0f}};
    TestWorld w;
    auto* image = w.Create("Bar")->AddComponent<engine::Image>();
    for (auto [set, expected] : cases) {
        image->set_fillAmount(set);
        EXPECT_FLOAT_EQ(image->fillAmount(), expected) << "set " << set;
    }
}

TEST(UiImage, FilledImageShowsItsShareFromTheOrigin) {
    struct Case {
        const char* name;
        engine::ImageType type;
        FillMethod method;
        // Its meaning depends on the method: for horizontal fills 0 is left and 1 is right, for
        // vertical ones 0 is bottom and 1 is top.
        int origin;
        float amount;
        Rect expected;
    };
    const Rect r{100, 200, 200, 40};
    // Filling from the far side moves the origin of the rect as well as its size. From the right,
    // 200 * 0.25 = 50 wide, so x = 100 + 200 - 50 = 250; from the top, 40 * 0.25 = 10 high, so y =
    // 200 + 40 - 10 = 230. An empty fill keeps its height and position and loses only its width.
    const std::vector<Case> cases = {
        {"simple ignores the fill", engine::ImageType::Simple, FillMethod::Horizontal, 0, 0.25f, r},
        {"horizontal from the left", engine::ImageType::Filled, FillMethod::Horizontal, 0, 0.25f, {100, 200, 50, 40}},
        {"horizontal from the right", engine::ImageType::Filled, FillMethod::Horizontal, 1, 0.25f, {250, 200, 50, 40}},
        {"vertical from the bottom", engine::ImageType::Filled, FillMethod::Vertical, 0, 0.5f, {100, 200, 200, 20}},
        {"vertical from the top", engine::ImageType::Filled, FillMethod::Vertical, 1, 0.25f, {100, 230, 200, 10}},
        {"empty", engine::ImageType::Filled, FillMethod::Horizontal, 0, 0.0f, {100, 200, 0, 40}},
        {"radial keeps the rect", engine::ImageType::Filled, FillMethod::Radial360, 2, 0.3f, r},
    };
    TestWorld w;
    auto* image = w.Create("Bar")->AddComponent<engine::Image>();
    // One image serves all the cases, so each sets all four inputs and nothing carries over from
    // the case before.
    for (const Case& c : cases) {
        image->type = c.type;
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->set_fillAmount(c.amount);
        ExpectRect(image->VisibleRect(r), c.expected, c.name);
    }
}

TEST(UiSlider, ValueIsClampedAndStretchesTheFill) {
    struct Case {
        float min, max, set;
        float value, normalized;
    };
    // The normalized value is the share of the range: (12.5 - 10) / (20 - 10) = 0.25. A range of
    // 5..5 has no width to divide by, and the slider then reports 0 with its value held at 5.
    const std::vector<Case> cases = {
        {0, 1, 0.5f, 0.5f, 0.5f}, {0, 1, 3, 1, 1}, {0, 1, -2, 0, 0}, {10, 20, 12.5f, 12.5f, 0.25f}, {10, 20, 0, 10, 0}, {5, 5, 7, 5, 0},
    };
    UiWorld ui;
    engine::Canvas* canvas = ui.AddCanvas("Hud");
    engine::GameObject* bar = ui.w.Create("Health", canvas->transform());
    UiWorld::Place(bar, {20, 20, 200, 10});
    auto* slider = bar->AddComponent<engine::Slider>();
    // Starts with no size at all, so whatever width shows up later comes from the slider.
    engine::Image* fill = ui.AddImage("Fill", slider, {0, 0, 0, 0});
    slider->fillRect = fill->rectTransform();
    for (const Case& c : cases) {
        // The limits go in before the value so that it is clamped to this case's range. Between
        // the two calls the range can be upside down: going from 0..1 to 10..20 passes through a
        // minimum of 10 with a maximum of 1, and the setters have to cope with that.
        slider->set_minValue(c.min);
        slider->set_maxValue(c.max);
        slider->set_value(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.value) << c.min << ".." << c.max << " set " << c.set;
        EXPECT_FLOAT_EQ(slider->normalizedValue(), c.normalized) << c.min << ".." << c.max << " set " << c.set;
        // The fill keeps the bar's left edge and height, and only its width follows the value:
        // 0.25 of 200 is 50 pixels.
        ExpectRect(engine::ScreenRect(fill->rectTransform()), {20, 20, 200 * c.normalized, 10}, "fill");
    }
}

TEST(UiWidgets, OutOfRangeValuesInAFileAreClamped) {
    TempDir assets;
    // fillRect refers to an id that appears further down, on a child of the same object, so the
    // reference has to be resolved across the hierarchy.
    assets.Write("Scenes/Hud.json", R"({"objects": [{"name": "Hud", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
      "children": [
        {"name": "Timer", "components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "Filled", "fillAmount": 2.5}]},
        {"name": "Health", "components": [{"type": "RectTransform"}, {"type": "Slider", "minValue": 0, "maxValue": 2, "value": 5,
           "fillRect": {"ref": "fill"}}],
         "children": [{"name": "Fill", "components": [{"type": "RectTransform", "id": "fill"}, {"type": "Image", "raycastTarget": false}]}]}
      ]}]})");
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/Hud.json"));
    auto* timer = engine::GameObject::Find("Timer")->GetComponent<engine::Image>();
    EXPECT_EQ(timer->type, engine::ImageType::Filled);
    EXPECT_FLOAT_EQ(timer->fillAmount(), 1.0f);
    auto* health = engine::GameObject::Find("Health")->GetComponent<engine::Slider>();
    EXPECT_FLOAT_EQ(health->value(), 2.0f);
    auto* fill = engine::GameObject::Find("Fill")->GetComponent<engine::RectTransform>();
    // The value 5 is cut to 2, the top of the range, so the slider is full and its fill spans the
    // whole parent. The file gives Fill no anchors.
    EXPECT_EQ(fill->anchorMin, engine::Vector2(0, 0));
    EXPECT_EQ(fill->anchorMax, engine::Vector2(1, 1));
}

}  // namespace
}  // namespace zorvan::test::ui
