/*
 * Tests scripted input from text to game code. The parse tests turn script text into a list of
 * timed events, or into one message that names the file and line, and touch no running world. The
 * play tests run the same parser, hand the result to the player module of a test world and step
 * frames, while a watcher component notes what Update sees through Input. Lookups that would need
 * a camera or a UI are replaced by small functions, so the expected lines can be worked out by
 * hand. Frame numbers follow from script times at 60 frames a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputState.h"
#include "tests/engine/core/CoreTestTypes.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::Hook;
using Lines = std::vector<std::string>;

namespace {

std::string Point(Vector3 p) {
    char b[64];
    std::snprintf(b, sizeof b, "(%g,%g)", std::round(p.x * 100) / 100, std::round(p.y * 100) / 100);
    return b;
}

TEST(InputScriptParseTest, ReadsEveryEventKindAndPointForm) {
    const std::string text =
        "# a level's solution\n"
        "\n"
        "0     down 10 20\n"
        "0.05  move screen 30 40   # same as without 'screen'\n"
        "0.1   up\n"
        "0.2   up 5 6\n"
        "0.25  tap world 1.5 -2 0\n"
        "0.3   drag 0 0 to ui Goal over 0.25\n"
        "0.6   key Space\n"
        "0.7   keydown F3\n"
        "0.8   keyup Alpha1\n"
        "0.9   tap ui PlayButton\n"
        "1     pause\n"
        "1.5   resume\n"
        "2     quit\n";
    InputScript s;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, "Levels/1.input", s, error)) << error;
    using K = ScriptEvent::Kind;
    using P = ScriptPoint::Kind;
    // Must stop the test on a mismatch, because the loop and the checks below index events without
    // testing the size.
    ASSERT_EQ(s.events.size(), 13u);
    EXPECT_EQ(s.file, "Levels/1.input");
    struct Want {
        K kind;
        double time;
        int line;
    };
    // Kind, time and source line for the events in script order. Both 'up' forms share one kind
    // and differ in their point, which is checked further down.
    const std::vector<Want> want = {{K::Down, 0, 3},     {K::Move, 0.05, 4},   {K::Up, 0.1, 5},      {K::Up, 0.2, 6},
                                    {K::Tap, 0.25, 7},   {K::Drag, 0.3, 8},    {K::KeyPress, 0.6, 9}, {K::KeyDown, 0.7, 10},
                                    {K::KeyUp, 0.8, 11}, {K::Tap, 0.9, 12},    {K::Pause, 1, 13},    {K::Resume, 1.5, 14},
                                    {K::Quit, 2, 15}};
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(s.events[i].kind, want[i].kind) << i;
        EXPECT_DOUBLE_EQ(s.events[i].time, want[i].time) << i;
        EXPECT_EQ(s.events[i].line, want[i].line) << i;
    }
    EXPECT_EQ(s.events[0].point.kind, P::Screen);
    EXPECT_EQ(s.events[0].point.value, Vector3(10, 20, 0));
    EXPECT_EQ(s.events[1].point.value, Vector3(30, 40, 0));
    // A missing point is marked by NaN in x. NaN compares unequal even to itself, so this has to
    // be tested with isnan and not with an equality check.
    EXPECT_TRUE(std::isnan(s.events[2].point.value.x)) << "a bare 'up' releases where the pointer is";
    EXPECT_EQ(s.events[3].point.value, Vector3(5, 6, 0));
    EXPECT_EQ(s.events[4].point.kind, P::World);
    EXPECT_EQ(s.events[4].point.value, Vector3(1.5f, -2, 0));
    // A drag holds its start in point and its end in to, and the two may be of different forms:
    // here screen numbers lead to a UI element.
    EXPECT_EQ(s.events[5].point.value, Vector3(0, 0, 0));
    EXPECT_EQ(s.events[5].to.kind, P::UiElement);
    EXPECT_EQ(s.events[5].to.element, "Goal");
    EXPECT_DOUBLE_EQ(s.events[5].duration, 0.25);
    EXPECT_EQ(s.events[6].key, KeyCode::Space);
    EXPECT_EQ(s.events[7].key, KeyCode::F3);
    EXPECT_EQ(s.events[8].key, KeyCode::Alpha1);
    EXPECT_EQ(s.events[9].point.element, "PlayButton");
}

TEST(InputScriptParseTest, FaultsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* error;  // the whole message
    };
    // The last two cases cover time order. The limit is the end of the previous event, not its
    // start: a drag at 0 over 1 runs until 1, so a tap at 0.5 is refused just as it is after a tap
    // at 1.
    const std::vector<Case> cases = {
        {"# header\nsoon tap 1 2\n", "t.input:2: expected a time in seconds, found 'soon'"},
        {"-1 tap 1 2\n", "t.input:1: expected a time in seconds, found '-1'"},
        {"0.5\n", "t.input:1: expected an event after the time"},
        {"0.5 hop 1 2\n", "t.input:1: unknown event 'hop'"},
        {"0.5 tap 1\n", "t.input:1: expected two screen numbers X Y"},
        {"0.5 tap 1 two\n", "t.input:1: expected two screen numbers X Y"},
        {"0.5 tap world 1 2\n", "t.input:1: expected three numbers after 'world'"},
        {"0.5 tap ui\n", "t.input:1: expected a UI element name after 'ui'"},
        {"0.5 tap 1 2 3\n", "t.input:1: unexpected '3' at the end of the line"},
        {"0.5 drag 1 2 3 4 over 1\n", "t.input:1: expected 'to' in a drag"},
        {"0.5 drag 1 2 to 3 4\n", "t.input:1: expected 'over <seconds>' with a positive duration at the end of a drag"},
        {"0.5 drag 1 2 to 3 4 over 0\n", "t.input:1: expected 'over <seconds>' with a positive duration at the end of a drag"},
        {"0.5 key Banana\n", "t.input:1: unknown key 'Banana'"},
        {"0.5 key\n", "t.input:1: expected a key name"},
        {"0.5 pause now\n", "t.input:1: unexpected 'now' at the end of the line"},
        {"1 tap 1 2\n\n# later\n0.5 tap 1 2\n",
         "t.input:4: event at 0.5 s is out of time order (the previous event runs until 1.000000 s)"},
        {"0 drag 0 0 to 9 9 over 1\n0.5 tap 1 1\n",
         "t.input:2: event at 0.5 s is out of time order (the previous event runs until 1.000000 s)"},
    };
    for (const Case& c : cases) {
        InputScript s;
        std::string error;
        // The script and the error string are new for each case, so no message can carry over from
        // the case before.
        EXPECT_FALSE(ParseInputScript(c.text, "t.input", s, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Equal times are in order; a drag's end may meet the next event.
    InputScript s;
    std::string error;
    EXPECT_TRUE(ParseInputScript("0 tap 1 1\n0 tap 2 2\n0 drag 0 0 to 1 1 over 1\n1 tap 3 3\n", "t.input", s, error)) << error;
}

// A file that cannot be opened has no line to name, so the message holds the path alone. A file
// that opens but does not parse gets its path as the prefix, and its good first line shows that
// the count reaches 2.
TEST(InputScriptParseTest, LoadingAMissingFileIsAnError) {
    InputScript s;
    std::string error;
    EXPECT_FALSE(LoadInputScript("/nonexistent/x.input", s, error));
    EXPECT_EQ(error, "/nonexistent/x.input: cannot open the input file");
    zorvan::test::TempDir dir;
    dir.Write("bad.input", "0 tap 1 2\n0.5 wave\n");
    EXPECT_FALSE(LoadInputScript(dir.File("bad.input"), s, error));
    EXPECT_EQ(error, dir.File("bad.input") + ":2: unknown event 'wave'");
}

// Collects pointer, key, application and error reports in one list, in the order in which they
// happen, so one comparison checks both content and sequence.
class InputScriptPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        player = w.rt().module<InputScriptPlayer>();
        ASSERT_NE(player, nullptr);
        // Stands in for a camera with a scale of ten: world (1, 2, 3) becomes screen (10, 20). A
        // negative z gives no point, which the player reports as an error.
        player->worldToScreen = [](Vector3 p) -> std::optional<Vector2> {
            if (p.z < 0) return std::nullopt;  // behind the camera
            return Vector2(p.x * 10, p.y * 10);
        };
        // Knows a single element, at (270, 900). Another name gives no point and leads to the
        // error about a missing UI element.
        player->uiElementCenter = [](const std::string& name) -> std::optional<Vector2> {
            if (name == "PlayButton") return Vector2(270, 900);
            return std::nullopt;
        };
        // Whatever is neither Pause nor Resume is written as quit, so a new application event kind
        // would need its own branch here.
        player->onApplicationEvent = [this](const ScriptEvent& e) {
            const char* k = e.kind == ScriptEvent::Kind::Pause ? "pause" : e.kind == ScriptEvent::Kind::Resume ? "resume" : "quit";
            seen.push_back(std::to_string(Time::frameCount()) + " " + k);
        };
        // Errors are noted without a frame number, unlike the other entries, so the expected error
        // lines have none either.
        player->onError = [this](const std::string& e) { seen.push_back("error " + e); };
        // What game code sees in Update; only frames where something happens.
        w.Create("watcher")->AddComponent<Hook>()->onUpdate = [this](Hook&) {
            // Parts are added in a fixed order, buttons first, then position, then keys. A press
            // that also moves the pointer therefore reads "1 down at (10,20)".
            std::string s;
            if (Input::GetMouseButtonDown(0)) s += " down";
            if (Input::GetMouseButtonUp(0)) s += " up";
            // The position is written only when it differs from the one seen in the previous
            // update, which is why the release of a tap reads "13 up" with no point.
            if (Input::mousePosition() != last) s += " at " + Point(Input::mousePosition());
            for (KeyCode k : {KeyCode::Space, KeyCode::A}) {
                if (Input::GetKeyDown(k)) s += " " + std::string(KeyCodeName(k)) + "-down";
                if (Input::GetKeyUp(k)) s += " " + std::string(KeyCodeName(k)) + "-up";
            }
            last = Input::mousePosition();
            if (!s.empty()) seen.push_back(std::to_string(Time::frameCount()) + s);
        };
    }
    // A failed assertion returns from this helper alone, not from the calling test; nothing is
    // then played and the comparison in the test fails too. The name play.input is the prefix of
    // errors reported during play.
    void Play(const std::string& text) {
        InputScript s;
        std::string error;
        ASSERT_TRUE(ParseInputScript(text, "play.input", s, error)) << error;
        player->Play(std::move(s));
    }
    zorvan::test::TestWorld w;
    InputScriptPlayer* player = nullptr;
    Lines seen;
    Vector3 last;
};

// An event at time t shows on frame t * 60, and time 0 shows on frame 1: 0.05 gives frame 3 and
// 1.1 gives frame 66. The drag lasts 0.1 s, or six frames, so from frame 18 to 24 it moves by a
// sixth of (100, 200) at a time, first to (16.67, 33.33). A key press, like a tap, is released one
// frame later.
TEST_F(InputScriptPlayTest, ReplaysEveryEventKindInStepWithGameTime) {
    Play("0.0 down 10 20\n"
         "0.05 move screen 30 40\n"
         "0.1 up\n"
         "0.2 tap world 1 2 3\n"
         "0.3 drag 0 0 to 100 200 over 0.1\n"
         "0.5 key Space\n"
         "0.6 keydown A\n"
         "0.7 keyup A\n"
         "0.8 tap ui PlayButton\n"
         "0.9 pause\n"
         "1.0 resume\n"
         "1.1 quit\n");
    // Runs past the last event on frame 66, so the player has had the chance to finish.
    w.Frames(70);
    EXPECT_EQ(seen, (Lines{
                        "1 down at (10,20)",
                        "3 at (30,40)",
                        "6 up",                         // released where the pointer was
                        "12 down at (10,20)",           // world (1, 2, 3) through the camera
                        "13 up",                        // a tap releases on the next frame
                        "18 down at (0,0)",
                        "19 at (16.67,33.33)",
                        "20 at (33.33,66.67)",
                        "21 at (50,100)",
                        "22 at (66.67,133.33)",
                        "23 at (83.33,166.67)",
                        "24 up at (100,200)",
                        "30 Space-down",
                        "31 Space-up",
                        "36 A-down",
                        "42 A-up",
                        "48 down at (270,900)",
                        "49 up",
                        "54 pause",
                        "60 resume",
                        "66 quit",
                    }));
    EXPECT_TRUE(player->finished());
}

// A point is resolved when its event is due, not while parsing, so the script is accepted and the
// faults come during play. The failed taps send no press or release, and the script carries on:
// the tap at 0.2 s still lands on frame 12.
TEST_F(InputScriptPlayTest, PointsThatCannotBeResolvedAreReportedWithTheirLine) {
    Play("0 tap world 1 1 -5\n"
         "0.1 tap ui Missing\n"
         "0.2 tap 1 1\n");
    w.Frames(15);
    EXPECT_EQ(seen, (Lines{
                        "error play.input:1: the world point cannot be seen by a main camera",
                        "error play.input:2: no visible UI element named 'Missing'",
                        "12 down at (1,1)",
                        "13 up",
                    }));
}

// With 30 frames already run, an event at 0.1 s is due six frames after Play, on frame 36. Were
// time counted from the start of the world, the tap would already be overdue and would come
// earlier.
TEST_F(InputScriptPlayTest, TimeIsCountedFromWhenPlayStarts) {
    w.Frames(30);
    Play("0.1 tap 5 5\n");
    w.Frames(10);
    EXPECT_EQ(seen, (Lines{"36 down at (5,5)", "37 up"}));
}

}  // namespace
