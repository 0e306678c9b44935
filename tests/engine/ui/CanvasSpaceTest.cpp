#include <gtest/gtest.h>

#include "engine/view/Camera.h"
#include "tests/engine/ui/UiTestWorld.h"

using namespace engine;
using zorvan::test::ui::UiWorld;

namespace {

void ExpectVec(Vector2 got, Vector2 want, const std::string& what, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps) << what << ": got " << got.x << ", " << got.y;
    EXPECT_NEAR(got.y, want.y, eps) << what << ": got " << got.x << ", " << got.y;
}

TEST(CanvasSpace, ScreenPointsLandInAnElementsOwnUnits) {
    UiWorld ui;
    Canvas* canvas = ui.AddCanvas("HUD");
    canvas->referenceResolution = {1080, 1920};  // a canvas unit is half a pixel on 540x960
    // A panel centred on the screen, 400x200 units, pivot at its lower-left corner.
    GameObject* go = ui.w.Create("Panel", canvas->transform());
    auto* panel = go->AddComponent<RectTransform>();
    panel->sizeDelta = {400, 200};
    panel->pivot = {0, 0};
    go->transform()->set_localScale(Vector3(2, 2, 1));
    struct Case {
        Vector2 screen, local;
    };
    // Its pivot is at the screen centre (270, 480); one unit of it is 0.5 px x 2 = 1 px.
    for (Case c : {Case{{270, 480}, {0, 0}}, Case{{370, 530}, {100, 50}}, Case{{170, 380}, {-100, -100}}}) {
        Vector2 local;
        ASSERT_TRUE(panel->ScreenPointToLocalPoint(c.screen, nullptr, &local));
        ExpectVec(local, c.local, "panel");
    }
    // The canvas's own rectangle is the screen, in canvas units from its centre.
    auto* root = canvas->GetComponent<RectTransform>();
    Vector2 local;
    ASSERT_TRUE(root->ScreenPointToLocalPoint({540, 960}, nullptr, &local));
    ExpectVec(local, {540, 960}, "top-right corner of the canvas");
    ExpectVec(Vector2(root->localRect().width, root->localRect().height), {1080, 1920}, "canvas size in units");

    Vector2 ignored;
    EXPECT_FALSE(ui.w.Create("Loose")->AddComponent<RectTransform>()->ScreenPointToLocalPoint({1, 1}, nullptr, &ignored))
        << "under no canvas";
}

TEST(CanvasSpace, LocalPointPlacesThePivotWhateverTheAnchors) {
    UiWorld ui;
    Canvas* canvas = ui.AddCanvas("HUD");
    GameObject* go = ui.w.Create("Label", canvas->transform());
    auto* label = go->AddComponent<RectTransform>();
    label->sizeDelta = {50, 20};
    struct Case {
        Vector2 anchor, pivot;
    };
    for (Case c : {Case{{0.5f, 0.5f}, {0.5f, 0.5f}}, Case{{0, 0}, {0.5f, 0.5f}}, Case{{1, 0.25f}, {0, 1}}}) {
        label->anchorMin = label->anchorMax = c.anchor;
        label->pivot = c.pivot;
        label->set_localPoint({30, -40});
        ExpectVec(label->localPoint(), {30, -40}, "read back");
        // The pivot lands 30 px right of and 40 px below the screen centre.
        const Rect r = ScreenRect(label);
        ExpectVec(Vector2(r.x + r.width * c.pivot.x, r.y + r.height * c.pivot.y), {300, 440}, "on screen");
    }
}

TEST(CanvasSpace, AWorldCanvasIsReachedThroughItsCamera) {
    UiWorld ui;
    GameObject* camGo = ui.w.Create("Main Camera");
    camGo->set_tag("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    camGo->transform()->set_position(Vector3(0, 0, -10));
    Canvas* canvas = ui.AddCanvas("Sign");
    canvas->renderMode = RenderMode::WorldSpace;
    canvas->worldCamera = cam;
    canvas->GetComponent<RectTransform>()->sizeDelta = {400, 300};
    canvas->transform()->set_localScale(Vector3(0.01f, 0.01f, 0.01f));  // 400 units are 4 metres
    canvas->transform()->set_position(Vector3(1, 0, 0));

    // A world point on the canvas, seen on the screen, comes back as its canvas units.
    const Vector3 screen = cam->WorldToScreenPoint(Vector3(2, 0.5f, 0));
    auto* root = canvas->GetComponent<RectTransform>();
    Vector2 local;
    ASSERT_TRUE(root->ScreenPointToLocalPoint({screen.x, screen.y}, cam, &local));
    ExpectVec(local, {100, 50}, "one metre right and half up of the canvas centre", 0.05f);
    EXPECT_FALSE(root->ScreenPointToLocalPoint({screen.x, screen.y}, nullptr, &local)) << "a world canvas needs its camera";
    // Looking away from the canvas: nothing to hit.
    camGo->transform()->set_eulerAngles(Vector3(0, 180, 0));
    EXPECT_FALSE(root->ScreenPointToLocalPoint({270, 480}, cam, &local));
}

}  // namespace
