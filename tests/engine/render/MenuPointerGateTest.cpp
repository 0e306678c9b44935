// The window hands a press to the developer's menu only when it starts on the menu, and then the
// whole press (moves and release) stays the menu's; every other press is the game's.
#include <gtest/gtest.h>

#include "engine/render/internal/MenuPointerGate.h"
#include "tests/engine/device/SdlEvents.h"

namespace zorvan::test::render {
namespace {

using namespace engine;
using namespace engine::gl;

// A 100x200 window showing the game whole; the menu covers its top half (screen y 100..200).
struct Fixture {
    ViewMapping view = ViewMapping::For(Vector2(100, 200), Vector2(100, 200), 0.5f);
    DeveloperMenuState menu;
    MenuPointerGate gate;
    Fixture() { menu.windows.push_back(Rect(0, 100, 100, 100)); }
    bool Take(const SDL_Event& e) { return gate.Take(e, view, menu); }
};

TEST(MenuPointerGate, APressOnTheMenuIsTheMenusToItsRelease) {
    Fixture f;
    EXPECT_TRUE(f.Take(Mouse(SDL_MOUSEBUTTONDOWN, 50, 20)));  // window y 20 is screen y 180
    EXPECT_TRUE(f.menu.hostPointerDown);
    ASSERT_TRUE(f.menu.hostPointer);
    EXPECT_FLOAT_EQ(f.menu.hostPointer->y, 180.0f);
    EXPECT_TRUE(f.Take(Mouse(SDL_MOUSEMOTION, 50, 150))) << "dragging off the menu keeps the press the menu's";
    EXPECT_FLOAT_EQ(f.menu.hostPointer->y, 50.0f);
    EXPECT_TRUE(f.Take(Mouse(SDL_MOUSEBUTTONUP, 50, 150)));
    EXPECT_FALSE(f.menu.hostPointerDown);
    EXPECT_FALSE(f.gate.holding());
}

TEST(MenuPointerGate, APressOnTheGameStaysTheGamesEvenOverTheMenu) {
    Fixture f;
    EXPECT_FALSE(f.Take(Mouse(SDL_MOUSEBUTTONDOWN, 50, 150)));
    EXPECT_FALSE(f.menu.hostPointerDown);
    EXPECT_FALSE(f.Take(Mouse(SDL_MOUSEMOTION, 50, 20)));
    EXPECT_FLOAT_EQ(f.menu.hostPointer->y, 180.0f) << "the menu still sees where the pointer hovers";
    EXPECT_FALSE(f.Take(Mouse(SDL_MOUSEBUTTONUP, 50, 20)));
    EXPECT_FALSE(f.menu.hostPointerDown);
    EXPECT_TRUE(f.Take(Mouse(SDL_MOUSEBUTTONDOWN, 50, 20))) << "the next press on the menu is the menu's again";
}

TEST(MenuPointerGate, OnlyTheLeftButtonAndOneFingerPressTheMenu) {
    const struct Case {
        const char* what;
        SDL_Event down;
        bool taken;
    } cases[] = {
        {"left button", Mouse(SDL_MOUSEBUTTONDOWN, 50, 20), true},
        {"right button", Mouse(SDL_MOUSEBUTTONDOWN, 50, 20, SDL_BUTTON_RIGHT), false},
        {"first finger", Finger(SDL_FINGERDOWN, 7, 0.5f, 0.1f), true},
        {"finger on the game", Finger(SDL_FINGERDOWN, 7, 0.5f, 0.9f), false},
    };
    for (const Case& c : cases) {
        Fixture f;
        EXPECT_EQ(f.Take(c.down), c.taken) << c.what;
        EXPECT_EQ(f.menu.hostPointerDown, c.taken) << c.what;
    }

    Fixture f;
    ASSERT_TRUE(f.Take(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.1f)));
    EXPECT_FALSE(f.Take(Finger(SDL_FINGERDOWN, 8, 0.5f, 0.2f))) << "a second finger is the game's";
    EXPECT_FALSE(f.Take(Finger(SDL_FINGERUP, 8, 0.5f, 0.2f)));
    EXPECT_TRUE(f.menu.hostPointerDown) << "the other finger's release leaves the menu's press held";
    EXPECT_TRUE(f.Take(Finger(SDL_FINGERUP, 7, 0.5f, 0.1f)));
    EXPECT_FALSE(f.menu.hostPointerDown);
}

}  // namespace
}  // namespace zorvan::test::render
