// World-space canvases: elements take the pointer through the camera, their Transforms stay
// where they are drawn, and RectTransform world positions go both ways.
#include <gtest/gtest.h>

#include <vector>

#include "engine/constraints/PositionConstraint.h"
#include "engine/ui/PointerEvents.h"
#include "engine/view/Camera.h"
#include "tests/engine/ui/UiTestWorld.h"

using namespace engine;
using zorvan::test::ui::UiWorld;

namespace {

// Each axis prints the whole vector when it fails, so a single failing line is enough to see where
// the point went.
void ExpectNear(Vector3 got, Vector3 want, const std::string& what, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps) << what << ": got " << got.x << ", " << got.y << ", " << got.z;
    EXPECT_NEAR(got.y, want.y, eps) << what << ": got " << got.x << ", " << got.y << ", " << got.z;
    EXPECT_NEAR(got.z, want.z, eps) << what << ": got " << got.x << ", " << got.y << ", " << got.z;
}

// A camera at z -10 looking along +Z at a 4 x 3 m canvas whose centre is at (1, 0, 0): 100 canvas
// units a metre. A 50 x 50 unit handle sits with its centre at canvas (100, 50), world (2, 0.5, 0).
struct Board {
    UiWorld ui;
    Camera* cam = nullptr;
    Canvas* canvas = nullptr;
    RectTransform* handle = nullptr;
    EventTrigger* trigger = nullptr;
    // What the trigger reported, in order. The tests compare the whole list, so missing, extra or
    // swapped events all show.
    std::vector<std::string> events;

