/*
 * Drives buttons with simulated mouse and touch input and checks when a click is counted, when a
 * button shows as pressed and which EventSystem is current. Menu sets up two counted buttons, and
 * Play feeds it a list of Steps, with an optional callback that changes the scene in the middle of
 * a press. The click rules sit in one table, where each row gets a new Menu and ends with both
 * counters and the pressed state compared.
 */
#include <functional>
#include <stdexcept>

#include "tests/engine/ui/UiTestWorld.h"

namespace zorvan::test::ui {
namespace {

using engine::Vector2;

// Play spans 100..300 x 100..200 with a label inside; Quit spans 100..300 x 300..400.
struct Menu {
    // The counters below are handed to AddButton by address, so a Menu is used where it was built
    // and not copied.
    UiWorld ui;
    engine::Canvas* canvas;
    engine::Button* play;
    engine::Button* quit;
    int playClicks = 0;
    int quitClicks = 0;

    Menu() {
        canvas = ui.AddCanvas("Menu");
        play = ui.AddButton("Play", canvas, {100, 100, 200, 100}, &playClicks);
        auto* label = ui.w.Create("Label", play->transform());
        // Placed within the button, it covers 120..220 x 120..170, so a press at (130, 130) meets
        // the label before the button behind it.
        UiWorld::Place(label, {20, 20, 100, 50});
        label->AddComponent<engine::Text>()->text = "Play";
        quit = ui.AddButton("Quit", canvas, {100, 300, 200, 100}, &quitClicks);
    }
};

// A Between step carries no position; it only marks when the callback runs.
struct Step {
    enum Kind { Down, Move, Up, DownUp, TouchDown, TouchUp, TouchTap, Between } kind;
    Vector2 at;
};

// Runs the steps in order. A list with a Between step needs a callback, since calling an empty
// std::function throws; without such a step it may be empty.
void Play(Menu& m, const std::vector<Step>& steps, const std::function<void(Menu&)>& between) {
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::Down: m.ui.Down(s.at); break;
            case Step::Move: m.ui.Move(s.at); break;
            case Step::Up: m.ui.Up(s.at); break;
            case Step::DownUp:
                // Both events are queued for the same frame, so the press and the release must
                // each be noticed even though no frame sees the button held.
                m.ui.Frame([&] {
                    m.ui.input.QueuePointerDown(s.at);
                    m.ui.input.QueuePointerUp(s.at);
                });
                break;
            // The finger id has to be the same for begin and end, or the release would belong to
            // another touch.
            case Step::TouchDown: m.ui.TouchDown(7, s.at); break;
            case Step::TouchUp: m.ui.TouchUp(7, s.at); break;
            case Step::TouchTap:
                m.ui.Frame([&] {
                    m.ui.QueueTouch(engine::InputState::EventKind::TouchBegin, 7, s.at);
                    m.ui.QueueTouch(engine::InputState::EventKind::TouchEnd, 7, s.at);
                });
                break;
            case Step::Between: between(m); break;
        }
    }
}

