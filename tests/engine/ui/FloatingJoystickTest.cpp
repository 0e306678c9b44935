/*
 * Drives a FloatingJoystick with scripted mouse and touch input and checks the direction it
 * reports, its held state and where its ring and knob are drawn. The Stick fixture builds a
 * canvas, a press area, a ring and a knob, wires them together and runs one frame, so each test
 * starts from a ready, untouched joystick. Tests then press, move and release through the UiWorld
 * and read the result back in screen pixels. Every expected input is the finger's offset from its
 * press point, measured against a 100-pixel radius.
 */
#include <gtest/gtest.h>

#include "engine/ui/FloatingJoystick.h"
#include "tests/engine/ui/UiTestWorld.h"

using namespace engine;
using zorvan::test::ui::UiWorld;

namespace {

// A stick over the lower half of a 540x960 screen, with a 200-unit ring and a 60-unit knob.
struct Stick {
    UiWorld ui;
    Canvas* canvas = nullptr;
    FloatingJoystick* stick = nullptr;
    RectTransform* ring = nullptr;
    RectTransform* knob = nullptr;

    explicit Stick(Vector2 reference = {540.0f, 960.0f}) {
        canvas = ui.AddCanvas("HUD");
        canvas->referenceResolution = reference;
        // At a reference width of 1080, k is 0.5, so the 200-pixel ring is created 400 units wide.
        // Dividing by k keeps the on-screen size the same for every reference, and the same pixel
        // expectations hold for both.
        const float k = 540.0f / reference.x;  // canvas units to pixels
        Image* area = ui.AddImage("Joystick", canvas, Rect(0, 0, 540 / k, 480 / k));
        // Zero alpha makes the area invisible, yet it still takes presses.
        area->color = Color(0, 0, 0, 0);
        stick = area->gameObject()->AddComponent<FloatingJoystick>();
        ring = Centered("Ring", area->gameObject(), 200 / k);
        knob = Centered("Knob", ring->gameObject(), 60 / k);
        // The ring and knob must be assigned before the frame below runs, because the tests expect
        // the ring to be hidden already once the constructor returns.
        stick->background = ring;
        stick->handle = knob;
        ui.w.Frames(1);
    }

