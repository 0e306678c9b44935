#pragma once
#include <array>
#include <string>

#include "app/solver/Wire.h"

namespace zorvan::solver {

// Where a portal stands on the play plane and where its exit points (degrees counter-clockwise
// from +x; 0 is the direction of a freshly placed portal, so 0 needs no turning).
struct PortalPose {
    double x = 0, y = 0, exitDeg = 0;
};

// A drag of one placed portal to a new point while the level runs.
struct PortalMove {
    int portal = 1;          // 0: the first portal placed, 1: the second
    double afterPlay = 0.0;  // seconds after Play
    double x = 0, y = 0;
};

// One way to play a level: up to two portals, and at most one move during the run.
struct Plan {
    int portals = 2;
    PortalPose a, b;
    bool hasMove = false;
    PortalMove move;

    const PortalPose& pose(int i) const { return i == 0 ? a : b; }
    PortalPose& pose(int i) { return i == 0 ? a : b; }
};

// A trial's own planning timeline, kept short: taps, then the turns are set, then Play.
constexpr double kTrialTapA = 0.1;
constexpr double kTrialTapB = 0.2;
constexpr double kTrialTurnAt = 0.27;
constexpr double kTrialPlayAt = 0.35;
constexpr double kMoveDragSeconds = 0.2;

// Moves start on whole frames of the game's 60 Hz clock, so a trial and a solution file replay the
// same frame; times are written rounded down to the millisecond, which still falls in that frame.
constexpr double kFrameSeconds = 1.0 / 60.0;
long MoveFrames(const PortalMove& m);
std::string FrameTime(double seconds);

// An input file with every event `frames` frames later (comments and blank lines as they were).
std::string ShiftScript(const std::string& text, int frames);

// The taps, Play and move of a trial as an input script; turns are applied by the trial itself.
std::string TrialScript(const Plan& plan);

// The plan with its portals swapped (the same physical placement: both portals are alike).
Plan Swapped(const Plan& plan);

// Coordinates of a plan for distances: positions in units, angles scaled so that
// kDegreesPerUnit degrees count as one unit. Unused portals and moves are zero.
constexpr double kDegreesPerUnit = 20.0;
constexpr int kPlanDims = 10;
using PlanVector = std::array<double, kPlanDims>;
PlanVector Coordinates(const Plan& plan);
double AngleDifference(double a, double b);  // in (-180, 180]
double NormalizeDegrees(double a);           // in [0, 360)
// Largest coordinate difference, with angles compared around the circle, portals taken in
// whichever order matches better.
double PlanDistance(const Plan& p, const Plan& q);

void Write(WireWriter& w, const Plan& plan);
Plan ReadPlan(WireReader& r);
std::string Describe(const Plan& plan);

}  // namespace zorvan::solver
