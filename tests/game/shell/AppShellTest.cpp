// The app shell's small components: the debug panel's toggles and reload, the ads switch, the
// loader singleton, the screen marker and the placeholders scenes bind to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/DebugMenu.h"
#include "Scripts/LevelLoader.h"
#include "Scripts/PrivacySettings.h"
#include "Scripts/UASetAds.h"
#include "Scripts/UIFollowObject.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Transform.h"
#include "engine/input/InputState.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Camera.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TempDir;
using zorvan::test::TestWorld;

namespace {

// A debug panel whose one button, "Sound" (centred at 270, 480 on a 540x960 screen), calls
// ButtonToggle when clicked.
const char* kPanel = R"({"objects": [
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas", "referenceResolution": [540, 960]}],
   "children": [
     {"id": "menu", "name": "Debug", "components": [{"type": "RectTransform", "sizeDelta": [540, 960]}, {"type": "DebugMenu", "id": "dm"}],
      "children": [
        {"name": "Sound", "components": [{"type": "RectTransform", "sizeDelta": [200, 80]}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": {"ref": "dm"}, "op": "ButtonToggle", "arg": "audio"}]}]},
        {"name": "Label", "components": [{"type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [200, 80]}, {"type": "Image"}]},
        {"name": "Apply", "components": [{"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [200, 80]}]}
      ]}
   ]}
]})";

// Presses and releases at one screen point, running a frame after each event so that the press and
// the release are handled in different frames. Points are in pixels with y growing upward, so a
// larger y is higher on the screen.
void Tap(TestWorld& w, Vector2 at) {
    InputState& in = *w.rt().module<InputState>();
    in.QueuePointerDown(at);
    w.Frames(1);
    in.QueuePointerUp(at);
    w.Frames(1);
}

// Goes through the whole path: the tap selects "Sound", its onClick calls ButtonToggle on the
// panel's DebugMenu, and that recolours the selected button's image. Green turns red; each other
// colour tried here turns green.
TEST(DebugMenu, ButtonToggleFlipsTheSelectedButtonBetweenGreenAndRed) {
    struct Case {
        const char* what;
        Color before, after;
    };
    // The last two rows fence the tolerance of the colour comparison: a blue of 0.000001 still
    // counts as green and turns red, while 0.0001 doesn't and is set to pure green. The faded row
    // shows that alpha is compared too, and the white row that a button needn't be red to become
    // green.
    const std::vector<Case> cases = {
        {"green becomes red", Color(0, 1, 0, 1), Color(1, 0, 0, 1)},
        {"red becomes green", Color(1, 0, 0, 1), Color(0, 1, 0, 1)},
        {"white becomes green", Color(1, 1, 1, 1), Color(0, 1, 0, 1)},
        {"a faded green is not green", Color(0, 1, 0, 0.5f), Color(0, 1, 0, 1)},
        {"a hair from green counts as green", Color(0, 1, 0.000001f, 1), Color(1, 0, 0, 1)},
        {"a little further is not green", Color(0, 1, 0.0001f, 1), Color(0, 1, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each row keeps the selection and colour left by one tap out of the next.
        TempDir assets;
        assets.Write("Scenes/Panel.json", kPanel);
        TestWorld w(assets.path());
        ASSERT_TRUE(w.Load("Scenes/Panel.json"));
        auto* image = GameObject::Find("Sound")->GetComponent<Image>();
        image->color = c.before;
        w.Frames(1);
        Tap(w, {270, 480});  // the press selects it, the click toggles it
        EXPECT_EQ(image->color, c.after);
    }
}

// Calls ButtonToggle directly, because a click on "Sound" would select it first. Two states must
// leave the colours alone and log no error: no selection at all, and a tap on an element that has
// an Image but no Button.
TEST(DebugMenu, ButtonToggleWithoutASelectedButtonDoesNothing) {
    TempDir assets;
    assets.Write("Scenes/Panel.json", kPanel);
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/Panel.json"));
    auto* menu = GameObject::Find("Debug")->GetComponent<DebugMenu>();
    auto* sound = GameObject::Find("Sound")->GetComponent<Image>();
    auto* label = GameObject::Find("Label")->GetComponent<Image>();
    w.Frames(1);
    menu->ButtonToggle("audio");
    EXPECT_EQ(sound->color, Color::white) << "nothing selected";
    // The label is anchored 300 above the canvas centre, so its middle is at y 480 + 300 = 780.
    Tap(w, {270, 780});  // the label: selects nothing
    menu->ButtonToggle("audio");
    EXPECT_EQ(label->color, Color::white) << "a selected element without a button";
    EXPECT_EQ(sound->color, Color::white);
    EXPECT_EQ(w.rt().log().errorCount(), 0u);
}

// The panel is scene 1 in the build list, not 0, so a reload that went back to the first scene
// would fail the index check.
TEST(DebugMenu, ApplyChangesReloadsTheActiveScene) {
    TempDir assets;
    assets.Write("build.json", R"({"scenes": ["Scenes/Loading.json", "Scenes/Panel.json"]})");
    assets.Write("Scenes/Loading.json", R"({"objects": []})");
    assets.Write("Scenes/Panel.json", kPanel);
    TestWorld w(assets.path());
    SceneManager::LoadScene(1);
    w.Frames(2);
    ASSERT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    // Two marks a reload must wipe out: a changed colour on an object from the scene file, and an
    // object the file doesn't contain.
    GameObject::Find("Sound")->GetComponent<Image>()->color = Color::red;
    w.Create("Stray");
    GameObject::Find("Debug")->GetComponent<DebugMenu>()->ApplyChanges();
    // The image is looked up again after these frames, since a pointer taken earlier would belong
    // to the replaced scene.
    w.Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_EQ(GameObject::Find("Stray"), nullptr) << "the loaded scenes are replaced";
    EXPECT_EQ(GameObject::Find("Sound")->GetComponent<Image>()->color, Color::white) << "a fresh copy of the level";
}

// Runs with ads off first, then on, so the second pass also shows that the static flag is written
// again and doesn't keep the false of the first.
TEST(UASetAds, WithAdsOffBothAdvertisingObjectsAreHiddenBeforeAnyStart) {
    for (bool ads : {false, true}) {
        SCOPED_TRACE(ads ? "ads on" : "ads off");
        TempDir assets;
        assets.Write("Scenes/Ads.json", std::string(R"({"objects": [
          {"id": "bg", "name": "BannerBG"}, {"id": "ttp", "name": "Ttp"},
          {"name": "Ads", "components": [{"type": "UASetAds", "adsEnabled": )") +
                                           (ads ? "true" : "false") + R"(, "bannerBG": {"ref": "bg"}, "ttpManager": {"ref": "ttp"}}]}]})");
        TestWorld w(assets.path());
        ASSERT_TRUE(w.Load("Scenes/Ads.json"));  // created, not yet started
        // No frame has run yet, so whatever hid the objects did so during the load itself.
        EXPECT_EQ(Time::frameCount(), 0);
        EXPECT_EQ(GameObject::Find("BannerBG") != nullptr, ads);
        EXPECT_EQ(GameObject::Find("Ttp") != nullptr, ads);
        EXPECT_EQ(UASetAds::_adsEnabled, ads);
    }
}

// The first loader claims the instance and sets the frame rate as soon as it is added, before a
// frame runs.
TEST(LevelLoader, TheFirstSetsSixtyFramesASecondALaterCopyRemovesItself) {
    TestWorld w;
    GameObject* first = w.Create("Loader");
    auto* loader = first->AddComponent<LevelLoader>();
    EXPECT_EQ(LevelLoader::inst.get(), loader);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    // A rate the loader doesn't choose itself: had the copy set 60 again, the check for 30 would
    // show it.
    Application::set_targetFrameRate(30);
    GameObject* second = w.Create("Loader copy");
    second->AddComponent<LevelLoader>();
    w.Frames(1);
    EXPECT_EQ(GameObject::Find("Loader copy"), nullptr) << "its own object is gone";
    EXPECT_EQ(LevelLoader::inst.get(), loader);
    EXPECT_EQ(Application::targetFrameRate(), 30) << "the copy leaves the frame rate alone";
    Object::Destroy(first);
    // The destroyed loader needs this frame to go away; only then is the next one the first again
    // and raises the rate from 30 to 60.
    w.Frames(1);
    w.Create("Next")->AddComponent<LevelLoader>();
    EXPECT_EQ(Application::targetFrameRate(), 60) << "once the first is gone, a new one takes over";
}

// The expected point comes from the same camera the scene uses, so this checks that the marker
// follows, to a hundredth of a pixel, and not that the projection is right.
TEST(UIFollowObject, TheMarkerStaysOverItsObjectOnTheScreen) {
    TestWorld w;
    GameObject* camGo = w.Create("Main Camera");
    camGo->set_tag("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    camGo->transform()->set_position(Vector3(0, 1, -10));
    GameObject* canvasGo = w.Create("HUD");
    canvasGo->AddComponent<RectTransform>();
    canvasGo->AddComponent<Canvas>()->referenceResolution = {540, 960};
    GameObject* marker = w.Create("Marker", canvasGo->transform());
    auto* rect = marker->AddComponent<RectTransform>();
    rect->sizeDelta = {40, 40};
    marker->AddComponent<Image>();
    GameObject* target = w.Create("Target");
    auto* follow = w.Create("Follow")->AddComponent<UIFollowObject>();
    follow->objective = target;
    follow->objectiveImage = marker;
    // The first point is level with the camera and straight ahead; the others move the target
    // sideways, up or down, and in depth.
    for (Vector3 at : {Vector3(0, 1, 0), Vector3(2, 3, 5), Vector3(-3, 0, 0)}) {
        target->transform()->set_position(at);
        w.Frames(2);
        const Vector3 want = cam->WorldToScreenPoint(at);
        const Vector3 got = rect->position();
        EXPECT_NEAR(got.x, want.x, 1e-2f);
        EXPECT_NEAR(got.y, want.y, 1e-2f);
    }
}

// Calls each operation by name, as a scene's event binding does; a true result means the name and
// argument were accepted.
TEST(AppShell, ThePlaceholdersResolveForSceneBindingsAndChangeNothing) {
    TestWorld w;
    GameObject* go = w.Create("Shell");
    auto* privacy = go->AddComponent<PrivacySettings>();
    auto* settings = go->AddComponent<SettingsPopup>();
    auto* loader = go->AddComponent<LevelLoader>();
    auto* menu = go->AddComponent<DebugMenu>();
    // Counted after the components are added, so only what the operations create or remove can
    // change it.
    const size_t objectsBefore = w.rt().world().objectCount();
    struct Case {
        Component* target;
        const char* op;
        OpArg arg;
    };
    // Empty braces pass no argument. The cast gives the null a type, so ButtonSetup receives an
    // object reference that is null.
    const std::vector<Case> cases = {
        {privacy, "ShowPrivacySettingsPopup", {}}, {privacy, "ShowPrivacySettings", {}}, {privacy, "ShowPrivacyPolicy", {}},
        {privacy, "ShowTermsOfUse", {}},           {settings, "ShowPrivacy", {}},         {loader, "SetupGroups", true},
        {loader, "SetupSocialNetwork", {}},        {loader, "DelayedStart", {}},          {menu, "ButtonSetup", static_cast<Object*>(nullptr)},
    };
    for (const Case& c : cases) EXPECT_TRUE(SceneEvent::CallOperation(c.target, c.op, c.arg)) << c.op;
    // Gives anything the operations put off until the next frame a chance to show in the object
    // count or the log.
    w.Frames(1);
    EXPECT_EQ(w.rt().world().objectCount(), objectsBefore);
    EXPECT_TRUE(w.log.entries.empty());
}

}  // namespace