    RectTransform* Centered(const char* name, GameObject* parent, float size) {
        GameObject* go = ui.w.Create(name, parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->sizeDelta = Vector2(size, size);
        auto* img = go->AddComponent<Image>();
        // Ring and knob are only decoration: with raycasts off, the transparent area stays the
        // graphic that a press lands on.
        img->raycastTarget = false;
        return rt;
    }

    Vector2 RingCenter() const { return ScreenRect(ring).center(); }
    Vector2 KnobCenter() const { return ScreenRect(knob).center(); }
};

// The default tolerance suits normalised input; pixel positions that involve a rounded diagonal
// pass a wider one.
void ExpectVec(Vector2 got, Vector2 want, const std::string& what, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
}

TEST(FloatingJoystick, AppearsUnderTheFingerAndReadsItsOffset) {
    for (Vector2 reference : {Vector2(540, 960), Vector2(1080, 1920)}) {
        SCOPED_TRACE(reference.x);
        Stick s(reference);
        EXPECT_FALSE(s.ring->gameObject()->activeSelf()) << "hidden until a finger comes down";
        s.ui.Down({100, 150});
        EXPECT_TRUE(s.ring->gameObject()->activeSelf());
        EXPECT_TRUE(s.stick->isHeld());
        ExpectVec(s.RingCenter(), {100, 150}, "the ring sits under the finger");
        ExpectVec(s.stick->Direction(), {0, 0}, "no offset yet");

        struct Case {
            Vector2 finger, input, knob;
        };
        // The ring's radius is 100 pixels.
        const Case cases[] = {
            {{150, 150}, {0.5f, 0}, {150, 150}},
            {{100, 450}, {0, 1}, {100, 250}},  // pulled past the rim: clamped to the rim
            {{200, 250}, {0.70711f, 0.70711f}, {170.711f, 220.711f}},
            {{40, 70}, {-0.6f, -0.8f}, {40, 70}},
        };
        // The finger stays down across the cases, so each offset counts from the first press at
        // 100,150 and not from the previous case. For 200,250 the offset is 100,100 with length
        // 141.4, which is cut to length 1, giving 0.70711 on both axes and a knob 70.711 pixels
        // out. For 40,70 the offset is -60,-80 with length exactly 100, so nothing is cut.
        for (const Case& c : cases) {
            s.ui.Move(c.finger);
            ExpectVec(s.stick->Direction(), c.input, "input");
            EXPECT_FLOAT_EQ(s.stick->Horizontal(), s.stick->Direction().x);
            EXPECT_FLOAT_EQ(s.stick->Vertical(), s.stick->Direction().y);
            ExpectVec(s.KnobCenter(), c.knob, "knob", 0.01f);
        }
        // Held still, it keeps reading.
        s.ui.w.Frames(5);
        ExpectVec(s.stick->Direction(), {-0.6f, -0.8f}, "held");

        s.ui.Up({40, 70});
        EXPECT_FALSE(s.stick->isHeld());
        ExpectVec(s.stick->Direction(), {0, 0}, "let go");
        EXPECT_FALSE(s.ring->gameObject()->activeSelf());
    }
}

// The area ends at y = 480, so the press at y = 700 misses it. The later move shows that dragging
// does not start the stick either.
TEST(FloatingJoystick, APressOutsideItsAreaDoesNothing) {
    Stick s;
    s.ui.Down({270, 700});
    s.ui.Move({370, 700});
    EXPECT_FALSE(s.stick->isHeld());
    ExpectVec(s.stick->Direction(), {0, 0}, "untouched");
    EXPECT_FALSE(s.ring->gameObject()->activeSelf());
}

// Input past the dead zone is not rescaled: 50 of 100 pixels with a dead zone of 0.2 reads 0.5,
// not 0.375. A handleRange of 0.5 shortens the travel to 50 pixels, so 25 pixels read 0.5, while
// 90 pixels read 1 and leave the knob at 50.
TEST(FloatingJoystick, DeadZoneAndHandleRange) {
    struct Case {
        float deadZone, range;
        float fingerDx;
        float input;
        float knobDx;
    };
    const Case cases[] = {
        {0.2f, 1.0f, 10.0f, 0.0f, 10.0f},  // inside the dead zone: zero, the knob still moves
        {0.2f, 1.0f, 50.0f, 0.5f, 50.0f},
        {0.0f, 0.5f, 25.0f, 0.5f, 25.0f},  // half the travel: full input at 50 pixels
        {0.0f, 0.5f, 90.0f, 1.0f, 50.0f},
    };
    for (const Case& c : cases) {
        Stick s;
        s.stick->deadZone = c.deadZone;
        s.stick->handleRange = c.range;
        s.ui.Down({270, 200});
        s.ui.Move({270 + c.fingerDx, 200});
        EXPECT_NEAR(s.stick->Horizontal(), c.input, 1e-4f) << c.deadZone << " " << c.range << " " << c.fingerDx;
        EXPECT_NEAR(s.KnobCenter().x - 270.0f, c.knobDx, 0.01f);
    }
}

TEST(FloatingJoystick, ReleaseByCodeHoldsUntilTheFingerComesDownAgain) {
    Stick s;
    s.ui.Down({200, 200});
    s.ui.Move({260, 200});
    // Proves the stick was steering first; without this the zero expected after the release would
    // pass on a stick that never moved.
    ASSERT_NEAR(s.stick->Horizontal(), 0.6f, 1e-4f);
    s.stick->Release();
    ExpectVec(s.stick->Direction(), {0, 0}, "released");
    EXPECT_FALSE(s.ring->gameObject()->activeSelf());
    s.ui.Move({300, 200});
    s.ui.w.Frames(3);
    ExpectVec(s.stick->Direction(), {0, 0}, "the same finger no longer steers");
    s.ui.Up({300, 200});
    s.ui.Down({300, 300});
    // 50 pixels below the new press point is -0.5; measured from the old one at 200,200 the result
    // would differ.
    s.ui.Move({300, 250});
    ExpectVec(s.stick->Direction(), {0, -0.5f}, "a new press steers again");
    ExpectVec(s.RingCenter(), {300, 300}, "from its own press point");
}

TEST(FloatingJoystick, HidingTheStickLetsGo) {
    Stick s;
    s.ui.Down({200, 200});
    s.ui.Move({200, 260});
    ASSERT_NEAR(s.stick->Vertical(), 0.6f, 1e-4f);
    // The finger is still down here and no release event is sent, so deactivation alone has to
    // clear the input.
    s.stick->gameObject()->SetActive(false);
    ExpectVec(s.stick->Direction(), {0, 0}, "hidden");
    s.stick->gameObject()->SetActive(true);
    s.ui.Move({200, 300});
    ExpectVec(s.stick->Direction(), {0, 0}, "shown again, it waits for a new press");
}

TEST(FloatingJoystick, FollowsItsOwnFingerOnly) {
    Stick s;
    s.ui.TouchDown(3, {200, 200});
    // Both events arrive in one frame: finger 3 moves 50 pixels while finger 7 lands inside the
    // same area.
    s.ui.Frame([&] {
        s.ui.QueueTouch(InputState::EventKind::TouchMove, 3, {250, 200});
        s.ui.QueueTouch(InputState::EventKind::TouchBegin, 7, {400, 400});
    });
    ExpectVec(s.stick->Direction(), {0.5f, 0}, "finger 3");
    // Were finger 7 followed, its offset from the press point would be -100,-100 and the direction
    // would turn negative.
    s.ui.Frame([&] { s.ui.QueueTouch(InputState::EventKind::TouchMove, 7, {100, 100}); });
    ExpectVec(s.stick->Direction(), {0.5f, 0}, "finger 7 does not steer");
    s.ui.TouchUp(3, {250, 200});
    EXPECT_FALSE(s.stick->isHeld());
}

}  // namespace
