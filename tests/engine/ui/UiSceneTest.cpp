/*
 * Loads UI from scene and template files and checks what comes out: working buttons, or content
 * errors that name the file and the object at fault. One test plays the menu scene with raw
 * pointer events, two run tables of faulty and well-formed scenes written to a temporary
 * directory, and the last two load templates on their own and instantiate one under a canvas. The
 * faulty and well-formed tables belong together: between them they mark where the layout and
 * button checks draw the line.
 */
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace zorvan::test::ui {
namespace {

using engine::GameObject;

TEST(UiScene, ButtonBoundInTheSceneFileRunsItsOperationsByName) {
    TestWorld w(Fixture("ui"));
    ASSERT_TRUE(w.Load("Scenes/Menu.json"));
    w.Frames(1);
    auto& input = *w.rt().module<engine::InputState>();
    GameObject* play = GameObject::Find("PlayButton");
    ASSERT_NE(play, nullptr);
    auto* status = GameObject::Find("Status")->GetComponent<engine::Text>();
    auto* progress = GameObject::Find("Progress")->GetComponent<engine::Image>();
    EXPECT_EQ(play->GetComponent<engine::Button>()->targetGraphic.get(), play->GetComponent<engine::Image>());
    // The centre of this rect is (170 + 200 / 2, 430 + 100 / 2) = (270, 480), the point tapped
    // further down.
    ExpectRect(engine::ScreenRect(play->GetComponent<engine::RectTransform>()), {170, 430, 200, 100}, "PlayButton");

    // A tap beside the button changes nothing.
    input.QueuePointerDown({100, 700});
    // Press and release are given a frame each, so the release is handled after a frame that has
    // already seen the press.
    w.Frames(1);
    input.QueuePointerUp({100, 700});
    w.Frames(1);
    EXPECT_EQ(status->text, "Menu");
    EXPECT_TRUE(GameObject::Find("Panel") != nullptr);

    input.QueuePointerDown({270, 480});
    w.Frames(1);
    input.QueuePointerUp({270, 480});
    w.Frames(1);
    EXPECT_EQ(status->text, "Playing");
    EXPECT_FLOAT_EQ(progress->fillAmount(), 0.25f);
    // Find serves as the visibility check: it returns the panel before the tap and null after it.
    EXPECT_EQ(GameObject::Find("Panel"), nullptr) << "the panel is hidden";
    EXPECT_EQ(w.rt().log().errorCount(), 0u);
}

// One faulty scene and the single error that loading it must give. The prefab text is written to
// Prefabs/Badge.json only when it is not empty.
struct BadScene {
    const char* name;
    std::string scene;
    std::string path;     // of the faulty object
    std::string message;  // part of the message
    std::string prefab = "";
};

// A bare list of two components without brackets, so that it can be pasted into a components
// array.
const char* kCanvas = R"({"type": "RectTransform"}, {"type": "Canvas"})";

// Wraps children in a scene with one canvas object. The text is pasted in as it is, so it must be
// valid JSON objects separated by commas, without the surrounding brackets. The canvas is
// /objects/0, which makes the first child /objects/0/children/0 in error paths.
std::string UnderCanvas(const std::string& children) {
    return R"({"objects": [{"name": "Canvas", "components": [)" + std::string(kCanvas) + R"(], "children": [)" + children + "]}]}";
}

TEST(UiScene, LayoutAndButtonFaultsAreContentErrorsWithTheObjectPath) {
    // This button names no targetGraphic, so whether it can be hit depends on the graphics on its
    // object and below it.
    const std::string button = R"({"type": "Button"})";
    // The button cases differ in why no graphic counts: there is none, the Image has raycastTarget
    // off, or the child Image has no RectTransform. The inactive case shows that content is
    // checked even when it would not show at first. The slider case compares only the start of its
    // message, up to the minValue of 5 that lies above the maxValue of 1.
    const std::vector<BadScene> cases = {
        {"rect at the root without a canvas", R"({"objects": [{"name": "Stray", "components": [{"type": "RectTransform"}]}]})",
         "/objects/0", "RectTransform on \"Stray\" is not under a Canvas"},
        {"rect under a plain object",
         R"({"objects": [{"name": "Holder", "children": [{"name": "Stray", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]})",
         "/objects/0/children/0", "RectTransform on \"Stray\" is not under a Canvas"},
        {"button without any graphic", UnderCanvas(R"({"name": "Play", "components": [{"type": "RectTransform"}, )" + button + "]}"),
         "/objects/0/children/0", "Button on \"Play\" has no graphic to hit"},
        {"button whose graphic takes no pointer",
         UnderCanvas(R"({"name": "Play", "components": [{"type": "RectTransform"}, {"type": "Image", "raycastTarget": false}, )" + button + "]}"),
         "/objects/0/children/0", "Button on \"Play\" has no graphic to hit"},
        {"button whose child graphic has no rect",
         UnderCanvas(R"({"name": "Play", "components": [{"type": "RectTransform"}, )" + button +
                     R"(], "children": [{"name": "Icon", "components": [{"type": "Image"}]}]})"),
         "/objects/0/children/0", "Button on \"Play\" has no graphic to hit"},
        {"inactive button is still content", UnderCanvas(R"({"name": "Later", "active": false, "components": [{"type": "RectTransform"}, )" + button + "]}"),
         "/objects/0/children/0", "Button on \"Later\" has no graphic to hit"},
        {"ui template placed outside a canvas", R"({"objects": [{"name": "Title"}, {"template": "Prefabs/Badge.json"}]})", "/objects/1",
         "RectTransform on \"Badge\" is not under a Canvas",
         R"({"root": {"name": "Badge", "components": [{"type": "RectTransform"}, {"type": "Image"}]}})"},
        {"slider range upside down",
         UnderCanvas(R"({"name": "Health", "components": [{"type": "RectTransform"}, {"type": "Slider", "minValue": 5, "maxValue": 1}]})"),
         "/objects/0/children/0", "Slider on \"Health\" has minValue 5"},
    };
    for (const BadScene& c : cases) {
        // A new directory for each case keeps an earlier Badge.json out of later ones. It is
        // declared before the world, so it is destroyed after it.
        TempDir assets;
        assets.Write("Scenes/Bad.json", c.scene);
        if (!c.prefab.empty()) assets.Write("Prefabs/Badge.json", c.prefab);
        TestWorld w(assets.path());
        engine::ContentErrors errors;
        // Goes to the loader directly instead of through w.Load, because the test needs the list
        // of errors and not just the failure.
        EXPECT_FALSE(w.rt().module<engine::SceneLoader>()->LoadNowByPath("Scenes/Bad.json", &errors)) << c.name;
        // Exactly one error is wanted, so a fault reported twice fails as well. As a fatal
        // assertion it also guards the errors[0] reads below, and it ends the whole test and not
        // just this case.
        ASSERT_EQ(errors.size(), 1u) << c.name << "\n" << engine::FormatErrors(errors);
        // The error is filed under the scene even when the faulty element comes from a template:
        // the Badge case is reported at /objects/1, where the template is placed, and not inside
        // Prefabs/Badge.json.
        EXPECT_EQ(errors[0].file, "Scenes/Bad.json") << c.name;
        EXPECT_EQ(errors[0].path, c.path) << c.name;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << c.name << ": " << errors[0].message;
        // Nothing of the faulty scene is kept and the runtime carries on.
        EXPECT_EQ(GameObject::Find("Canvas"), nullptr) << c.name;
        w.Frames(2);
    }
}

TEST(UiScene, WellFormedUiLoads) {
    struct Good {
        const char* name;
        std::string scene;
        std::string prefab = "";
    };
    // Near twins of faulty scenes. The child Icon now has a RectTransform, so the button can be
    // hit through it, and a Text does as well as an Image. Group has no RectTransform of its own,
    // yet Dot below it is accepted, so the search for a canvas goes past the direct parent.
    const std::vector<Good> cases = {
        {"button hit through a child image",
         UnderCanvas(R"({"name": "Play", "components": [{"type": "RectTransform"}, {"type": "Button"}],
                         "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})")},
        {"button hit through its label", UnderCanvas(R"({"name": "Play", "components": [{"type": "RectTransform"}, {"type": "Text"}, {"type": "Button"}]})")},
        {"rect between a canvas and its element",
         UnderCanvas(R"({"name": "Group", "children": [{"name": "Dot", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})")},
        {"ui template placed under a canvas", UnderCanvas(R"({"template": "Prefabs/Badge.json"})"),
         R"({"root": {"name": "Badge", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}})"},
    };
    for (const Good& c : cases) {
        TempDir assets;
        assets.Write("Scenes/Good.json", c.scene);
        if (!c.prefab.empty()) assets.Write("Prefabs/Badge.json", c.prefab);
        TestWorld w(assets.path());
        EXPECT_TRUE(w.Load("Scenes/Good.json")) << c.name;
    }
}

// A template is laid out wherever it is placed, so a UI template alone is not faulty.
TEST(UiScene, UiTemplateLoadsOnItsOwn) {
    TempDir assets;
    assets.Write("Prefabs/Badge.json", R"({"root": {"name": "Badge", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}})");
    // Being outside a canvas is excused for a template, but a button with nothing to hit is not,
    // so this one must still fail.
    assets.Write("Prefabs/Broken.json", R"({"root": {"name": "Broken", "components": [{"type": "RectTransform"}, {"type": "Button"}]}})");
    TestWorld w(assets.path());
    engine::ContentErrors errors;
    EXPECT_NE(w.rt().module<engine::AssetDatabase>()->LoadTemplate("Prefabs/Badge.json", errors), nullptr) << engine::FormatErrors(errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(w.rt().module<engine::AssetDatabase>()->LoadTemplate("Prefabs/Broken.json", errors), nullptr);
    // The list was empty after Badge loaded, so the one entry belongs to Broken.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "Prefabs/Broken.json");
    // A template file holds a single root instead of an objects array, so its paths start at
    // /root.
    EXPECT_EQ(errors[0].path, "/root");
}

// Everything a UI element needs must survive Instantiate: layout, graphics and bindings that
// point inside the copy.
TEST(UiScene, InstantiatedUiTemplateLaysOutAndClicksOnItsOwnCopy) {
    TempDir assets;
    // Anchors and pivot at (0, 0) make anchoredPosition and sizeDelta read directly as the rect
    // {100, 200, 80, 40}. The two refs are what the copy has to get right: the button points at
    // the Image next to it and onClick at the child label. The label takes no pointer, so a tap
    // lands on the face even where the two overlap.
    assets.Write("Prefabs/Badge.json", R"({"root": {"name": "Badge",
      "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                      "anchoredPosition": [100, 200], "sizeDelta": [80, 40]},
                     {"type": "Image", "id": "face", "color": [1, 0, 0]},
                     {"type": "Button", "targetGraphic": {"ref": "face"},
                      "onClick": [{"target": {"ref": "label"}, "component": "Text", "op": "SetText", "arg": "Tapped"}]}],
      "children": [{"id": "label", "name": "Label",
                    "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Badge", "raycastTarget": false}]}]}})");
    UiWorld ui(assets.path());
    engine::Canvas* canvas = ui.AddCanvas("Hud");
    engine::ContentErrors errors;
    GameObject* original = ui.w.rt().module<engine::AssetDatabase>()->LoadTemplate("Prefabs/Badge.json", errors);
    ASSERT_NE(original, nullptr) << engine::FormatErrors(errors);
    // Only the copy is placed under the canvas. The template itself stays outside, which lets it
    // serve as the untouched reference at the end.
    GameObject* copy = engine::Object::Instantiate(original, canvas->transform());
    ui.w.Frames(1);
    ExpectRect(engine::ScreenRect(copy->GetComponent<engine::RectTransform>()), {100, 200, 80, 40}, "copy");
    // Compared by address, so a button that still pointed at the template's Image would fail
    // although both images look the same.
    EXPECT_EQ(copy->GetComponent<engine::Button>()->targetGraphic.get(), copy->GetComponent<engine::Image>());

    // (120, 220) lies 20 pixels in from the copy's lower left corner on both axes, well inside its
    // 80 by 40 rect.
    ui.Down({120, 220});
    ui.Up({120, 220});
    // The label is looked up through the copy's own transform, because the template holds an
    // object of the same name.
    EXPECT_EQ(copy->transform()->Find("Label")->gameObject()->GetComponent<engine::Text>()->text, "Tapped");
    // If onClick had kept its link to the template, the tap would have changed this text instead
    // of the copy's.
    EXPECT_EQ(original->transform()->Find("Label")->gameObject()->GetComponent<engine::Text>()->text, "Badge");
}

}  // namespace
}  // namespace zorvan::test::ui
