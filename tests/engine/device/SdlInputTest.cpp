// The window's input bridge: SDL events in, the same raw events scripted input would queue out.
#include <gtest/gtest.h>

#include "engine/device/SdlInput.h"
#include "tests/engine/device/SdlEvents.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace zorvan::test::render {
namespace {

using namespace engine;
using engine::gl::SdlInputBridge;
using engine::gl::ViewMapping;

// A 540x960 view inside a wider 740x960 window: 100-unit bars on each side.
ViewMapping Wide() { return ViewMapping::For(Vector2(740, 960), Vector2(740, 960), 540.0f / 960.0f); }

// The view starts at x 100 in the 740-wide window, so window x 370 becomes 370 - 100 = 270. Window
// y runs down and screen y runs up, so 160 becomes 960 - 160 = 800. The same bridge and input
// state serve all three buttons, so each case must release its button before the next one presses.
TEST(SdlInputTest, MouseButtonsBecomePointerButtonsInScreenPixels) {
    TestWorld w;
    auto& input = *w.rt().module<InputState>();
    SdlInputBridge bridge;
    const ViewMapping view = Wide();
    struct Case {
        Uint8 sdlButton;
        int engineButton;
    };
    for (const Case c : {Case{SDL_BUTTON_LEFT, 0}, Case{SDL_BUTTON_RIGHT, 1}, Case{SDL_BUTTON_MIDDLE, 2}}) {
        bridge.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 370, 160, c.sdlButton), input, view);
        // buttonDown and buttonUp tell of a change in the current frame, so the press and the
        // release each get a frame of their own before they are checked.
        w.Frames(1);
        EXPECT_TRUE(input.buttonDown(c.engineButton)) << c.engineButton;
        EXPECT_EQ(input.mousePosition().x, 270.0f);
        EXPECT_EQ(input.mousePosition().y, 800.0f);  // 160 down from the top of 960
        bridge.Handle(Mouse(SDL_MOUSEBUTTONUP, 370, 160, c.sdlButton), input, view);
        w.Frames(1);
        EXPECT_TRUE(input.buttonUp(c.engineButton)) << c.engineButton;
        EXPECT_FALSE(input.button(c.engineButton)) << c.engineButton;
    }
}

// Whether a release or a motion outside the view counts depends on where the press began, so the
// bridge has to remember which presses it let through.
TEST(SdlInputTest, PressesInTheBarsAreIgnoredButAHeldPointerKeepsToTheEdge) {
    TestWorld w;
    auto& input = *w.rt().module<InputState>();
    SdlInputBridge bridge;
    const ViewMapping view = Wide();
    bridge.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 50, 400), input, view);  // left bar
    // This release is dropped because its press at x 50 fell in the bar, which covers x 0 to 100.
    // Passing it on would give the game a button-up with no button-down before it.
    bridge.Handle(Mouse(SDL_MOUSEBUTTONUP, 50, 400), input, view);
    w.Frames(1);
    EXPECT_FALSE(input.buttonDown(0));
    EXPECT_FALSE(input.buttonUp(0)) << "a release without its press reached the game";

    // Window x 300 is view x 200, so this press is accepted and the pointer is held from here on.
    bridge.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 300, 400), input, view);
    w.Frames(1);
    // Window x 20 would be view x -80. The held pointer is clamped to 0 instead of being dropped,
    // so a drag that leaves the view still moves.
    bridge.Handle(Mouse(SDL_MOUSEMOTION, 20, 400), input, view);
    w.Frames(1);
    EXPECT_EQ(input.mousePosition().x, 0.0f);
    // The release happens over the bar but must still arrive, or the game would see the button
    // held for good.
    bridge.Handle(Mouse(SDL_MOUSEBUTTONUP, 20, 400), input, view);
    w.Frames(1);
    EXPECT_TRUE(input.buttonUp(0));
}

// One bridge runs through the whole sequence: a first finger, a second beside it, both lifted,
// then a mouse press with a finger added. Finger fractions are of the whole window, bars included,
// so 0.5 is 370 in window units and 270 in the view.
TEST(SdlInputTest, FingersAreTouchesAndTheFirstDrivesThePointerWhenTheMouseIsFree) {
    TestWorld w;
    auto& input = *w.rt().module<InputState>();
    SdlInputBridge bridge;
    const ViewMapping view = Wide();
    // Finger ids from SDL are arbitrary; the game sees small ones.
    bridge.Handle(Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f), input, view);
    w.Frames(1);
    ASSERT_EQ(input.touches().size(), 1u);
    EXPECT_EQ(input.touches()[0].fingerId, 0);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(input.touches()[0].position.x, 270.0f);
    EXPECT_TRUE(input.buttonDown(0)) << "the first finger is the primary pointer";

    // The second finger goes down at window x 296 and moves to 333, which is 233 in the view. Had
    // it driven the pointer, the position checked below would no longer be 270.
    bridge.Handle(Finger(SDL_FINGERDOWN, 77, 0.4f, 0.25f), input, view);
    bridge.Handle(Finger(SDL_FINGERMOTION, 77, 0.45f, 0.25f), input, view);
    w.Frames(1);
    ASSERT_EQ(input.touches().size(), 2u);
    EXPECT_EQ(input.touches()[1].fingerId, 1);
    EXPECT_FALSE(input.buttonDown(0)) << "a second finger pressed the pointer again";
    EXPECT_EQ(input.mousePosition().x, 270.0f) << "a second finger moved the pointer";

    // Lifting the finger that drives the pointer also releases button 0, even though the other
    // finger is still down.
    bridge.Handle(Finger(SDL_FINGERUP, 9001, 0.5f, 0.5f), input, view);
    w.Frames(1);
    EXPECT_TRUE(input.buttonUp(0));
    bridge.Handle(Finger(SDL_FINGERUP, 77, 0.45f, 0.25f), input, view);
    w.Frames(1);
    // With both fingers up the bridge must hold no leftover state, since the mouse part below
    // starts from a free pointer.
    EXPECT_EQ(bridge.fingerCount(), 0u);
    EXPECT_EQ(bridge.primaryFinger(), -1);

    // While the mouse holds the pointer a finger is only a touch.
    bridge.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 300, 300), input, view);
    // This finger is at view x 270 while the mouse press at window x 300 put the pointer at 200.
    // The position staying at 200 shows that the finger did not take the pointer over.
    bridge.Handle(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.9f), input, view);
    w.Frames(1);
    EXPECT_EQ(input.mousePosition().x, 200.0f);
    EXPECT_EQ(bridge.primaryFinger(), -1);
}

