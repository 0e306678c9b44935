/*
 * Records which pointer hooks fire, in what order and with what data, while scripted presses,
 * drags and releases run through the UI. Recorder turns each callback into a line of text, and
 * Board places one on a card and another on the canvas behind it, both writing to one shared list.
 * Comparing that list with the expected lines checks receiver, order, position, delta and pointer
 * id at once. One test listens through EventTrigger instead, and the last destroys the pressed
 * card halfway.
 */
#include <functional>
#include <sstream>

#include "engine/ui/PointerEvents.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace zorvan::test::ui {
namespace {

using engine::PointerEventData;
using engine::Vector2;

std::string Describe(const char* kind, const PointerEventData& e) {
    std::ostringstream s;
    s << kind << " at " << e.position.x << "," << e.position.y;
    // The delta is written only when it is not zero, so an expected line without "moved" also
    // asserts that the event carried no movement.
    if (e.delta != Vector2::zero) s << " moved " << e.delta.x << "," << e.delta.y;
    s << " from " << e.pressPosition.x << "," << e.pressPosition.y << " id " << e.pointerId;
    return s.str();
}

// Both tag and out must be set before any event arrives, since Note writes through out without
// checking it.
class Recorder : public engine::Behaviour, public engine::PointerHandler {
public:
    std::string tag;
    std::vector<std::string>* out = nullptr;
    bool throwOnDown = false;
    void OnPointerDown(const PointerEventData& e) override {
        // Recorded before the throw, so the log shows that the call arrived even when the handler
        // then fails.
        Note("down", e);
        if (throwOnDown) throw std::runtime_error("handler broke");
    }
    void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(const PointerEventData& e) override { Note("begin", e); }
    void OnDrag(const PointerEventData& e) override { Note("drag", e); }
    void OnEndDrag(const PointerEventData& e) override { Note("end", e); }

private:
    void Note(const char* kind, const PointerEventData& e) { out->push_back(tag + " " + Describe(kind, e)); }
};

// A card (100..300 x 100..300) whose only graphic is a child image; the handler sits on the card.
struct Board {
    UiWorld ui;
    std::vector<std::string> events;
    Recorder* card;
    Recorder* table;
    engine::Image* face;

