/*
 * Checks which UI graphic lies under a point, and that drawing order, clicks and pointer-over
 * queries agree with it. Layers builds overlapping canvases and images whose rectangles are chosen
 * so that each rule decides at least one test point. The tests alter that scene through its
 * name-keyed maps and then ask RaycastUi directly, or let the event system answer after a frame.
 * Since the changes are destructive, each case builds its own world.
 */
#include <functional>
#include <map>

#include "tests/engine/ui/UiTestWorld.h"

namespace zorvan::test::ui {
namespace {

using engine::Rect;
using engine::Vector2;

// Root order: High (sorting 5), Low (0), Low2 (0), World (10, world space, never hit).
struct Layers {
    UiWorld ui;
    // Cases look elements up here by name. Indexing with an unknown name inserts a null pointer
    // instead of failing, so the names used in a case must match those added in the constructor.
    std::map<std::string, engine::Image*> images;
    std::map<std::string, engine::Canvas*> canvases;

    Layers() {
        canvases["High"] = ui.AddCanvas("High", 5);
        canvases["Low"] = ui.AddCanvas("Low", 0);
        canvases["Low2"] = ui.AddCanvas("Low2", 0);
        engine::Canvas* world = ui.AddCanvas("World", 10);
        // World has the highest sorting order and covers the whole screen, so if world-space
        // canvases took part in hit tests it would win at every point.
        world->renderMode = engine::RenderMode::WorldSpace;
        auto* worldRect = world->GetComponent<engine::RectTransform>();
        worldRect->pivot = {0, 0};
        worldRect->sizeDelta = {540, 960};  // its plane overlaps every test point
        canvases["World"] = world;

        Add("Top", canvases["High"], {400, 800, 100, 100});
        Add("Back", canvases["Low"], {0, 0, 540, 960});
        Add("A", canvases["Low"], {100, 100, 200, 200});
        Add("B", canvases["Low"], {200, 200, 200, 200});
        Add("Overlap", canvases["Low"], {350, 750, 100, 100});
        // Sibling order matters: Nested is created after Overlap and before Deco, and the draw
        // order test expects its image exactly between them.
        engine::GameObject* nested = ui.w.Create("Nested", canvases["Low"]->transform());
        auto* nestedRect = nested->AddComponent<engine::RectTransform>();
        nestedRect->anchorMin = {0, 0};
        // Anchors at both corners with a zero sizeDelta make the nested canvas fill its parent, so
        // its children can use the same coordinates as those of Low.
        nestedRect->anchorMax = {1, 1};
        nestedRect->sizeDelta = {0, 0};
        canvases["Nested"] = nested->AddComponent<engine::Canvas>();
        Add("NestedImage", canvases["Nested"], {0, 600, 100, 100});
        // Deco is drawn above Back along the bottom edge but lets the pointer through.
        Add("Deco", canvases["Low"], {0, 0, 540, 100})->raycastTarget = false;
        Add("Late", canvases["Low2"], {450, 100, 50, 50});
        Add("WorldImage", world, {0, 0, 540, 960});
    }
    engine::Image* Add(const std::string& name, engine::Canvas* parent, Rect px) { return images[name] = ui.AddImage(name, parent, px); }
};

// An empty string stands for no hit, which is how the cases below express a miss.
std::string HitName(Vector2 p) {
    engine::Graphic* g = engine::RaycastUi(p);
    return g ? g->gameObject()->name : "";
}

// The raycast follows each change directly, with no frame run in between, so RaycastUi has to work
// from the current state of the scene.
TEST(UiHitTest, TopmostRaycastTargetWins) {
    // A null change means the scene is tested as it was built.
    struct Case {
        const char* name;
        Vector2 point;
        std::string expected;
        std::function<void(Layers&)> change;
    };
    const std::vector<Case> cases = {
        {"single element", {150, 150}, "A", nullptr},
        {"later sibling covers earlier", {250, 250}, "B", nullptr},
        {"only the background", {50, 500}, "Back", nullptr},
        {"higher sorting order covers a later canvas", {420, 820}, "Top", nullptr},
        {"later canvas covers an earlier one of equal order", {460, 110}, "Late", nullptr},
        {"a graphic that is no raycast target lets the pointer through", {50, 50}, "Back", nullptr},
        {"nested canvas element", {50, 650}, "NestedImage", nullptr},
        {"raycast target switched off", {250, 250}, "A", [](Layers& l) { l.images["B"]->raycastTarget = false; }},
        {"disabled canvas drops out", {420, 820}, "Overlap", [](Layers& l) { l.canvases["High"]->set_enabled(false); }},
        {"disabled canvas hides its nested canvases", {50, 650}, "", [](Layers& l) { l.canvases["Low"]->set_enabled(false); }},
        {"disabled nested canvas drops out", {50, 650}, "Back", [](Layers& l) { l.canvases["Nested"]->set_enabled(false); }},
        {"inactive element drops out", {150, 150}, "Back", [](Layers& l) { l.images["A"]->gameObject()->SetActive(false); }},
        {"disabled graphic drops out", {150, 150}, "Back", [](Layers& l) { l.images["A"]->set_enabled(false); }},
        {"inactive canvas object drops out", {460, 110}, "Back", [](Layers& l) { l.canvases["Low2"]->gameObject()->SetActive(false); }},
        {"lower sorting order goes under", {460, 110}, "Back", [](Layers& l) { l.canvases["Low2"]->sortingOrder = -1; }},
        {"destroyed element drops out", {250, 250}, "A",
         [](Layers& l) { engine::Object::DestroyImmediate(l.images["B"]->gameObject()); }},
        {"outside the screen", {600, 100}, "", nullptr},
        {"max edges are outside", {300, 150}, "Back", nullptr},
    };
    // Some points sit where two rules meet. At 420,820 both Top (400..500 x 800..900) and Overlap
    // (350..450 x 750..850) match, so disabling High uncovers Overlap and not Back. Disabling Low
    // leaves nothing at 50,650, because Back belongs to Low as well. The point 300,150 lies on the
    // right edge of A, which spans 100..300, and an upper edge does not count as inside.
    for (const Case& c : cases) {
        Layers l;
        if (c.change) c.change(l);
        EXPECT_EQ(HitName(c.point), c.expected) << c.name;
    }
}

TEST(UiHitTest, DrawOrderIsSortingOrderThenHierarchy) {
    Layers l;
    std::vector<std::string> names;
    for (const engine::UiDrawItem& item : engine::CollectUiGraphics()) names.push_back(item.graphic->gameObject()->name);
    // Low comes before Low2 because equal sorting orders fall back to the hierarchy; High follows
    // with 5 and World with 10. Deco and WorldImage are listed although the pointer never hits
    // them, so this list is for drawing and the hit test has to filter it further.
    const std::vector<std::string> expected = {"Back", "A", "B", "Overlap", "NestedImage", "Deco", "Late", "Top", "WorldImage"};
    EXPECT_EQ(names, expected);
}

// A canvas that pops in from scale 0 must take taps where it is drawn at every step of the way.
TEST(UiHitTest, ScaledCanvasHitTestsAtItsCurrentSize) {
    struct Case {
        float scale;
        Vector2 point;
        bool clicks;
    };
    // The button spans 170..370 x 380..580 at full size.
    const std::vector<Case> cases = {
        {1.0f, {180, 390}, true},  {0.5f, {180, 390}, false}, {0.5f, {230, 440}, true}, {0.5f, {315, 525}, true},
        {0.5f, {325, 535}, false}, {0.0f, {270, 480}, false}, {2.0f, {100, 300}, true},
    };
    // Scaling happens about the screen centre, 270,480. At 0.5 the button shrinks to 220..320 x
    // 430..530, so 230,440 hits and 180,390 no longer does; at 2 it grows to 70..470 x 280..680
    // and takes 100,300. At 0 it has no area, and even its centre misses.
    for (const Case& c : cases) {
        UiWorld ui;
        engine::Canvas* canvas = ui.AddCanvas("Popup");
        int clicks = 0;
        engine::Button* button = ui.AddButton("Play", canvas, {0, 0, 200, 200}, &clicks);
        auto* rt = button->GetComponent<engine::RectTransform>();
        // Centring the anchors and the pivot puts the button on the point the canvas scales about,
        // so it grows and shrinks in place.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
        rt->anchoredPosition = {0, 0};
        canvas->transform()->set_localScale({c.scale, c.scale, 1});
        ui.Down(c.point);
        ui.Up(c.point);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0) << "scale " << c.scale << " at " << c.point.x << "," << c.point.y;
        // The direct query must agree with the click, so that the two ways of asking cannot drift
        // apart.
        EXPECT_EQ(engine::RaycastUi(c.point) != nullptr, c.clicks) << "scale " << c.scale;
    }
}

// The hit test of a running game answers for the UI as it stands at each frame, not as it stood
// when an earlier frame looked.
TEST(UiHitTest, ChangesMadeWhileRunningCountFromTheNextFrame) {
    struct Case {
        const char* name;
        Vector2 point;
        bool overBefore;
        bool overAfter;
        std::function<void(Layers&)> change;
    };
    // With Back gone, 480,500 is covered by nothing: B ends at 400 on both axes and Top starts at
    // y = 800.
    const Vector2 onA{150, 150}, empty{480, 500};
    const std::vector<Case> cases = {
        {"graphic added", empty, false, true, [](Layers& l) { l.Add("New", l.canvases["Low"], {450, 450, 60, 100}); }},
        {"graphic destroyed", onA, true, false, [](Layers& l) { engine::Object::DestroyImmediate(l.images["A"]->gameObject()); }},
        {"graphic disabled", onA, true, false, [](Layers& l) { l.images["A"]->set_enabled(false); }},
        {"object deactivated", onA, true, false, [](Layers& l) { l.images["A"]->gameObject()->SetActive(false); }},
        {"raycast target switched off", onA, true, false, [](Layers& l) { l.images["A"]->raycastTarget = false; }},
        {"graphic moved away", onA, true, false,
         [](Layers& l) { l.images["A"]->GetComponent<engine::RectTransform>()->anchoredPosition = {300, 600}; }},
        {"graphic moved under the pointer", empty, false, true,
         [](Layers& l) { l.images["A"]->GetComponent<engine::RectTransform>()->anchoredPosition = {400, 400}; }},
        {"graphic resized over the pointer", empty, false, true,
         [](Layers& l) { l.images["A"]->GetComponent<engine::RectTransform>()->sizeDelta = {450, 450}; }},
        {"moved to another canvas", onA, true, false,
         [](Layers& l) { l.images["A"]->transform()->SetParent(l.canvases["World"]->transform(), false); }},
        {"canvas disabled", {470, 870}, true, false, [](Layers& l) { l.canvases["High"]->set_enabled(false); }},
        {"nested canvas disabled", {50, 650}, true, false, [](Layers& l) { l.canvases["Nested"]->set_enabled(false); }},
    };
    // The pointer moves once, before the change, and then rests. The first query makes the event
    // system look at the old scene, and after the change only a frame passes, so a different
    // answer has to come from looking again and not from new input. Moving A to 400,400, for
    // example, makes it span 400..600 and slides it under the resting pointer at 480,500.
    for (const Case& c : cases) {
        Layers l;
        engine::Object::DestroyImmediate(l.images["Back"]->gameObject());  // so that "over" names one element
        l.ui.Move(c.point);
        EXPECT_EQ(l.ui.events->IsPointerOverGameObject(engine::kMousePointerId), c.overBefore) << c.name << ", before";
        c.change(l);
        l.ui.w.Frames(1);
        EXPECT_EQ(l.ui.events->IsPointerOverGameObject(engine::kMousePointerId), c.overAfter) << c.name << ", after";
    }
}

}  // namespace
}  // namespace zorvan::test::ui
