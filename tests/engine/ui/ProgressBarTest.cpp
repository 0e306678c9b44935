/*
 * Checks that a progress bar's percentage ends up as the fill amount of an Image, whether code or
 * a scene file sets it. The first test connects the bar to a separate image by hand, and the
 * second loads a bar without that connection, which then has to drive the Image on its own object.
 * Both read the result from the image as well as from the bar, so a value that is stored but not
 * passed on fails.
 */
#include <cmath>
#include <limits>

#include "engine/scene/SceneManager.h"
#include "engine/ui/ProgressBar.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace zorvan::test::ui {
namespace {

using engine::Image;
using engine::ProgressBar;

TEST(ProgressBar, ThePercentageFillsItsImage) {
    struct Case {
        float percentage;
        float fill;
    };
    // A bar can be told less than nothing (a runner farther from the finish than its start):
    // it keeps the value and shows an empty bar.
    const Case cases[] = {{0, 0}, {25, 0.25f}, {100, 1}, {-40, 0}, {130, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    UiWorld ui;
    engine::Canvas* canvas = ui.AddCanvas("HUD");
    Image* fill = ui.AddImage("Fill", canvas, {10, 10, 200, 20});
    fill->type = engine::ImageType::Filled;
    auto* bar = ui.w.Create("Progress", canvas->transform())->AddComponent<ProgressBar>();
    bar->fill = fill;
    for (const Case& c : cases) {
        bar->set_percentage(c.percentage);
        EXPECT_FLOAT_EQ(fill->fillAmount(), c.fill) << c.percentage;
        // NaN compares unequal even to itself, so for that case only the empty fill can be
        // checked.
        if (!std::isnan(c.percentage)) {
            EXPECT_FLOAT_EQ(bar->percentage(), c.percentage);
        }
    }
    // 50 gives a fill amount of 0.5, so 100 of the image's 200 pixels show, starting at its left
    // edge.
    bar->set_percentage(50);
    const engine::Rect shown = fill->VisibleRect(engine::ScreenRect(fill->rectTransform()));
    ExpectRect(shown, {10, 10, 100, 20}, "half the bar shows");
}

TEST(ProgressBar, WithoutAFillItUsesTheImageOnItsObjectAndAFileSetsItsStart) {
    TempDir assets;
    assets.Write("Scenes/Hud.json", R"({"objects": [{"name": "HUD", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
      "children": [{"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "Filled", "fillAmount": 1},
        {"type": "ProgressBar", "percentage": 30}]}]}]})");
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/Hud.json"));
    auto* bar = engine::GameObject::Find("Bar")->GetComponent<ProgressBar>();
    auto* image = bar->GetComponent<Image>();
    EXPECT_FLOAT_EQ(bar->percentage(), 30.0f);
    // The file also gives the image a fillAmount of 1, so reading 0.3 proves that the bar has
    // overwritten it with 30 / 100.
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.3f) << "shown when the bar comes up";
    bar->SetPercentage(80);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.8f);
}

}  // namespace
}  // namespace zorvan::test::ui
