// The developer's menu: drawn over the game with every level of every build list, pressed with
// the game's own pointer, its jumps carried out with a fresh runtime; and the physics shapes it
// outlines.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputState.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneManager.h"
#include "engine/view/Camera.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::render {
namespace {

using namespace engine;

// Presses and releases at the centre of a menu entry, one drawn frame each, as a finger would.
void Press(gl::OffscreenSession& s, const std::string& entry) {
    // The entries are those the last drawn frame put up, so a caller must capture once after
    // opening the menu before pressing anything in it.
    auto& menu = s.renderer().menu();
    // A missing entry ends this helper only, not the test that called it, which runs on to its own
    // checks.
    ASSERT_TRUE(menu.entries.count(entry)) << "no entry '" << entry << "' drawn";
    // The point is copied before any frame is drawn: pressing can change the entries, as "Debug"
    // vanishes once the menu opens, and the release must land where the press did.
    const Vector2 at = menu.entries.at(entry).center();
    auto& input = *s.runtime().module<InputState>();
    input.QueuePointerDown(at);
    s.Capture();
    input.QueuePointerUp(at);
    s.Capture();
}

// Counts the pixels of one hue in a square of side 2r + 1 round the point, so r = 4 looks at up to
// 81 pixels. The slack lets a thin outline fall a few pixels from its computed place.
int CountHue(const gl::Picture& p, Vector2 at, int r, Hue hue) {
    int n = 0;
    // The centre is cut down to whole pixels, and pixels outside the picture are skipped before
    // they are read, so a point near the border just has fewer to count.
    for (int y = static_cast<int>(at.y) - r; y <= static_cast<int>(at.y) + r; ++y)
        for (int x = static_cast<int>(at.x) - r; x <= static_cast<int>(at.x) + r; ++x)
            if (x >= 0 && y >= 0 && x < p.width && y < p.height && Classify(p.At(x, y)) == hue) ++n;
    return n;
}

TEST(DeveloperMenu, OpenItCoversTheGameAndListsEveryLevelOfEveryBuildList) {
    std::string why;
    auto s = OpenSession(Fixture("render"), 540, 960, why);
    if (!s) GTEST_SKIP() << "no GL: " << why;
    ASSERT_TRUE(s->LoadScene("Shapes", why)) << why;
    auto& menu = s->renderer().menu();
    const gl::Picture closed = s->Capture();
    // Both lists are filled by drawing, so they are looked at only after the capture above.
    EXPECT_TRUE(menu.entries.empty()) << "a closed menu without its corner button draws nothing";
    EXPECT_TRUE(menu.windows.empty());

    menu.open = true;
    const gl::Picture open = s->Capture();
    for (const char* entry : {"puzzle/Shapes", "list:puzzle", "list:extra", "Restart", "Physics shapes", "Navigation mesh",
                              "Overlay", "Slow motion"})
        EXPECT_TRUE(menu.entries.count(entry)) << entry;
    // Asserted rather than expected, because front() below needs a window to be there.
    ASSERT_EQ(menu.windows.size(), 1u);
    // Below its last line the window is bare: the menu's dark backdrop where the scene was.
    const Rect w = menu.windows.front();
    // Screen y grows upwards, so w.y is the window's lower edge and this point lies 20 pixels
    // inside it.
    const Vector2 bare(w.center().x, w.y + 20.0f);
    // The scene must not be black here already, or the next check would pass without any menu
    // drawn.
    EXPECT_NE(Dominant(closed, bare).dominant, Hue::Black);
    EXPECT_EQ(Dominant(open, bare).dominant, Hue::Black);
    // The part of the screen the window leaves is the game's picture, unchanged.
    const Vector2 below(w.center().x, w.y * 0.5f);
    // With the lower edge above 20, the sample at half its height is more than 10 pixels from both
    // the window and the bottom of the screen.
    ASSERT_GT(w.y, 20.0f);
    EXPECT_EQ(Dominant(open, below).dominant, Dominant(closed, below).dominant);
}

TEST(DeveloperMenu, TheCornerButtonAndTheKeyOpenIt) {
    std::string why;
    auto s = OpenSession(Fixture("render"), 540, 960, why);
    if (!s) GTEST_SKIP() << "no GL: " << why;
    ASSERT_TRUE(s->LoadScene("Shapes", why)) << why;
    auto& menu = s->renderer().menu();
    menu.cornerButton = true;
    s->Capture();
    ASSERT_TRUE(menu.entries.count("Debug"));
    // A copy, since the entry is gone once the menu opens and the last check of this test still
    // needs the place.
    const Rect button = menu.entries.at("Debug");
    // On a 540 by 960 screen the centre must be left of x = 135 and above y = 816, with y counted
    // from the bottom.
    EXPECT_LT(button.center().x, 540.0f * 0.25f) << "the button sits in the top-left corner";
    EXPECT_GT(button.center().y, 960.0f * 0.85f);
    ASSERT_EQ(menu.windows.size(), 1u);
    EXPECT_TRUE(menu.Covers(button.center()));
    EXPECT_FALSE(menu.Covers(Vector2(270, 480))) << "the small button must not take the middle of the screen";

    Press(*s, "Debug");
    EXPECT_TRUE(menu.open);
    EXPECT_FALSE(menu.entries.count("Debug")) << "the open menu replaces its button";

    // Its key toggles it too, on a frame that is not drawn as well.
    auto& input = *s->runtime().module<InputState>();
    // The button has left the menu open, so the first key press closes it and the second opens it
    // again. The key is let go on a frame of its own, so the second round is a new press.
    for (bool openAfter : {false, true}) {
        input.QueueKey(gl::DeveloperMenuState::kToggleKey, true);
        s->AdvanceFrames(1);
        input.QueueKey(gl::DeveloperMenuState::kToggleKey, false);
        s->AdvanceFrames(1);
        EXPECT_EQ(menu.open, openAfter);
    }
    // The loop ends with the menu open, so both flags must go off for nothing to be drawn, and a
    // capture must follow for the windows to be emptied.
    menu.cornerButton = false;
    menu.open = false;
    s->Capture();
    EXPECT_TRUE(menu.windows.empty()) << "a menu no longer drawn covers nothing";
    EXPECT_FALSE(menu.Covers(button.center()));
}

TEST(DeveloperMenu, ItsSwitchesToggleWithThePointer) {
    std::string why;
    auto s = OpenSession(Fixture("render"), 540, 960, why);
    if (!s) GTEST_SKIP() << "no GL: " << why;
    ASSERT_TRUE(s->LoadScene("Shapes", why)) << why;
    auto& menu = s->renderer().menu();
    auto& overlay = s->renderer().overlayVisible;
    menu.open = true;
    s->Capture();
    // Each case points at the live flag, so it reads what the press just did; the overlay's flag
    // belongs to the renderer, the others to the menu.
    const struct Case {
        const char* entry;
        bool* value;
    } cases[] = {{"Physics shapes", &menu.showColliders},
                 {"Navigation mesh", &menu.showNavMesh},
                 {"Overlay", &overlay},
                 {"Slow motion", &menu.slowMotion}};
    // Two presses put each switch back to off, so no case starts with an earlier one still on.
    for (const Case& c : cases) {
        ASSERT_FALSE(*c.value) << c.entry;
        Press(*s, c.entry);
        EXPECT_TRUE(*c.value) << c.entry << " after one press";
        Press(*s, c.entry);
        EXPECT_FALSE(*c.value) << c.entry << " after two presses";
    }
    EXPECT_FALSE(menu.request) << "switches ask for no level";
}

TEST(DeveloperMenu, AJumpStartsTheChosenLevelOfItsListAfreshAndRestartReopensIt) {
    std::string why;
    auto s = OpenSession(Fixture("render"), 540, 960, why);
    if (!s) GTEST_SKIP() << "no GL: " << why;
    ASSERT_TRUE(s->LoadScene("Shapes", why)) << why;
    auto& menu = s->renderer().menu();
    EXPECT_EQ(menu.buildList, "build.json");
    menu.open = true;
    menu.showColliders = true;
    s->Capture();
    EXPECT_TRUE(menu.entries.count("puzzle/Shapes")) << "the list being played starts open";
    EXPECT_FALSE(menu.entries.count("extra/Probe")) << "another list starts closed";
    // The list has to be unfolded first: its levels become entries only when a frame is drawn with
    // it open, which the frames inside Press see to.
    Press(*s, "list:extra");
    Press(*s, "extra/Probe");
    ASSERT_TRUE(menu.request);
    EXPECT_EQ(menu.request->buildList, "build.extra.json");
    EXPECT_EQ(menu.request->scene, "Scenes/Probe.json");

    const uint64_t framesBefore = s->runtime().clock().frameCount;
    // The old clock must be well past its start, or a lower count after the jump could not tell a
    // fresh runtime from the old one.
    ASSERT_GT(framesBefore, 2u);
    ASSERT_TRUE(s->FollowMenuRequest(why)) << why;
    EXPECT_LT(s->runtime().clock().frameCount, framesBefore) << "a fresh runtime, not the old one moved on";
    EXPECT_FALSE(menu.request);
    EXPECT_EQ(menu.buildList, "build.extra.json");
    EXPECT_EQ(s->runtime().module<SceneLoader>()->ActiveScene().path, "Scenes/Probe.json");
    // The reference taken before the jump is used to the end of the test, so the same menu object
    // has to outlive the runtime.
    EXPECT_EQ(&s->renderer().menu(), &menu) << "the menu's state carries over to the new runtime";
    EXPECT_TRUE(menu.open && menu.showColliders);

    // Draws the new level once so that "Restart" is pressed where this runtime's menu shows it.
    s->Capture();
    Press(*s, "Restart");
    ASSERT_TRUE(menu.request);
    EXPECT_EQ(menu.request->buildList, "build.extra.json");
    EXPECT_EQ(menu.request->scene, "Scenes/Probe.json");
    ASSERT_TRUE(s->FollowMenuRequest(why)) << why;
    EXPECT_EQ(s->runtime().module<SceneLoader>()->ActiveScene().path, "Scenes/Probe.json");
}

TEST(DeveloperMenu, AJumpToALevelThatCannotStartReopensTheOneThatWasPlaying) {
    TempDir assets;
    assets.Write("build.json", R"({"scenes": ["Scenes/Good.json"]})");
    assets.Write("Scenes/Good.json", R"({"objects": [{"name": "Main Camera", "components": [{"type": "Camera"}]}]})");
    assets.Write("build.broken.json", R"({"scenes": ["Scenes/Bad.json"]})");
    // The component type is unknown, which is what makes this level fail to start.
    assets.Write("Scenes/Bad.json", R"({"objects": [{"name": "X", "components": [{"type": "NoSuchComponent"}]}]})");
    std::string why;
    auto s = OpenSession(assets.path(), 270, 480, why);
    if (!s) GTEST_SKIP() << "no GL: " << why;
    ASSERT_TRUE(s->LoadScene("", why)) << why;
    auto& menu = s->renderer().menu();
    // The request is set by hand, so this test needs no drawn menu and no pointer.
    menu.request = gl::LevelRequest{"build.broken.json", "Scenes/Bad.json"};
    // The result tells of the level asked for: it is false even though a level is running again
    // afterwards, and the reason names the scene that failed.
    EXPECT_FALSE(s->FollowMenuRequest(why));
    EXPECT_NE(why.find("Scenes/Bad.json"), std::string::npos) << why;
    EXPECT_EQ(s->runtime().module<SceneLoader>()->ActiveScene().path, "Scenes/Good.json");
    EXPECT_EQ(menu.buildList, "build.json");
}

TEST(DeveloperMenu, ScenesInNoBuildListAreListedAndOpenOnTheListBeingPlayed) {
    TempDir assets;
    const std::string scene = R"({"objects": [{"name": "Main Camera", "components": [{"type": "Camera"}]}]})";
    assets.Write("build.json", R"({"scenes": ["Scenes/Good.json"]})");
    assets.Write("Scenes/Good.json", scene);
    // This scene is on disk but in no build list; the menu shows it as "other/Extra/Loose", its
    // path below Scenes without the ending.
    assets.Write("Scenes/Extra/Loose.json", scene);
    std::string why;
    auto s = OpenSession(assets.path(), 540, 960, why);
    if (!s) GTEST_SKIP() << "no GL: " << why;
    ASSERT_TRUE(s->LoadScene("", why)) << why;
    auto& menu = s->renderer().menu();
    menu.open = true;
    s->Capture();
    EXPECT_TRUE(menu.entries.count("puzzle/Good"));
    // Unfolds the group of unlisted scenes, which must be open before the absence of "other/Good"
    // means anything.
    Press(*s, "list:other");
    EXPECT_FALSE(menu.entries.count("other/Good")) << "a listed scene is not an other one";
    Press(*s, "other/Extra/Loose");
    ASSERT_TRUE(menu.request);
    ASSERT_TRUE(s->FollowMenuRequest(why)) << why;
    EXPECT_EQ(s->runtime().module<SceneLoader>()->ActiveScene().path, "Scenes/Extra/Loose.json");
    // A scene outside the lists brings no list of its own, so the one being played stays.
    EXPECT_EQ(menu.buildList, "build.json");

    s->Capture();
    EXPECT_TRUE(menu.entries.count("other/Extra/Loose")) << "the other scenes stay open while one of them plays";
    Press(*s, "Restart");
    ASSERT_TRUE(s->FollowMenuRequest(why)) << why;
    EXPECT_EQ(s->runtime().module<SceneLoader>()->ActiveScene().path, "Scenes/Extra/Loose.json") << "restart finds it again";
}

TEST(DeveloperMenu, PhysicsShapesOutlineSolidsGreenAndTriggersYellowOnlyWhenAskedFor) {
    TempDir assets;
    std::string why;
    auto s = OpenSession(assets.path(), 400, 400, why);
    if (!s) GTEST_SKIP() << "no GL: " << why;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform()->set_position(Vector3(0, 20, 0));
    // Looks straight down from y = 20, so the shapes lie side by side in the picture and their
    // outlines are seen from above.
    cam->transform()->set_eulerAngles(Vector3(90, 0, 0));
    // Nothing in this scene has a renderer, so on black any green or yellow comes from the
    // outlines.
    cam->AddComponent<Camera>()->backgroundColor = Color::black;
    GameObject* solid = GameObject::Create("Solid");
    solid->transform()->set_position(Vector3(-3, 0, 0));
    solid->AddComponent<BoxCollider>()->set_size(Vector3(2, 2, 2));
    GameObject* trigger = GameObject::Create("Trigger");
    trigger->transform()->set_position(Vector3(3, 0, 0));
    auto* sphere = trigger->AddComponent<SphereCollider>();
    sphere->set_isTrigger(true);
    GameObject* hidden = GameObject::Create("Inactive");
    hidden->transform()->set_position(Vector3(0, 0, 4));
    hidden->AddComponent<BoxCollider>()->set_size(Vector3(2, 2, 2));
    hidden->SetActive(false);

    // The box spans x from -4 to -2 and its top is at y = 1, so the point is (-2, 1, 0).
    const auto solidEdge = WorldToScreen(Vector3(-3, 1, 0) + Vector3(1, 0, 0));  // the top face's right edge
    const auto triggerRim = WorldToScreen(Vector3(3.5f, 0, 0));                   // the ring round y
    // The inactive box is centred on (0, 0, 4) with sides of 2, so its top right edge would pass
    // through (1, 1, 4).
    const auto hiddenEdge = WorldToScreen(Vector3(1, 1, 4));
    // Each projection may give no point, so all three are checked before they are dereferenced.
    ASSERT_TRUE(solidEdge && triggerRim && hiddenEdge);
    // The same points are read with the shapes off and then on, so a colour found in the second
    // picture is known to come from the switch.
    for (bool shown : {false, true}) {
        s->renderer().menu().showColliders = shown;
        const gl::Picture p = s->Capture();
        const std::string when = shown ? "shown" : "hidden";
        EXPECT_EQ(CountHue(p, *solidEdge, 4, Hue::Green) > 0, shown) << "solid box, " << when;
        EXPECT_EQ(CountHue(p, *solidEdge, 4, Hue::Yellow), 0) << when;
        EXPECT_EQ(CountHue(p, *triggerRim, 4, Hue::Yellow) > 0, shown) << "trigger sphere, " << when;
        // Expected to be zero in both rounds, unlike the solid box, whose green must appear in the
        // second.
        EXPECT_EQ(CountHue(p, *hiddenEdge, 4, Hue::Green), 0) << "an inactive object's collider, " << when;
    }
}

}  // namespace
}  // namespace zorvan::test::render
