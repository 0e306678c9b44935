/*
 * Checks that game code asking in Update whether the pointer is over the UI gets an answer
 * matching what the UI did with that frame's input. A probe behaviour stores one record per
 * Update: the answer for the primary pointer, the answer for a chosen pointer id, and the clicks
 * delivered so far. Each case plays a few frames of input and compares the three recorded columns.
 * The button hides its own menu when clicked, so the answer has to survive the UI changing under
 * the pointer.
 */
#include <functional>

#include "tests/engine/ui/UiTestWorld.h"

namespace zorvan::test::ui {
namespace {

using engine::Vector2;

// What the game's touch input sees in Update: whether the UI owns the pointer, and how many
// clicks the UI has delivered by then.
class OverProbe : public engine::Behaviour {
public:
    int finger = 0;
    // Points at the counter the button increments; it must be set before the first Update, which
    // reads it unchecked.
    const int* clicks = nullptr;
    struct Seen {
        bool primary;
        bool finger;
        int clicks;
    };
    std::vector<Seen> seen;
    void Update() override {
        engine::EventSystem* es = engine::EventSystem::current();
        seen.push_back({es->IsPointerOverGameObject(), es->IsPointerOverGameObject(finger), *clicks});
    }
};

// Play spans 100..300 x 100..200; its click hides the whole menu, as a menu's Play does.
struct Case {
    const char* name;
    std::function<void(UiWorld&)> frames;  // each step is one frame
    int finger;
    // This and the two lists below hold one entry per frame played, so a frame too many or too few
    // also fails the comparison.
    std::vector<bool> primary;
    std::vector<bool> byFinger;
    std::vector<int> clicks;
};

TEST(UiPointerOver, AgreesWithWhatTheUiActedOnThisFrame) {
    const Vector2 onPlay{150, 150}, away{400, 600};
    using K = engine::InputState::EventKind;
    const std::vector<Case> cases = {
        {"mouse press and release over the button",
         [&](UiWorld& ui) {
             // The click arrives in the second frame, before Update, and hides the menu, yet that
             // frame still counts as over the UI. Otherwise the tap that pressed Play would also
             // reach the game. The third frame reports false.
             ui.Down(onPlay);
             ui.Up(onPlay);
             ui.w.Frames(1);
         },
         engine::kMousePointerId, {true, true, false}, {true, true, false}, {0, 1, 1}},
        {"mouse press and release outside",
         [&](UiWorld& ui) {
             ui.Down(away);
             ui.Up(away);
         },
         engine::kMousePointerId, {false, false}, {false, false}, {0, 0}},
        {"mouse hovering without a press", [&](UiWorld& ui) { ui.Move(onPlay); }, engine::kMousePointerId, {true}, {true}, {0}},
        {"touch over the button",
         [&](UiWorld& ui) {
             ui.TouchDown(3, onPlay);
             ui.TouchUp(3, onPlay);
         },
         3, {true, true}, {true, true}, {0, 1}},
        {"touch outside",
         [&](UiWorld& ui) {
             ui.TouchDown(3, away);
             ui.TouchUp(3, away);
         },
         3, {false, false}, {false, false}, {0, 0}},
        {"asking about another finger", [&](UiWorld& ui) { ui.TouchDown(3, onPlay); }, 4, {true}, {false}, {0}},
        {"touch tapped within one frame",
         [&](UiWorld& ui) {
             // Begin and end share one frame, so a single record has to show both the click and
             // the pointer being over the UI.
             ui.Frame([&] {
                 ui.QueueTouch(K::TouchBegin, 5, onPlay);
                 ui.QueueTouch(K::TouchEnd, 5, onPlay);
             });
         },
         5, {true}, {true}, {1}},
        {"touch outside while the mouse rests on the button",
         [&](UiWorld& ui) {
             // The new touch becomes the primary pointer, so the plain query turns false while
             // asking for the mouse by id still gives true.
             ui.Move(onPlay);
             ui.TouchDown(3, away);
         },
         engine::kMousePointerId, {true, false}, {true, true}, {0, 0}},
    };
    for (const Case& c : cases) {
        UiWorld ui;
        engine::Canvas* canvas = ui.AddCanvas("Menu");
        int clicks = 0;
        engine::Button* play = ui.AddButton("Play", canvas, {100, 100, 200, 100}, &clicks);
        play->onClick.AddListener([canvas] { canvas->gameObject()->SetActive(false); });
        auto* probe = ui.w.Create("TouchInput")->AddComponent<OverProbe>();
        probe->finger = c.finger;
        probe->clicks = &clicks;
        ui.w.Frames(1);  // Start
        // The probe already updates during the warm-up frame, so that record is dropped to line
        // the rest up with the case's steps.
        probe->seen.clear();

        c.frames(ui);
        std::vector<bool> primary, byFinger;
        std::vector<int> seenClicks;
        for (auto& s : probe->seen) {
            primary.push_back(s.primary);
            byFinger.push_back(s.finger);
            seenClicks.push_back(s.clicks);
        }
        EXPECT_EQ(primary, c.primary) << c.name;
        EXPECT_EQ(byFinger, c.byFinger) << c.name;
        EXPECT_EQ(seenClicks, c.clicks) << c.name;
    }
}

}  // namespace
}  // namespace zorvan::test::ui
