// A picture of the first shipped level, as a player sees it after placing both portals: the
// portals, the hero and the Play button show their colours where the camera and the layout put
// them, and a tap on Play (where a player taps) changes the next picture.
#include <gtest/gtest.h>

#include "Scripts/GameTypes.h"
#include "Scripts/Zorvan/Zorvan_Character.h"
#include "engine/puppet/Puppet.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::render {
namespace {

using namespace engine;

std::string ShippedAssets() { return std::string(ZORVAN_SOURCE_DIR) + "/Assets"; }

Vector3 WorldPositionOf(const char* name) {
    GameObject* go = GameObject::Find(name);
    return go ? go->transform()->position() : Vector3(1e6f, 1e6f, 1e6f);
}

// Left of the label, so the sample is the button's own colour.
std::optional<Vector2> PlayButtonFace() {
    auto r = UiRect("PlayButton");
    if (!r) return std::nullopt;
    return Vector2(r->x + r->width * 0.1f, r->center().y);
}

struct TutorialShot {
    std::unique_ptr<gl::OffscreenSession> session;
    std::string why;
};

// The tutorial after its solution has placed both portals, before Play.
TutorialShot OpenTutorialWithPortals() {
    TutorialShot t;
    zorvan::RegisterGameTypes();
    t.session = OpenSession(ShippedAssets(), 540, 960, t.why);
    if (!t.session) return t;
    if (!t.session->LoadScene("Tutorial", t.why) ||
        !t.session->PlayInput(ShippedAssets() + "/Solutions/Tutorial.solution.txt", t.why)) {
        t.session.reset();
        return t;
    }
    t.session->Advance(3.3);
    return t;
}

TEST(ShippedLevelScreenshot, PortalsHeroAndPlayButtonShowWhereTheyAre) {
    auto t = OpenTutorialWithPortals();
    if (!t.session && t.why.rfind("no GL", 0) == 0) GTEST_SKIP() << t.why;
    ASSERT_TRUE(t.session) << t.why;
    const gl::Picture p = t.session->Capture();
    ASSERT_EQ(p.width, 540);
    ASSERT_EQ(p.height, 960);
    // Each ring is sampled on its left side (radius 1), clear of its exit arrow and the lines.
    const Vector3 a = WorldPositionOf("Portal1"), b = WorldPositionOf("Portal2"), hero = WorldPositionOf("Hero");
    ExpectColours(p,
                  {{"the first portal's ring", WorldToScreen(a + Vector3(-1.0f, 0, 0)), Hue::Blue},
                   {"the second portal's ring", WorldToScreen(b + Vector3(-1.0f, 0, 0)), Hue::Orange},
                   {"the hero's body", WorldToScreen(hero + Vector3(0, 1.15f, 0)), Hue::Green},
                   {"the Play button", PlayButtonFace(), Hue::Green}},
                  "tutorial, portals placed");
}

// Each portal's exit arrow, in its own colour, reaches out past its ring the way the portal sends
// what comes out of it; nothing of that colour stands out on the other side.
TEST(ShippedLevelScreenshot, EachPortalShowsItsExitArrowInItsColour) {
    auto t = OpenTutorialWithPortals();
    if (!t.session && t.why.rfind("no GL", 0) == 0) GTEST_SKIP() << t.why;
    ASSERT_TRUE(t.session) << t.why;
    const gl::Picture p = t.session->Capture();
    struct Case {
        const char* portal;
        Hue hue;
    };
    for (const Case c : {Case{"Portal1", Hue::Blue}, Case{"Portal2", Hue::Orange}}) {
        SCOPED_TRACE(c.portal);
        GameObject* go = GameObject::Find(c.portal);
        ASSERT_TRUE(go);
        const Vector3 at = go->transform()->position(), exit = go->transform()->forward();
        const auto tip = WorldToScreen(at + exit * 1.32f), back = WorldToScreen(at - exit * 1.32f);
        ASSERT_TRUE(tip && back);
        const Sample out = Dominant(p, *tip, 2);
        EXPECT_EQ(out.dominant, c.hue) << "no arrow past the ring on the exit side (mean " << out.mean << ")";
        EXPECT_NE(Dominant(p, *back, 2).dominant, c.hue) << "the arrow shows on the entry side too";
    }
}

TEST(ShippedLevelScreenshot, TappingPlayChangesTheNextPicture) {
    auto t = OpenTutorialWithPortals();
    if (!t.session && t.why.rfind("no GL", 0) == 0) GTEST_SKIP() << t.why;
    ASSERT_TRUE(t.session) << t.why;
    const auto face = PlayButtonFace();
    const auto rect = UiRect("PlayButton");
    ASSERT_TRUE(face && rect);
    const gl::Picture before = t.session->Capture();
    ExpectColours(before, {{"the Play button", face, Hue::Green}}, "before the tap");

    auto& input = *t.session->runtime().module<InputState>();
    input.QueuePointerDown(rect->center());
    t.session->AdvanceFrames(1);
    input.QueuePointerUp(rect->center());
    t.session->AdvanceFrames(1);
    const gl::Picture after = t.session->Capture();
    // The button hides itself; the sky shows through where it was.
    const Sample s = Dominant(after, *face);
    EXPECT_NE(s.dominant, Hue::Green) << "the Play button is still drawn after it was tapped (mean " << s.mean << ")";
    // Beside the button, at the same height, the view was never covered.
    EXPECT_EQ(s.dominant, Dominant(after, Vector2(rect->x - 12.0f, face->y)).dominant)
        << "where the button was should look like the view beside it";
}

// Bodies with volume at phone size: seen from the side, each character's torso is wider than a
// stick on both sides of its spine, its head shows, all in its team's colour; a defeated body is grey.
TEST(ShippedLevelScreenshot, CharactersShowBodiesInTheirColoursAndGreyOnceDefeated) {
    zorvan::RegisterGameTypes();
    std::string why;
    auto session = OpenSession(ShippedAssets(), 540, 960, why);
    if (!session && why.rfind("no GL", 0) == 0) GTEST_SKIP() << why;
    ASSERT_TRUE(session) << why;
    ASSERT_TRUE(session->LoadScene("Rescue", why)) << why;
    session->Advance(0.5);
    const gl::Picture p = session->Capture();
    struct Case {
        const char* name;
        Hue hue;
    };
    for (const Case c : {Case{"Hero", Hue::Green}, Case{"Hostage", Hue::Yellow}, Case{"Jailer", Hue::Red}}) {
        GameObject* go = GameObject::Find(c.name);
        ASSERT_TRUE(go) << c.name;
        const Vector3 feet = go->transform()->position(), ahead = go->transform()->forward();
        const Vector3 chest = feet + Vector3(0, 1.4f, 0);
        ExpectColours(p,
                      {{"the chest's front", WorldToScreen(chest + ahead * 0.13f), c.hue},
                       {"the back", WorldToScreen(chest - ahead * 0.13f), c.hue},
                       {"the head", WorldToScreen(feet + Vector3(0, 1.77f, 0)), c.hue}},
                      c.name);
    }

    // The crate's solution: the brute lies defeated beside the crate.
    ASSERT_TRUE(session->LoadScene("Crate", why)) << why;
    ASSERT_TRUE(session->PlayInput(ShippedAssets() + "/Solutions/Crate.solution.txt", why)) << why;
    session->Advance(9.0);
    auto* brute = GameObject::Find("Brute") ? GameObject::Find("Brute")->GetComponent<Zorvan_Character>() : nullptr;
    ASSERT_TRUE(brute && brute->pMaster);
    ASSERT_FALSE(brute->isAlive) << "the crate's solution did not defeat the brute";
    Vector3 spine;
    for (auto& m : brute->pMaster->muscles)
        if (m.name == "Spine") spine = m.body->worldCenterOfMass();
    ExpectColours(session->Capture(), {{"the defeated brute", WorldToScreen(spine), Hue::Gray}}, "Crate, won");
}

}  // namespace
}  // namespace zorvan::test::render
