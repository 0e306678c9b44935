// One-finger input through real pointer events and real handle ray casts: placing, selecting,
// moving and turning the two portals.
#include <cmath>
#include <functional>

#include "Scripts/Zorvan/LaserLine.h"
#include "engine/view/Renderer.h"
#include "tests/game/flow/FlowWorld.h"

namespace zorvan::test::flow {
namespace {

using engine::Quaternion;

// Points of the play plane in LevelA's view: two placement spots well apart, and empty space.
const Vector3 kA{-1.5f, 1, 0}, kB{1.5f, 1, 0}, kEmpty{0, -1, 0};
// On a portal's handle, below and above the turn zone (local heights about 0.4 and 0.95).
const Vector3 kLow{0, 0.4f, 0}, kHigh{0, 1.1f, 0};
// A screen position in pixels, unlike the points above, so it goes with the Px calls. It has to
// stay over the Play button: the tests that use it rely on the interface taking the pointer there.
const Vector2 kOverPlay{270, 80};

// Press at `from`; a first move trips the drag watch, the second is the first drag frame (where a
// moving drag takes its grab offset); then the final move and the release.
void Drag(FlowWorld& f, Vector3 from, Vector3 to) {
    // Must stay the same point that Grab returns, since the expected positions are worked out from
    // it.
    const Vector3 grab = from + Vector3(0.3f, 0, 0);
    f.Down(from);
    f.Move(from + Vector3(0.15f, 0, 0));
    f.Move(grab);
    f.Move(to);
    f.Up(to);
}
// Where a moving drag takes its offset, so a portal travels by the end point minus this, not minus
// the press. A press at kA + kLow dragged by (1, −0.5) moves the portal by (0.7, −0.5), from
// (−1.5, 1) to (−0.8, 0.5).
Vector3 Grab(Vector3 from) { return from + Vector3(0.3f, 0, 0); }

// The tolerance leaves room for the way from a world point to the screen and back.
void ExpectAt(Portal* p, Vector3 at, const char* what) {
    Vector3 q = p->transform()->position();
    EXPECT_NEAR(q.x, at.x, 2e-3f) << what;
    EXPECT_NEAR(q.y, at.y, 2e-3f) << what;
    EXPECT_NEAR(q.z, at.z, 2e-3f) << what;
}

// Gives 0 when nothing is selected, matching the numbering in GestureCase.
int Selected() {
    Portal* s = FlowWorld::input()->selectedPortal.get();
    return s == FlowWorld::portal1() ? 1 : s == FlowWorld::portal2() ? 2 : 0;
}
bool Outlined(Portal* p) { return p->outlineRend->gameObject()->activeSelf(); }
// The avatar's looping gesture, which is on while a portal is being dragged; the tests use it to
// see when a drag begins and ends.
bool InteractLoop() { return FlowWorld::hero()->animator->GetBool("InteractLoop"); }

// One gesture and the whole state it must leave behind. Vibrations are counted from the fresh
// level: one for a placement, one for a selection and one for the start of a drag that holds a
// portal. The slot is the portal to be placed next, so it is 1 after one placement and back at 0
// after two.
struct GestureCase {
    const char* name;
    std::function<void(FlowWorld&)> gestures;
    std::optional<Vector3> p1, p2;  // where each portal is shown; none: hidden
    int selected;                   // 0 none, else the portal's number
    size_t vibrations;
    int slot;  // currentPortalIndex afterwards
};

TEST(TouchInput, GestureSequencesFromAFreshLevel) {
    // Builds a gesture that taps the points in order. The points are captured by value because the
    // returned function is run after this call has ended.
    auto taps = [](std::vector<Vector3> points) {
        return [points](FlowWorld& f) {
            for (Vector3 p : points) f.Tap(p);
        };
    };
    const Vector3 far{0.5f, -2, 0};
    const std::vector<GestureCase> cases = {
        {"a tap on empty space shows the first portal there; its release hits the new handle", taps({kA}), kA, std::nullopt,
         0, 1, 1},
        {"a second tap shows the twin; the slot returns to the first", taps({kA, kB}), kA, kB, 0, 2, 0},
        {"a third tap on empty space moves nothing", taps({kA, kB, kEmpty}), kA, kB, 0, 2, 0},
        {"a press on a handle released in place selects it", taps({kA, kB, kA + kLow}), kA, kB, 1, 3, 0},
        {"a tap on empty space while selected, both placed: selection cleared, nothing placed",
         taps({kA, kB, kB + kLow, kEmpty}), kA, kB, 0, 3, 0},
        {"a tap on empty space while selected, one placed: the twin is placed at the release",
         taps({kA, kA + kLow, kEmpty}), kA, kEmpty, 0, 3, 0},
        {"a drag below the turn zone moves the portal by the pointer's travel since the grab",
         [&](FlowWorld& f) {
             taps({kA, kB})(f);
             Drag(f, kA + kLow, kA + kLow + Vector3(1, -0.5f, 0));
         },
         kA + (kA + kLow + Vector3(1, -0.5f, 0)) - Grab(kA + kLow), kB, 0, 4, 0},
        {"a drag above the turn zone turns the portal in place",
         [&](FlowWorld& f) {
             taps({kA, kB})(f);
             Drag(f, kA + kHigh, kA + Vector3(2, 0, 0));
         },
         kA, kB, 0, 4, 0},
        {"the release of a drag places nothing, even away from every handle",
         [&](FlowWorld& f) {
             // The release is at (1, 0), which is empty space where a tap would have placed the
             // twin. The slot stays at 1 because a release that ends a drag does not place.
             taps({kA})(f);
             Drag(f, kA + kHigh, kA + Vector3(2.5f, -1, 0));
         },
         kA, std::nullopt, 0, 3, 1},
        {"a drag from empty space before any handle press moves nothing",
         [&](FlowWorld& f) {
             // The press itself places the twin at kEmpty. No handle has been pressed yet, so the
             // drag has no portal to steer, and the two vibrations are those of the placements.
             taps({kA})(f);
             Drag(f, kEmpty, far);
         },
         kA, kEmpty, 0, 2, 0},
        {"after a handle press, a drag from empty space steers the portal its press returned",
         [&](FlowWorld& f) {
             // The earlier handle press still decides which portal is steered. The travel is (0.5,
             // −2) − (0.3, −1) = (0.2, −1), so portal 1 goes from (−1.5, 1) to (−1.3, 0).
             taps({kA, kB, kA + kLow})(f);
             Drag(f, kEmpty, far);
         },
         kA + far - Grab(kEmpty), kB, 0, 4, 0},
        {"a press and a release in one frame are a press only",
         [&](FlowWorld& f) {
             // With a portal selected, the press on empty space just clears the selection and
             // leaves the placing to the release. That release is not handled here, so the twin
             // stays hidden.
             taps({kA, kA + kLow})(f);
             f.in().QueuePointerDown(FlowWorld::Screen(kEmpty));
             f.in().QueuePointerUp(FlowWorld::Screen(kEmpty));
             f.w.Frames(1);
         },
         kA, std::nullopt, 0, 2, 1},
        {"portals move while the level runs",
         [&](FlowWorld& f) {
             // The travel from the grab is (−0.8, 1), which takes portal 2 from (1.5, 1) to (0.7,
             // 2).
             taps({kA, kB})(f);
             f.gc()->ExecuteGame();
             Drag(f, kB + kLow, kB + kLow + Vector3(-0.5f, 1, 0));
         },
         kA, kB + (kB + kLow + Vector3(-0.5f, 1, 0)) - Grab(kB + kLow), 0, 4, 0},
        {"a tap on the Play button places nothing", [](FlowWorld& f) { f.TapPx(kOverPlay); }, std::nullopt, std::nullopt, 0,
         0, 0},
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld f;
        f.Open("Scenes/LevelA.json");
        c.gestures(f);
        // Checked first and fatally, since the position of a portal in the wrong shown state would
        // tell nothing.
        ASSERT_EQ(f.portal1()->gameObject()->activeSelf(), c.p1.has_value());
        ASSERT_EQ(f.portal2()->gameObject()->activeSelf(), c.p2.has_value());
        if (c.p1) ExpectAt(f.portal1(), *c.p1, "portal 1");
        if (c.p2) ExpectAt(f.portal2(), *c.p2, "portal 2");
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(Outlined(f.portal1()), c.selected == 1);
        EXPECT_EQ(Outlined(f.portal2()), c.selected == 2);
        EXPECT_EQ(f.Vibrations().size(), c.vibrations);
        for (auto& v : f.Vibrations()) EXPECT_EQ(v.milliseconds, 30);
        EXPECT_EQ(f.input()->currentPortalIndex, c.slot);
        EXPECT_FALSE(InteractLoop());
    }
}

TEST(TouchInput, PlacementOrientsThePortalAndPromptsTheAvatar) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    f.Tap(kA);
    EXPECT_LT(Quaternion::Angle(f.portal1()->transform()->rotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
    EXPECT_EQ(f.input()->lastSpawnedPortal.get(), f.portal1());
    EXPECT_TRUE(f.portal1()->line->gameObject()->activeSelf());
    // 12 frames, or 0.2 s, give the animator time to get into the Interact state.
    f.w.Frames(12);
    EXPECT_TRUE(f.hero()->animator->GetCurrentAnimatorStateInfo(0).IsName("Interact"));
}

TEST(TouchInput, TurnZoneIsAboveLocalHeightPointNine) {
    struct Case {
        Vector3 press;
        bool turns;
    };
    for (const Case& c : std::vector<Case>{{kA + kLow, false}, {kA + kHigh, true}}) {
        SCOPED_TRACE(c.turns ? "above" : "below");
        FlowWorld f;
        f.Open("Scenes/LevelA.json");
        f.Tap(kA);
        f.input()->portalRotateSpeed = 60.0f;  // one frame closes the whole angle
        f.Down(c.press);
        EXPECT_EQ(f.input()->localHitPoint.y > 0.9f, c.turns) << "local height " << f.input()->localHitPoint.y;
        f.Move(c.press + Vector3(0.15f, 0, 0));
        f.Move(c.press + Vector3(0.3f, 0, 0));
        // Level with the portal and to its right. A turn therefore ends with the top pointing
        // right and the exit pointing down, while a move travels 2 − 0.3 = 1.7 to the right.
        f.Move(kA + Vector3(2, 0, 0));
        engine::Transform* t = f.portal1()->transform();
        if (c.turns) {
            ExpectAt(f.portal1(), kA, "a turn keeps the portal in place");
            EXPECT_NEAR(t->up().x, 1.0f, 1e-3f) << "the top points at the finger";
            EXPECT_NEAR(t->forward().y, -1.0f, 1e-3f);
        } else {
            EXPECT_GT(t->position().x, kA.x + 1.0f) << "a move follows the finger";
            EXPECT_LT(Quaternion::Angle(t->rotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
        }
        f.Up(kA + Vector3(2, 0, 0));
    }
}

TEST(TouchInput, TurningAtTheDefaultSpeedEasesTowardTheFinger) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    f.Tap(kA);
    f.Down(kA + kHigh);
    f.Move(kA + kHigh + Vector3(0.15f, 0, 0));
    // The first move only trips the drag watch, so this one is the first drag frame and has
    // already turned the portal once when the angle is read.
    f.Move(kA + Vector3(2, 0, 0));
    const float afterOne = Quaternion::Angle(f.portal1()->transform()->rotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_GT(afterOne, 0.5f);
    EXPECT_LT(afterOne, 2.5f) << "one frame at speed 1 closes about a sixtieth of 90°";
    f.w.Frames(59);  // held still for the rest of a second
    const float afterSecond = Quaternion::Angle(f.portal1()->transform()->rotation(), Quaternion::Euler(0, 90, 0));
    // If each frame closes a sixtieth of what is left, 60 frames turn 90 × (1 − (59/60)^60), about
    // 57°. A steady turn at the first frame's pace would have got to about 90°.
    EXPECT_GT(afterSecond, 40.0f);
    EXPECT_LT(afterSecond, 75.0f);
    ExpectAt(f.portal1(), kA, "turning in place");
    f.Up(kA + Vector3(2, 0, 0));
}

// Travel from the press, in whole pixels so the distances are exact.
TEST(TouchInput, DragStartsBeyondFivePixels) {
    struct Case {
        Vector2 travel;
        bool drags;
    };
    // The limit is on the straight distance and is strict: (3, 4) is exactly 5 and does not drag,
    // while (3, 4.01) does, although neither part alone is above 5.
    const std::vector<Case> cases = {
        {{5, 0}, false}, {{5.01f, 0}, true}, {{3, 4}, false}, {{3, 4.01f}, true}, {{0, -5}, false}, {{0, -6}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.travel.x << ", " << c.travel.y);
        FlowWorld f;
        f.Open("Scenes/LevelA.json");
        f.Tap(kA);
        Vector2 press = FlowWorld::Screen(kA + kLow);
        press = Vector2(std::round(press.x), std::round(press.y));
        f.DownPx(press);
        ASSERT_EQ(Selected(), 1);
        // Takes in the vibrations of the placement and the selection, so that just the drag's own
        // is compared below.
        const size_t before = f.Vibrations().size();
        f.MovePx(press + c.travel);
        // The watch notices the travel after the input of that frame has been handled, so the
        // effects of a drag need at least one more frame to show.
        f.w.Frames(3);  // held there
        EXPECT_EQ(f.input()->isDragging, c.drags);
        EXPECT_EQ(InteractLoop(), c.drags);
        EXPECT_EQ(Selected(), c.drags ? 0 : 1);
        EXPECT_EQ(f.Vibrations().size(), before + (c.drags ? 1 : 0));
        f.UpPx(press + c.travel);
        EXPECT_FALSE(InteractLoop());
    }
}

TEST(TouchInput, SelectedPortalLosesItsOutlineOnTheFirstDragFrame) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    f.Tap(kA);
    f.Tap(kB);
    f.Down(kA + kLow);
    EXPECT_TRUE(Outlined(f.portal1()));
    EXPECT_EQ(f.Vibrations().size(), 3u) << "selecting vibrates";
    f.Move(kA + kLow + Vector3(0.3f, 0, 0));  // the watch sees the travel after this frame's input
    EXPECT_TRUE(f.input()->isDragging);
    EXPECT_TRUE(Outlined(f.portal1())) << "the outline went before the first drag frame";
    EXPECT_FALSE(InteractLoop());
    f.w.Frames(1);  // the first drag frame
    EXPECT_FALSE(Outlined(f.portal1()));
    EXPECT_EQ(Selected(), 0);
    EXPECT_TRUE(InteractLoop());
    EXPECT_EQ(f.Vibrations().size(), 4u);
    // The pointer rests here, yet drag frames go on; none of them may vibrate again.
    f.w.Frames(5);
    EXPECT_EQ(f.Vibrations().size(), 4u) << "one vibration per drag";
    f.Up(kA + kLow + Vector3(0.3f, 0, 0));
    EXPECT_FALSE(InteractLoop());
    // The release clears both the portal and the grab offset, so the next drag cannot start from
    // leftovers of this one.
    EXPECT_EQ(f.input()->rotatingPortal.get(), nullptr);
    EXPECT_EQ(f.input()->objectOffset, Vector3::zero);
}

TEST(TouchInput, PressAndReleaseInOneFrameLeaveTheGestureOpen) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    f.Tap(kA);
    // Both events are queued before a single frame runs, so the input sees them together. A
    // handled release would have cleared rotatingPortal, so finding the twin there shows that just
    // the press was acted on.
    f.in().QueuePointerDown(FlowWorld::Screen(kB));
    f.in().QueuePointerUp(FlowWorld::Screen(kB));
    f.w.Frames(1);
    EXPECT_TRUE(f.portal2()->gameObject()->activeSelf()) << "the press placed the twin";
    EXPECT_EQ(f.input()->rotatingPortal.get(), f.portal2()) << "no release reset the gesture";
    EXPECT_EQ(f.Vibrations().size(), 2u);
}

TEST(TouchInput, ReleaseOverTheInterfaceIsIgnored) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    f.Tap(kA);
    f.Tap(kB);
    f.Down(kA + kLow);
    f.Move(kA + kLow + Vector3(0.15f, 0, 0));
    // The first drag frame, which takes the grab offset; the next move then shifts the portal by
    // 0.3.
    f.Move(kA + kLow + Vector3(0.6f, 0, 0));
    f.Move(kA + kLow + Vector3(0.9f, 0, 0));
    ASSERT_TRUE(InteractLoop());
    const Vector3 movedTo = f.portal1()->transform()->position();
    const Vector3 offset = f.input()->objectOffset;
    // A reset offset is zero, so the later comparison would prove nothing if it were zero already.
    ASSERT_GT(offset.sqrMagnitude(), 0.0f);

    // From here on the pointer is over the interface, where neither the drag nor the release is
    // handled, so the portal, the offset and the avatar's loop all stay as they were.
    f.MovePx(kOverPlay);
    f.UpPx(kOverPlay);
    EXPECT_TRUE(InteractLoop()) << "the release over the interface was handled";
    EXPECT_EQ(f.input()->rotatingPortal.get(), f.portal1());
    EXPECT_EQ(f.input()->objectOffset, offset);
    ExpectAt(f.portal1(), movedTo, "no drag frame over the interface");
    EXPECT_EQ(f.gc()->state, GameState::planning) << "a press elsewhere cannot click Play";

    // The release of this tap is away from the interface, so it is handled and closes the gesture
    // left open. Both portals are already placed, so the tap adds nothing.
    f.Tap(kEmpty);
    EXPECT_FALSE(InteractLoop());
    EXPECT_EQ(f.input()->rotatingPortal.get(), nullptr);
}

}  // namespace
}  // namespace zorvan::test::flow
