#pragma once
#include <string>
#include <vector>

#include "app/solver/Messages.h"
#include "app/solver/Plan.h"

namespace zorvan::solver {

// A turn as a player makes it: press the portal's top, move the finger so that the portal's top
// eases toward it, hold, release. The portal keeps turning while the finger is held, so a finger
// put past the wanted direction and released in time turns it quicker than one held on it.
struct TurnGesture {
    int portal = 0;
    double hold = 1.0;     // seconds from the finger's move to its release
    double aimDeg = 0;     // the exit direction the finger asks for
    double radius = 1.6;   // how far from the portal's centre the finger goes
};

// A solution as the playthrough replays it: taps, turns, Play and the move of the plan.
struct Solution {
    Plan plan;
    std::vector<TurnGesture> turns;
    std::string script;
    int gestures = 0;
    double gestureSeconds = 0;  // time spent holding and dragging
};

constexpr double kSolutionTapA = 0.5;
constexpr double kSolutionTapB = 1.0;
constexpr double kTurnFirstAt = 1.5;
constexpr double kTurnMoveAfter = 0.1;
constexpr double kGestureGap = 0.4;
constexpr double kPlayAfterLast = 0.5;

// The input file; `comment` lines go on top. `frameOffset` starts every gesture that many frames
// later: physics steps at 50 Hz and frames at 60 Hz, so a level opens at one of six phases of the
// two clocks (which one depends on how long the game ran before), and a solution should win at all.
constexpr int kClockPhases = 6;
Solution CompileSolution(const Plan& plan, const std::vector<TurnGesture>& turns, const LevelInfo& info, const std::string& comment,
                         int frameOffset = 0);

// The portals that a plan turns (exit not at 0 degrees).
std::vector<int> TurnedPortals(const Plan& plan);

}  // namespace zorvan::solver