    Board() {
        engine::Canvas* canvas = ui.AddCanvas("Board");
        // The table's recorder shares its object with the canvas, which has no graphic. It
        // therefore hears something only when an event climbs up from a graphic below it.
        table = canvas->gameObject()->AddComponent<Recorder>();
        table->tag = "table";
        table->out = &events;
        engine::GameObject* cardObject = ui.w.Create("Card", canvas->transform());
        UiWorld::Place(cardObject, {100, 100, 200, 200});
        card = cardObject->AddComponent<Recorder>();
        card->tag = "card";
        card->out = &events;
        face = ui.AddImage("Face", card, {0, 0, 200, 200});
    }
};

// A move of 5,2 stays a tap, while 20 pixels start a drag, with begin and the first drag sent in
// the same step. On release the order is up, click, end. The click depends on releasing over the
// pressed card and not on the absence of a drag: it comes at 190,160 but not at 450,160. Up and
// end reach the card in both cases.
TEST(UiPointerEvents, HooksFollowPressDragAndRelease) {
    struct Case {
        const char* name;
        std::vector<std::pair<char, Vector2>> steps;  // d(own), m(ove), u(p)
        std::vector<std::string> expected;
        // Runs on the finished board before the first step.
        std::function<void(Board&)> setup = nullptr;
    };
    const std::vector<Case> cases = {
        {"tap", {{'d', {150, 150}}, {'u', {150, 150}}},
         {"card down at 150,150 from 150,150 id -1", "card up at 150,150 from 150,150 id -1", "card click at 150,150 from 150,150 id -1"}},
        {"wobble under the drag threshold", {{'d', {150, 150}}, {'m', {155, 152}}, {'u', {155, 152}}},
         {"card down at 150,150 from 150,150 id -1", "card up at 155,152 from 150,150 id -1", "card click at 155,152 from 150,150 id -1"}},
        {"drag and release on the card",
         {{'d', {150, 150}}, {'m', {170, 150}}, {'m', {190, 160}}, {'u', {190, 160}}},
         {"card down at 150,150 from 150,150 id -1", "card begin at 170,150 moved 20,0 from 150,150 id -1",
          "card drag at 170,150 moved 20,0 from 150,150 id -1", "card drag at 190,160 moved 20,10 from 150,150 id -1",
          "card up at 190,160 from 150,150 id -1", "card click at 190,160 from 150,150 id -1", "card end at 190,160 from 150,150 id -1"}},
        {"drag off the card and release outside",
         {{'d', {150, 150}}, {'m', {450, 150}}, {'u', {450, 160}}},
         {"card down at 150,150 from 150,150 id -1", "card begin at 450,150 moved 300,0 from 150,150 id -1",
          "card drag at 450,150 moved 300,0 from 150,150 id -1", "card drag at 450,160 moved 0,10 from 150,150 id -1",
          "card up at 450,160 from 150,150 id -1", "card end at 450,160 from 150,150 id -1"}},
        {"a press on no graphic reaches no handler, not even the canvas's",
         {{'d', {400, 600}}, {'u', {400, 600}}}, {}},
        {"a disabled handler passes the event up",
         {{'d', {150, 150}}, {'u', {150, 150}}},
         {"table down at 150,150 from 150,150 id -1", "table up at 150,150 from 150,150 id -1", "table click at 150,150 from 150,150 id -1"},
         [](Board& b) { b.card->set_enabled(false); }},
        {"a faulty handler loses only its own call",
         {{'d', {150, 150}}, {'u', {150, 150}}},
         {"card down at 150,150 from 150,150 id -1", "card up at 150,150 from 150,150 id -1", "card click at 150,150 from 150,150 id -1"},
         [](Board& b) { b.card->throwOnDown = true; }},
    };
    for (const Case& c : cases) {
        Board b;
        if (c.setup) c.setup(b);
        // An up step can carry movement too. Going from 450,150 to a release at 450,160 first
        // sends a drag with delta 0,10, and the up that follows reports none.
        for (auto& [kind, at] : c.steps) {
            if (kind == 'd') b.ui.Down(at);
            if (kind == 'm') b.ui.Move(at);
            if (kind == 'u') b.ui.Up(at);
        }
        EXPECT_EQ(b.events, c.expected) << c.name;
    }
}

// The sequence matches that of a mouse drag released on the card; just the id differs, 2 here
// instead of the mouse's -1.
TEST(UiPointerEvents, TouchEventsCarryTheFingerId) {
    Board b;
    b.ui.TouchDown(2, {150, 150});
    b.ui.Frame([&] { b.ui.QueueTouch(engine::InputState::EventKind::TouchMove, 2, {150, 180}); });
    b.ui.TouchUp(2, {150, 180});
    const std::vector<std::string> expected = {
        "card down at 150,150 from 150,150 id 2", "card begin at 150,180 moved 0,30 from 150,150 id 2",
        "card drag at 150,180 moved 0,30 from 150,150 id 2", "card up at 150,180 from 150,150 id 2",
        "card click at 150,180 from 150,150 id 2", "card end at 150,180 from 150,150 id 2"};
    EXPECT_EQ(b.events, expected);
}

// No click is expected, because the handle ends at x = 100 and the release happens at 200. The up
// and drag events have no listener here, so their absence from the list says nothing about them.
TEST(UiPointerEvents, EventTriggerRaisesItsEventsForCode) {
    UiWorld ui;
    engine::Image* handle = ui.AddImage("Handle", ui.AddCanvas("Hud"), {0, 0, 100, 100});
    auto* trigger = handle->gameObject()->AddComponent<engine::EventTrigger>();
    std::vector<std::string> seen;
    // Builds a listener that reads eventData at the moment the event is raised, not when it is
    // registered. The inner lambda copies kind because that parameter is gone once note returns;
    // seen is captured by reference, so it has to outlive every event.
    auto note = [&](const char* kind) { return [&seen, trigger, kind] { seen.push_back(Describe(kind, trigger->eventData())); }; };
    trigger->onPointerDown.AddListener(note("down"));
    trigger->onBeginDrag.AddListener(note("begin"));
    trigger->onEndDrag.AddListener(note("end"));
    trigger->onPointerClick.AddListener(note("click"));
    ui.Down({50, 50});
    ui.Move({80, 50});
    ui.Up({200, 50});
    const std::vector<std::string> expected = {"down at 50,50 from 50,50 id -1", "begin at 80,50 moved 30,0 from 50,50 id -1",
                                               "end at 200,50 from 50,50 id -1"};
    EXPECT_EQ(seen, expected);
}

TEST(UiPointerEvents, DestroyingThePressedObjectMidPressIsHarmless) {
    Board b;
    b.ui.Down({150, 150});
    // Destroying the card takes its child image with it, so both the pressed graphic and its
    // handler are gone while the button is still down.
    engine::Object::DestroyImmediate(b.card->gameObject());
    b.ui.Move({200, 200});
    b.ui.Up({200, 200});
    // Nothing follows the first line: the rest of the press is not passed on to the table,
    // although its recorder is still alive.
    EXPECT_EQ(b.events, std::vector<std::string>{"card down at 150,150 from 150,150 id -1"});
}

}  // namespace
}  // namespace zorvan::test::ui
