// A picture of a runner level as the player sees it mid-run with the finger down: the hero on the
// track, the joystick under the finger, and the HUD's progress and energy bars filled as far as
// the run has come; lifting the finger takes the joystick away.
#include <gtest/gtest.h>

#include "Scripts/GameTypes.h"
#include "Scripts/PlayerTrigger.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::render {
namespace {

using namespace engine;

std::string ShippedAssets() { return std::string(ZORVAN_SOURCE_DIR) + "/Assets"; }

// A point inside a UI element's rectangle, as fractions of it from its bottom-left.
std::optional<Vector2> Within(const char* element, float fx, float fy) {
    auto r = UiRect(element);
    if (!r) return std::nullopt;
    return Vector2(r->x + r->width * fx, r->y + r->height * fy);
}

struct RunShot {
    std::unique_ptr<gl::OffscreenSession> session;
    std::string why;
};

// Meadow, run straight with the finger held where it went down (off to the side, clear of the
// hero), until both orbs are taken.
RunShot OpenMeadowMidRun() {
    RunShot t;
    zorvan::RegisterGameTypes();
    t.session = OpenSession(ShippedAssets(), 540, 960, t.why, "build.runner.json");
    if (!t.session) return t;
    if (!t.session->LoadScene("Meadow", t.why)) {
        t.session.reset();
        return t;
    }
    auto& input = *t.session->runtime().module<InputState>();
    t.session->Advance(0.5);
    input.QueuePointerDown({420, 220});
    t.session->Advance(9.0);
    return t;
}

TEST(RunnerScreenshot, TheHeroTheJoystickAndTheBarsShow) {
    auto t = OpenMeadowMidRun();
    if (!t.session && t.why.rfind("no GL", 0) == 0) GTEST_SKIP() << t.why;
    ASSERT_TRUE(t.session) << t.why;
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    ASSERT_TRUE(hero);
    ASSERT_FALSE(hero->isDead);
    const Vector3 at = hero->transform()->position();
    const gl::Picture p = t.session->Capture();
    ExpectColours(p,
                  {{"the hero's body", WorldToScreen(at + Vector3(0, 1.1f, 0)), Hue::Orange},
                   {"the joystick's handle", Within("Handle", 0.5f, 0.5f), Hue::White},
                   {"the progress bar, filled at its left", Within("ProgressBar", 0.15f, 0.5f), Hue::Yellow},
                   {"the energy bar, filled at its foot", Within("GravityBar", 0.5f, 0.15f), Hue::Cyan}},
                  "Meadow mid-run, finger down");
    EXPECT_NE(Dominant(p, *Within("ProgressBar", 0.95f, 0.5f)).dominant, Hue::Yellow) << "the run is not over";
    EXPECT_NE(Dominant(p, *Within("GravityBar", 0.5f, 0.85f)).dominant, Hue::Cyan) << "the charge is not full";

    auto& input = *t.session->runtime().module<InputState>();
    const auto handle = Within("Handle", 0.5f, 0.5f);
    input.QueuePointerUp({420, 220});
    t.session->AdvanceFrames(2);
    const gl::Picture after = t.session->Capture();
    EXPECT_NE(Dominant(after, *handle).dominant, Hue::White) << "the joystick hides when the finger is lifted";
}

}  // namespace
}  // namespace zorvan::test::render
