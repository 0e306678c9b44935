/*
 * Checks how UI elements are found by name and tapped at their centre. The first test plays small
 * input scripts against the menu scene and judges them by the Status text and by the errors the
 * player reports. The second asks UiElementCenter directly, with elements that share a name or
 * cannot be seen, to pin down which one is picked and when there is none.
 */
#include <optional>

#include "engine/input/InputScript.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace zorvan::test::ui {
namespace {

using engine::GameObject;
using engine::Vector2;

TEST(UiScriptedTap, TapsTheNamedElementWhereAPlayerWould) {
    struct Case {
        const char* name;
        const char* script;
        const char* status;
        std::string error;  // part of the player's error, or empty
    };
    const std::vector<Case> cases = {
        {"the button", "0.1 tap ui PlayButton\n", "Playing", ""},
        {"the label on the button", "0.1 tap ui Label\n", "Playing", ""},
        {"a label that is not a button", "0.1 tap ui Status\n", "Menu", ""},
        {"no such element", "0.1 tap ui Credits\n", "Menu", "menu.input:1: no visible UI element named 'Credits'"},
        {"the button after it hid itself", "0.1 tap ui PlayButton\n0.5 tap ui PlayButton\n", "Playing",
         "menu.input:2: no visible UI element named 'PlayButton'"},
    };
    for (const Case& c : cases) {
        // A successful tap changes the Status text and hides the button, so each case starts from
        // a freshly loaded scene.
        TestWorld w(Fixture("ui"));
        ASSERT_TRUE(w.Load("Scenes/Menu.json"));
        w.Frames(1);
        engine::InputScript script;
        std::string parseError;
        ASSERT_TRUE(engine::ParseInputScript(c.script, "menu.input", script, parseError)) << parseError;
        auto* player = w.rt().module<engine::InputScriptPlayer>();
        std::vector<std::string> errors;
        // The listener holds a reference to the local vector, and it is set before Play so that an
        // error from the first command is caught too.
        player->onError = [&errors](const std::string& e) { errors.push_back(e); };
        player->Play(std::move(script));
        // The latest command is stamped 0.5, so one second is enough for each script to run to its
        // end.
        w.Seconds(1.0);
        EXPECT_EQ(GameObject::Find("Status")->GetComponent<engine::Text>()->text, c.status) << c.name;
        if (c.error.empty()) {
            EXPECT_TRUE(errors.empty()) << c.name << ": " << (errors.empty() ? "" : errors[0]);
        } else {
            // An assertion, because the next line reads errors[0].
            ASSERT_EQ(errors.size(), 1u) << c.name;
            EXPECT_EQ(errors[0], c.error) << c.name;
        }
    }
}

TEST(UiScriptedTap, ElementCentreIsTheFirstVisibleActiveOneByName) {
    UiWorld ui;
    engine::Canvas* canvas = ui.AddCanvas("Hud");
    // The first Dup is inactive and must be passed over, so the answer is the second one's centre:
    // 200 + 100 / 2 = 250 on both axes.
    ui.AddImage("Dup", canvas, {0, 0, 100, 100})->gameObject()->SetActive(false);
    ui.AddImage("Dup", canvas, {200, 200, 100, 100});
    // Both Twins are visible, so the one created first wins, with its centre at (50, 50).
    ui.AddImage("Twin", canvas, {0, 0, 100, 100});
    ui.AddImage("Twin", canvas, {300, 300, 100, 100});
    // A scale of zero on x and y leaves no area on the screen, which counts as not visible
    // although the object is active.
    ui.AddImage("Collapsed", canvas, {0, 0, 100, 100})->transform()->set_localScale({0, 0, 1});
    // An active object without a RectTransform has no place on the screen to tap.
    ui.w.Create("Plain");
    engine::Canvas* off = ui.AddCanvas("Off");
    ui.AddImage("Hidden", off, {0, 0, 100, 100});
    // Only the canvas component is switched off. Hidden and its parent object stay active, so this
    // case covers the canvas check apart from the active check.
    off->set_enabled(false);
    engine::Canvas* world = ui.AddCanvas("World");
    world->renderMode = engine::RenderMode::WorldSpace;
    ui.AddImage("Sign", world, {0, 0, 100, 100});

    // Hud is the canvas itself, which can be named as well: it covers the 540x960 screen, so its
    // centre is (270, 480).
    const std::vector<std::pair<const char*, std::optional<Vector2>>> cases = {
        {"Dup", Vector2(250, 250)}, {"Twin", Vector2(50, 50)}, {"Hud", Vector2(270, 480)}, {"Collapsed", std::nullopt},
        {"Plain", std::nullopt},    {"Hidden", std::nullopt},  {"Sign", std::nullopt},     {"Nobody", std::nullopt},
    };
    for (auto& [name, expected] : cases) {
        const std::optional<Vector2> centre = engine::UiElementCenter(name);
        // Stopping on a mismatch here also makes it valid to dereference expected whenever centre
        // holds a value.
        ASSERT_EQ(centre.has_value(), expected.has_value()) << name;
        if (centre) {
            EXPECT_EQ(*centre, *expected) << name;
        }
    }
}

}  // namespace
}  // namespace zorvan::test::ui