    Board() {
        GameObject* camGo = ui.w.Create("Main Camera");
        // The canvas is not handed a camera here; the tag is what marks this one as the main
        // camera.
        camGo->set_tag("MainCamera");
        cam = camGo->AddComponent<Camera>();
        camGo->transform()->set_position(Vector3(0, 0, -10));
        canvas = ui.AddCanvas("Board");
        canvas->renderMode = RenderMode::WorldSpace;
        canvas->GetComponent<RectTransform>()->sizeDelta = {400, 300};
        canvas->transform()->set_localScale(Vector3(0.01f, 0.01f, 0.01f));
        canvas->transform()->set_position(Vector3(1, 0, 0));
        GameObject* go = ui.w.Create("Handle", canvas->transform());
        handle = go->AddComponent<RectTransform>();
        // Unlike UiWorld::Place this leaves anchors and pivot at their defaults, which count the
        // offset from the canvas centre: x = 1 + 100 * 0.01 = 2 and y = 50 * 0.01 = 0.5 in the
        // world.
        handle->sizeDelta = {50, 50};
        handle->anchoredPosition = {100, 50};
        go->AddComponent<Image>();
        trigger = go->AddComponent<EventTrigger>();
        // The listeners capture this, so a Board must stay where it was built: a copy's trigger
        // would still write to the first one's list.
        trigger->onPointerDown.AddListener([this] { events.push_back("down"); });
        trigger->onDrag.AddListener([this] { events.push_back("drag"); });
        trigger->onPointerUp.AddListener([this] { events.push_back("up"); });
    }
    // Turns a world point into the pixel where the camera sees it, dropping the depth, so tests
    // can state presses in world coordinates.
    Vector2 ScreenOf(Vector3 world) const {
        const Vector3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
};

TEST(WorldCanvas, ItsElementsTakeThePointerWhereTheCameraSeesThem) {
    struct Case {
        const char* what;
        Vector3 press;  // world point pressed
        Vector3 dragTo;
        std::vector<std::string> expected;
        bool overlayOnTop = false;
        bool noCamera = false;
    };
    // The handle is 0.5 m wide around x = 2, so it covers 1.75 to 2.25 and a press at x = 1 misses
    // it. The first drag ends at 2.5, outside the handle, which shows that drag and release go to
    // the element that was pressed and not to what lies under the pointer.
    const std::vector<Case> cases = {
        {"press on the handle and drag", {2, 0.5f, 0}, {2.5f, 0.5f, 0}, {"down", "drag", "up"}},
        {"press beside the handle", {1, 0.5f, 0}, {1.5f, 0.5f, 0}, {}},
        {"an overlay image over it takes the press", {2, 0.5f, 0}, {2.5f, 0.5f, 0}, {}, true},
        {"without a camera nothing sees the canvas", {2, 0.5f, 0}, {2.5f, 0.5f, 0}, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new board for each case starts with an empty event list and without the previous
        // case's overlay or disabled camera.
        Board b;
        if (c.overlayOnTop) {
            Canvas* hud = b.ui.AddCanvas("HUD");
            // Covers the whole 540x960 screen. It has no listeners; being a graphic in front is
            // enough to keep the press from the handle.
            b.ui.AddImage("Cover", hud, {0, 0, 540, 960});
        }
        // Only the object is switched off, so ScreenOf can still project through the camera
        // component below.
        if (c.noCamera) b.cam->gameObject()->SetActive(false);
        const Vector2 from = b.ScreenOf(c.press), to = b.ScreenOf(c.dragTo);
        b.ui.Down(from);
        b.ui.Move(to);
        b.ui.Up(to);
        EXPECT_EQ(b.events, c.expected);
    }
}

TEST(WorldCanvas, ElementTransformsFollowTheLayoutAndAConstraintFollowsThem) {
    Board b;
    GameObject* hand = b.ui.w.Create("Hand");
    auto* follow = hand->AddComponent<PositionConstraint>();
    follow->AddSource(b.handle->transform());
    b.ui.w.Frames(1);
    ExpectNear(b.handle->transform()->position(), {2, 0.5f, 0}, "the handle's Transform is at its pivot");
    ExpectNear(hand->transform()->position(), {2, 0.5f, 0}, "the constrained object stands on the handle");

    // Moved by its layout, the Transform follows by the next frame.
    b.handle->anchoredPosition = {-100, 0};
    // The new offset of -100 units gives x = 1 - 100 * 0.01 = 0. It takes a frame because only the
    // layout field was written.
    b.ui.w.Frames(1);
    ExpectNear(b.handle->transform()->position(), {0, 0, 0}, "after a layout change");
    ExpectNear(hand->transform()->position(), {0, 0, 0}, "the follower after a layout change");

    // Moved by its world position: at once, projected into the canvas plane.
    b.handle->set_position(Vector3(1.5f, -1, 3));
    // No frame runs before these checks, so set_position itself has to update both the layout and
    // the Transform. The canvas plane is z = 0, hence the 3 is lost.
    ExpectNear(b.handle->position(), {1.5f, -1, 0}, "the pivot lands on the plane");
    ExpectNear(b.handle->transform()->position(), {1.5f, -1, 0}, "and the Transform with it");
    // Setting the world position is written back into the layout: (1.5 - 1) / 0.01 = 50 and -1 /
    // 0.01 = -100. Going from metres to canvas units multiplies rounding errors by 100, so the
    // tolerance is wider.
    EXPECT_NEAR(b.handle->anchoredPosition.x, 50, 1e-2f);
    EXPECT_NEAR(b.handle->anchoredPosition.y, -100, 1e-2f);
}

TEST(WorldCanvas, ScreenPointsProjectOntoAnElementsPlane) {
    Board b;
    b.ui.w.Frames(1);
    Vector3 world;
    ASSERT_TRUE(b.handle->ScreenPointToWorldPoint(b.ScreenOf({0.5f, 1, 0}), b.cam, &world));
    // The point went to the screen and back through a ray, and losing float precision both ways
    // calls for a wider tolerance.
    ExpectNear(world, {0.5f, 1, 0}, "on the canvas plane", 2e-3f);
    EXPECT_FALSE(b.handle->ScreenPointToWorldPoint({270, 480}, nullptr, &world)) << "a world canvas needs a camera";
    // Half a turn makes the camera at z = -10 look along -Z, so a ray through the screen centre
    // moves away from the plane and does not meet it.
    b.cam->transform()->set_eulerAngles(Vector3(0, 180, 0));
    EXPECT_FALSE(b.handle->ScreenPointToWorldPoint({270, 480}, b.cam, &world)) << "looking away from the plane";
}

TEST(WorldCanvas, AnOverlayElementsWorldIsTheScreen) {
    UiWorld ui;
    Canvas* hud = ui.AddCanvas("HUD");
    Image* marker = ui.AddImage("Marker", hud, {0, 0, 20, 20});
    RectTransform* rt = marker->GetComponent<RectTransform>();
    // AddImage puts the pivot at the corner. Moving it to the centre means set_position places the
    // centre, which is why the checks below add half the size.
    rt->pivot = {0.5f, 0.5f};
    rt->set_position(Vector3(300, 700, 12));
    ExpectNear(rt->position(), {300, 700, 0}, "pixels, z dropped");
    const Rect r = ScreenRect(rt);
    EXPECT_NEAR(r.x + r.width / 2, 300, 1e-3f);
    EXPECT_NEAR(r.y + r.height / 2, 700, 1e-3f);
    Vector3 world;
    // An overlay element needs no camera for this, in contrast to one on a world canvas, where a
    // null camera makes the call fail.
    ASSERT_TRUE(rt->ScreenPointToWorldPoint({10, 20}, nullptr, &world));
    ExpectNear(world, {10, 20, 0}, "a screen point is its own world point");
}

TEST(UiSelection, APressSelectsTheButtonUnderItAndAnyOtherPressClearsIt) {
    UiWorld ui;
    Canvas* hud = ui.AddCanvas("HUD");
    Button* play = ui.AddButton("Play", hud, {100, 100, 100, 50}, nullptr);
    // Placed relative to the button, so on the screen it covers 110 to 130 on both axes. The press
    // at (120, 120) lands on it and must be credited to the button above it.
    ui.AddImage("Icon", play, {10, 10, 20, 20});
    Button* off = ui.AddButton("Off", hud, {300, 100, 100, 50}, nullptr);
    off->interactable = false;
    ui.AddImage("Panel", hud, {100, 400, 100, 100});
    struct Case {
        const char* what;
        Vector2 press;
        GameObject* expected;
    };
    const std::vector<Case> cases = {
        {"a button", {150, 120}, play->gameObject()},
        {"a graphic inside a button", {120, 120}, play->gameObject()},
        {"a plain image", {150, 450}, nullptr},
        {"a button that is not interactable", {350, 120}, nullptr},
        {"nothing at all", {500, 900}, nullptr},
    };
    for (const Case& c : cases) {
        // Starting from a selected button means the null results can only come from the press
        // clearing the selection.
        ui.events->SetSelectedGameObject(play->gameObject());
        ui.Down(c.press);
        ui.Up(c.press);
        EXPECT_EQ(ui.events->currentSelectedGameObject(), c.expected) << c.what;
    }
    ui.Down({150, 120});
    ui.Up({150, 120});
    // The button was selected by the press just before, and nothing deselects it explicitly;
    // switching its object off is enough for the getter to return null.
    play->gameObject()->SetActive(false);
    EXPECT_EQ(ui.events->currentSelectedGameObject(), nullptr) << "an inactive selection reads as none";
}

}  // namespace
