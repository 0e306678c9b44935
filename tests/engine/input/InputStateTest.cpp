/*
 * Tests how raw input events become the state that game code reads. Events are queued between
 * frames, the next frame applies them, and the static Input queries then answer for that frame
 * until another one runs. A watcher component writes down the mouse and key answers from inside
 * Update, while touches and the extra buttons are queried after the frame. The last test is about
 * the screen's safe area and needs no frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "tests/engine/core/CoreTestTypes.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::Hook;
using Lines = std::vector<std::string>;

namespace {

// Writes what Update sees of the pointer and one key, one line per frame.
class InputStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        input = w.rt().module<InputState>();
        ASSERT_NE(input, nullptr);
        auto* h = w.Create("watcher")->AddComponent<Hook>();
        // Writes a line even when nothing is pressed, so an idle frame appears as "5:" and a
        // missing or extra update would show up in the comparison.
        h->onUpdate = [this](Hook&) {
            std::string s = std::to_string(Time::frameCount()) + ":";
            if (Input::GetMouseButtonDown(0)) s += " down";
            if (Input::GetMouseButton(0)) s += " held";
            if (Input::GetMouseButtonUp(0)) s += " up";
            if (Input::GetKeyDown(KeyCode::Space)) s += " key-down";
            if (Input::GetKey(KeyCode::Space)) s += " key-held";
            if (Input::GetKeyUp(KeyCode::Space)) s += " key-up";
            seen.push_back(s);
        };
    }
    // Clears the earlier lines but not the frame counter, so the result holds just the frames of
    // this call while their numbers continue from the last one.
    Lines Run(int frames) {
        seen.clear();
        w.Frames(frames);
        return seen;
    }
    zorvan::test::TestWorld w;
    InputState* input = nullptr;
    Lines seen;
};

// The press frame reports both down and held, the release frame reports up without held. The
// pointer stays at the release point afterwards.
TEST_F(InputStateTest, DownAndUpHoldForExactlyOneFrame) {
    input->QueuePointerDown(Vector2(5, 6));
    EXPECT_EQ(Run(3), (Lines{"1: down held", "2: held", "3: held"}));
    EXPECT_EQ(Input::mousePosition(), Vector3(5, 6, 0));
    input->QueuePointerUp(Vector2(7, 8));
    EXPECT_EQ(Run(2), (Lines{"4: up", "5:"}));
    EXPECT_EQ(Input::mousePosition(), Vector3(7, 8, 0));
}

// Both events are applied before Update runs, so the two edges are reported but held is not: the
// button and the key are up again by then. Keeping only the final state would lose the click.
TEST_F(InputStateTest, APressAndAReleaseInOneFrameAreBothSeen) {
    input->QueuePointerDown(Vector2(1, 1));
    input->QueuePointerUp(Vector2(1, 1));
    input->QueueKey(KeyCode::Space, true);
    input->QueueKey(KeyCode::Space, false);
    EXPECT_EQ(Run(2), (Lines{"1: down up key-down key-up", "2:"}));
}

// Edges come from a change of state, not from the arrival of an event. A second press while held
// and a second release while up therefore add nothing.
TEST_F(InputStateTest, KeysGoDownOnceWhileHeld) {
    input->QueueKey(KeyCode::Space, true);
    EXPECT_EQ(Run(1), (Lines{"1: key-down key-held"}));
    input->QueueKey(KeyCode::Space, true);  // a repeat from the platform while held
    EXPECT_EQ(Run(2), (Lines{"2: key-held", "3: key-held"}));
    input->QueueKey(KeyCode::Space, false);
    input->QueueKey(KeyCode::Space, false);
    EXPECT_EQ(Run(2), (Lines{"4: key-up", "5:"}));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
}

TEST_F(InputStateTest, OtherButtonsAreTrackedApart) {
    // The second argument is the button. Calls without it act on button 0, as the tests above
    // show.
    input->QueuePointerDown(Vector2(0, 0), 1);
    Run(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // An index outside the known buttons, above or below, answers false and does not throw.
    EXPECT_FALSE(Input::GetMouseButton(3)) << "out of range";
    EXPECT_FALSE(Input::GetMouseButtonDown(-1));
    // A move changes the position alone. Button 1 stays held, and its down edge has ended because
    // a new frame has run.
    input->QueuePointerMove(Vector2(40, 50));
    Run(1);
    EXPECT_EQ(Input::mousePosition(), Vector3(40, 50, 0));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
}

TEST_F(InputStateTest, TouchPhasesAdvanceFrameByFrame) {
    using K = InputState::EventKind;
    // One step is one frame: the events queued before it and the touch expected after it.
    struct Step {
        std::vector<InputState::RawEvent> events;
        int count;
        TouchPhase phase;
        Vector2 position, delta;
    };
    // The third value of an event is the finger id. Two moves in one frame become one Moved touch
    // whose delta spans both: from (10, 10) to (15, 14) is (5, 4). A frame without events makes
    // the touch Stationary with no delta. The end takes over its new position but reports a zero
    // delta, and the touch is still counted for that one frame.
    const std::vector<Step> steps = {
        {{{K::TouchBegin, Vector2(10, 10), 3}}, 1, TouchPhase::Began, Vector2(10, 10), Vector2(0, 0)},
        {{}, 1, TouchPhase::Stationary, Vector2(10, 10), Vector2(0, 0)},
        {{{K::TouchMove, Vector2(12, 10), 3}, {K::TouchMove, Vector2(15, 14), 3}}, 1, TouchPhase::Moved, Vector2(15, 14),
         Vector2(5, 4)},
        {{}, 1, TouchPhase::Stationary, Vector2(15, 14), Vector2(0, 0)},
        {{{K::TouchEnd, Vector2(16, 14), 3}}, 1, TouchPhase::Ended, Vector2(16, 14), Vector2(0, 0)},
        {{}, 0, TouchPhase::Ended, Vector2(), Vector2()},
    };
    int frame = 0;
    for (const Step& s : steps) {
        ++frame;
        for (auto& e : s.events) input->Queue(e);
        Run(1);
        ASSERT_EQ(Input::touchCount(), s.count) << "frame " << frame;
        // No touch is left to read in the last step, so its phase and positions are fillers that
        // are not compared.
        if (s.count == 0) continue;
        const Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.fingerId, 3);
        EXPECT_EQ(t.phase, s.phase) << "frame " << frame;
        EXPECT_EQ(t.position, s.position) << "frame " << frame;
        EXPECT_EQ(t.deltaPosition, s.delta) << "frame " << frame;
    }
    // Unlike the mouse queries, asking for a touch that does not exist throws, so callers have to
    // look at touchCount first.
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

}  // namespace

namespace {

TEST(Screen, TheSafeAreaIsTheWholeScreenUnlessTheDeviceNarrowsIt) {
    zorvan::test::TestWorld w;
    Screen::SetResolution(540, 960);
    Rect whole = Screen::safeArea();
    EXPECT_EQ(whole.position(), Vector2(0, 0));
    EXPECT_EQ(whole.size(), Vector2(540, 960));
    Screen::SetResolution(1080, 1920);
    EXPECT_EQ(Screen::safeArea().size(), Vector2(1080, 1920)) << "it follows the resolution";

    // The area starts at 68 and is 1784 high, so it ends at 1852 and leaves another 68 of the 1920
    // free on the other side.
    Screen::SetSafeArea(Rect(0, 68, 1080, 1784));  // a notch at the top, a bar at the bottom
    EXPECT_EQ(Screen::safeArea().position(), Vector2(0, 68));
    EXPECT_EQ(Screen::safeArea().size(), Vector2(1080, 1784));
    // An empty rectangle removes the override, it does not set an area of size zero.
    Screen::SetSafeArea(Rect());
    EXPECT_EQ(Screen::safeArea().size(), Vector2(1080, 1920)) << "an empty area is the whole screen again";
}

}  // namespace