TEST(UiButton, ClickNeedsPressAndReleaseOverTheSameEnabledButton) {
    const Vector2 onPlay{150, 150}, onLabel{130, 130}, onQuit{150, 350}, away{400, 600};
    // The two callbacks have defaults, so a row that changes nothing can leave them out.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int play;
        int quit;
        std::function<void(Menu&)> setup = nullptr;
        std::function<void(Menu&)> between = nullptr;
    };
    // Each row gives the steps, then the expected clicks on Play and on Quit. Changes made before
    // the press are in setup, those made while the button is held are in between. The two
    // full-screen images differ only in raycastTarget: the first takes the press, the second lets
    // it through to Play.
    const std::vector<Case> cases = {
        {"press and release on it", {{Step::Down, onPlay}, {Step::Up, onPlay}}, 1, 0},
        {"release elsewhere", {{Step::Down, onPlay}, {Step::Up, away}}, 0, 0},
        {"press elsewhere, release on it", {{Step::Down, away}, {Step::Up, onPlay}}, 0, 0},
        {"press on one button, release on another", {{Step::Down, onPlay}, {Step::Up, onQuit}}, 0, 0},
        {"leave and come back before the release",
         {{Step::Down, onPlay}, {Step::Move, away}, {Step::Move, onPlay}, {Step::Up, onPlay}}, 1, 0},
        {"press and release on its label", {{Step::Down, onLabel}, {Step::Up, onLabel}}, 1, 0},
        {"down and up within one frame", {{Step::DownUp, onPlay}}, 1, 0},
        {"touch", {{Step::TouchDown, onPlay}, {Step::TouchUp, onPlay}}, 1, 0},
        {"touch released elsewhere", {{Step::TouchDown, onPlay}, {Step::TouchUp, away}}, 0, 0},
        {"touch that begins and ends within one frame", {{Step::TouchTap, onPlay}}, 1, 0},
        {"two clicks", {{Step::Down, onPlay}, {Step::Up, onPlay}, {Step::Down, onQuit}, {Step::Up, onQuit}}, 1, 1},
        {"not interactable", {{Step::Down, onPlay}, {Step::Up, onPlay}}, 0, 0, [](Menu& m) { m.play->interactable = false; }},
        {"made not interactable while held",
         {{Step::Down, onPlay}, {Step::Between, {}}, {Step::Up, onPlay}}, 0, 0, nullptr,
         [](Menu& m) { m.play->interactable = false; }},
        {"button component disabled", {{Step::Down, onPlay}, {Step::Up, onPlay}}, 0, 0, [](Menu& m) { m.play->set_enabled(false); }},
        {"canvas disabled", {{Step::Down, onPlay}, {Step::Up, onPlay}}, 0, 0, [](Menu& m) { m.canvas->set_enabled(false); }},
        {"canvas disabled while held",
         {{Step::Down, onPlay}, {Step::Between, {}}, {Step::Up, onPlay}}, 0, 0, nullptr,
         [](Menu& m) { m.canvas->set_enabled(false); }},
        {"canvas object inactive", {{Step::Down, onPlay}, {Step::Up, onPlay}}, 0, 0,
         [](Menu& m) { m.canvas->gameObject()->SetActive(false); }},
        {"covered by a higher canvas", {{Step::Down, onPlay}, {Step::Up, onPlay}}, 0, 0,
         [](Menu& m) { m.ui.AddImage("Blocker", m.ui.AddCanvas("Dialog", 1), {0, 0, 540, 960}); }},
        {"under a higher canvas's decoration", {{Step::Down, onPlay}, {Step::Up, onPlay}}, 1, 0,
         [](Menu& m) { m.ui.AddImage("Veil", m.ui.AddCanvas("Dialog", 1), {0, 0, 540, 960})->raycastTarget = false; }},
        {"no event system", {{Step::Down, onPlay}, {Step::Up, onPlay}}, 0, 0, [](Menu& m) { m.ui.events->set_enabled(false); }},
    };
    for (const Case& c : cases) {
        // A new Menu for each row starts the counters at zero and keeps a disabled button or
        // canvas from leaking into the next row.
        Menu m;
        if (c.setup) c.setup(m);
        Play(m, c.steps, c.between);
        EXPECT_EQ(m.playClicks, c.play) << c.name;
        EXPECT_EQ(m.quitClicks, c.quit) << c.name;
        // Holds for each row, including those where the release missed the button or the button
        // was switched off while held.
        EXPECT_FALSE(m.play->isPressed()) << c.name;
    }
}

TEST(UiButton, ShowsPressedOnlyWhileHeld) {
    Menu m;
    m.ui.Down({150, 150});
    EXPECT_TRUE(m.play->isPressed());
    EXPECT_FALSE(m.quit->isPressed());
    // Leaving the button does not end the press; this point is over neither button, and only the
    // release there clears the state.
    m.ui.Move({400, 600});
    EXPECT_TRUE(m.play->isPressed());
    m.ui.Up({400, 600});
    EXPECT_FALSE(m.play->isPressed());
}

TEST(UiButton, FaultyListenerIsContainedAndTheOthersStillRun) {
    Menu m;
    // The throwing listener is added before the one below, so that one runs only if the exception
    // is caught for each listener and not around the whole list.
    m.play->onClick.AddListener([] { throw std::runtime_error("listener broke"); });
    int after = 0;
    m.play->onClick.AddListener([&after] { ++after; });
    m.ui.Down({150, 150});
    m.ui.Up({150, 150});
    EXPECT_EQ(m.playClicks, 1);
    EXPECT_EQ(after, 1);
    bool logged = false;
    // The exception may not vanish silently: its text has to reach the log.
    for (const std::string& msg : m.ui.w.log.Messages()) logged = logged || msg.find("listener broke") != std::string::npos;
    EXPECT_TRUE(logged);
    // A second click on another button shows that input handling goes on after the exception.
    m.ui.Down({150, 350});
    m.ui.Up({150, 350});
    EXPECT_EQ(m.quitClicks, 1);
}

TEST(UiEventSystem, CurrentIsTheMostRecentlyEnabled) {
    UiWorld ui;
    engine::EventSystem* first = ui.events;
    engine::EventSystem* second = ui.w.Create("Second")->AddComponent<engine::EventSystem>();
    EXPECT_EQ(engine::EventSystem::current(), second);
    // Disabling the current system hands the role back to the one enabled before it.
    second->set_enabled(false);
    EXPECT_EQ(engine::EventSystem::current(), first);
    // Switching first off and on while second is off, then enabling second, makes second the
    // latest again.
    first->set_enabled(false);
    first->set_enabled(true);
    second->set_enabled(true);
    EXPECT_EQ(engine::EventSystem::current(), second);
    // Deactivating the object counts like disabling the component.
    second->gameObject()->SetActive(false);
    EXPECT_EQ(engine::EventSystem::current(), first);
    // Second still exists but its object is inactive, so nothing is left to be current. The
    // pointer first must not be used after this.
    engine::Object::DestroyImmediate(first->gameObject());
    EXPECT_EQ(engine::EventSystem::current(), nullptr);
}

}  // namespace
}  // namespace zorvan::test::ui
