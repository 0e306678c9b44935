/*
 * Compiled solutions are checked by reading them back: each case builds a Plan, passes it to
 * CompileSolution, and parses the resulting text into events. Gesture counts and seconds come from
 * the Solution itself, while kinds, positions and times come from the parsed script, so the writer
 * and the parser must agree. The cases cover plain taps, a turned portal and a portal dragged
 * after Play. The last one also compares its timing with the script a trial of the same plan would
 * run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/solver/Gestures.h"
#include "engine/input/InputScript.h"

namespace {

using namespace zorvan::solver;
using Kind = engine::ScriptEvent::Kind;

LevelInfo Info() {
    LevelInfo info;
    // A turn is pressed at this offset from the portal's centre. With a portal at (0.5, 4) the
    // finger goes down at (0.5, 4.95), which the turn test expects.
    info.turnPressX = 0;
    info.turnPressY = 0.95;
    return info;
}

engine::InputScript Parse(const std::string& text) {
    engine::InputScript script;
    std::string error;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a parse failure is
    // recorded and the script is returned anyway. The callers' ASSERT on the event count stops
    // them before they index into it.
    EXPECT_TRUE(engine::ParseInputScript(text, "solution", script, error)) << error << "\n" << text;
    return script;
}

TEST(CompileSolution, TwoTapsAndPlayWhenNothingTurns) {
    Plan p;
    p.a = {-1.5, 1.3, 0};
    p.b = {0.5, 4, 0};
    Solution s = CompileSolution(p, {}, Info(), "why it works");
    EXPECT_EQ(s.gestures, 3);
    EXPECT_EQ(s.gestureSeconds, 0);
    EXPECT_EQ(s.script.rfind("# why it works\n", 0), 0u) << s.script;
    auto script = Parse(s.script);
    ASSERT_EQ(script.events.size(), 3u);
    EXPECT_EQ(script.events[0].kind, Kind::Tap);
    EXPECT_EQ(script.events[1].kind, Kind::Tap);
    EXPECT_EQ(script.events[2].point.element, "PlayButton");
    EXPECT_TRUE(TurnedPortals(p).empty());
}

TEST(CompileSolution, ATurnPressesTheTopAndHoldsTheFingerWhereTheExitShouldPoint) {
    Plan p;
    p.a = {-1.5, 1.3, 0};
    p.b = {0.5, 4, 225};
    ASSERT_EQ(TurnedPortals(p), std::vector<int>{1});
    // The finger asks for an exit at 230 degrees: the portal's top then points at 320.
    Solution s = CompileSolution(p, {TurnGesture{1, 1.3, 230, 2.0}}, Info(), "");
    // Two taps, one turn and Play make four gestures but six events, because the turn alone is a
    // Down, a Move and an Up.
    EXPECT_EQ(s.gestures, 4);
    EXPECT_NEAR(s.gestureSeconds, 1.4, 1e-9);
    auto script = Parse(s.script);
    ASSERT_EQ(script.events.size(), 6u) << s.script;
    const auto& down = script.events[2];
    EXPECT_EQ(down.kind, Kind::Down);
    EXPECT_FLOAT_EQ(down.point.value.x, 0.5f);
    EXPECT_FLOAT_EQ(down.point.value.y, 4.95f) << "pressed at the top of the untouched portal";
    const auto& move = script.events[3];
    EXPECT_EQ(move.kind, Kind::Move);
    // The exit asked for is 230 degrees and the top leads it by 90, so the finger stands at 320
    // degrees, 2 units out: about (2.03, 2.71). The tolerance leaves room for coordinates written
    // with two decimals.
    EXPECT_NEAR(move.point.value.x, 0.5 + 2.0 * std::cos(320 * M_PI / 180), 0.006);
    EXPECT_NEAR(move.point.value.y, 4.0 + 2.0 * std::sin(320 * M_PI / 180), 0.006);
    EXPECT_EQ(script.events[4].kind, Kind::Up);
    EXPECT_NEAR(script.events[4].time - move.time, 1.3, 1e-9);
    EXPECT_GT(script.events[5].time, script.events[4].time) << "Play after the turn";
}

TEST(CompileSolution, AMoveDragsThePortalFromWhereItStandsOnTheSameFrameAsATrial) {
    Plan p;
    p.a = {-0.5, 1, 0};
    p.b = {2, 4.6, 0};
    p.hasMove = true;
    p.move = {0, 0.9, -0.5, 7};
    Solution s = CompileSolution(p, {}, Info(), "");
    EXPECT_EQ(s.gestures, 4);
    auto script = Parse(s.script);
    ASSERT_EQ(script.events.size(), 4u);
    const auto& play = script.events[2];
    const auto& drag = script.events[3];
    EXPECT_EQ(drag.kind, Kind::Drag);
    EXPECT_FLOAT_EQ(drag.point.value.y, 1.0f);
    EXPECT_FLOAT_EQ(drag.to.value.y, 7.0f);
    // As many whole frames after Play as in the trial's own script.
    auto trial = Parse(TrialScript(p));
    // The gap is counted in 60ths of a second and rounded up to a whole frame. The small
    // subtraction keeps a gap of 54.0000001 frames, which is only floating-point noise, from
    // counting as 55.
    const long solutionFrames = std::lround(std::ceil((drag.time - play.time) * 60.0 - 1e-6));
    const long trialFrames = std::lround(std::ceil((trial.events[3].time - trial.events[2].time) * 60.0 - 1e-6));
    EXPECT_EQ(solutionFrames, trialFrames);
    EXPECT_EQ(solutionFrames, 54);
}

}  // namespace