TEST(SdlInputTest, KeysMapByNameAndRepeatsAreNotNewPresses) {
    TestWorld w;
    auto& input = *w.rt().module<InputState>();
    SdlInputBridge bridge;
    struct Case {
        SDL_Keycode sdl;
        KeyCode key;
    };
    const std::vector<Case> cases = {{SDLK_F3, KeyCode::F3},         {SDLK_BACKQUOTE, KeyCode::Backquote},
                                     {SDLK_SPACE, KeyCode::Space},   {SDLK_a, KeyCode::A},
                                     {SDLK_z, KeyCode::Z},           {SDLK_7, KeyCode::Alpha7},
                                     {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_F12, KeyCode::F12}};
    // Every key goes through press, repeat and release, one frame each. keyDown is true just in
    // the frame of the press, while key stays true until the release, so a repeat must leave key
    // set without raising keyDown again.
    for (const Case& c : cases) {
        EXPECT_EQ(SdlInputBridge::MapKey(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
        bridge.Handle(Key(SDL_KEYDOWN, c.sdl), input, Wide());
        w.Frames(1);
        EXPECT_TRUE(input.keyDown(c.key)) << SDL_GetKeyName(c.sdl);
        bridge.Handle(Key(SDL_KEYDOWN, c.sdl, true), input, Wide());
        w.Frames(1);
        EXPECT_FALSE(input.keyDown(c.key)) << "a key repeat pressed " << SDL_GetKeyName(c.sdl) << " again";
        EXPECT_TRUE(input.key(c.key));
        bridge.Handle(Key(SDL_KEYUP, c.sdl), input, Wide());
        w.Frames(1);
        EXPECT_TRUE(input.keyUp(c.key));
    }
    // A key without a mapping gives None.
    EXPECT_EQ(SdlInputBridge::MapKey(SDLK_CAPSLOCK), KeyCode::None);
}

// The UI guard must give the same answer for a window click as for the scripted press at the
// same screen point, frame by frame.
TEST(SdlInputTest, UiGuardAnswersAsItDoesHeadless) {
    struct Case {
        const char* what;
        int windowX, windowY;  // the window is the 540x960 view itself here
    };
    // Window y 900 is screen y 60, inside the button's 20 to 100, so x alone decides the cases:
    // 150 is inside 100 to 200, 300 is outside, and 100 is exactly on the left edge.
    const std::vector<Case> cases = {{"on the button", 150, 900}, {"beside it", 300, 900}, {"on its edge", 100, 900}};
    for (const Case& c : cases) {
        std::vector<bool> windowOver, scriptOver;
        // Pass 0 sends window events through the bridge and pass 1 queues the same point directly.
        // Each pass builds its own world, so clicks and pointer state from the first cannot leak
        // into the second.
        for (int pass = 0; pass < 2; ++pass) {
            ui::UiWorld u;
            engine::Canvas* canvas = u.AddCanvas("Canvas");
            int clicks = 0;
            u.AddButton("Button", canvas, engine::Rect(100, 20, 100, 80), &clicks);  // x 100..200, y 20..100
            const ViewMapping view = ViewMapping::For(Vector2(540, 960), Vector2(540, 960), 540.0f / 960.0f);
            const Vector2 screen(static_cast<float>(c.windowX), static_cast<float>(960 - c.windowY));
            SdlInputBridge bridge;
            std::vector<bool>& over = pass == 0 ? windowOver : scriptOver;
            auto frame = [&](bool down) {
                if (pass == 0) bridge.Handle(Mouse(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, c.windowX, c.windowY), u.input, view);
                else if (down) u.input.QueuePointerDown(screen);
                else u.input.QueuePointerUp(screen);
                u.w.Frames(1);
                // Each frame adds two answers, whether the pointer is over an object and whether a
                // click has been counted, so a press and a release leave four entries per pass.
                over.push_back(u.events->IsPointerOverGameObject());
                over.push_back(clicks > 0);
            };
            frame(true);
            frame(false);
        }
        // Just the agreement of the two passes is checked. The test does not fix which answer the
        // edge gives, so a change to the hit rule passes as long as both ways follow it.
        EXPECT_EQ(windowOver, scriptOver) << c.what;
    }
}

}  // namespace
}  // namespace zorvan::test::render
