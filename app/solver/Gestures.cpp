/*
 * Writes a plan and its turn gestures as the timed text script that a trial or the playthrough
 * replays. The script runs in time order: the portal taps, the turns one after another, the tap on
 * Play, then the plan's drag if it has one. Along the way the gestures and the seconds spent
 * holding or dragging are added up, and the solver ranks solutions by them.
 */
#include "app/solver/Gestures.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace zorvan::solver {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Two decimals with the trailing zeros cut: 1.50 becomes 1.5, 2.00 becomes 2, and -0.001, first
// printed as -0.00, ends as 0.
std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    std::string s = b;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}
std::string Time(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}
std::string World(double x, double y) { return "world " + Num(x) + " " + Num(y) + " 0"; }
}  // namespace

std::vector<int> TurnedPortals(const Plan& plan) {
    std::vector<int> out;
    for (int k = 0; k < plan.portals; ++k)
        if (plan.pose(k).exitDeg != 0.0) out.push_back(k);
    return out;
}

Solution CompileSolution(const Plan& plan, const std::vector<TurnGesture>& turns, const LevelInfo& info, const std::string& comment,
                         int frameOffset) {
    // Hides the Time helper above. A nonzero offset shifts the time by whole frames; the drag
    // below adds the offset itself and so calls FrameTime directly, or it would be shifted twice.
    auto Time = [&](double t) { return frameOffset == 0 ? solver::Time(t) : FrameTime(t + frameOffset * kFrameSeconds); };
    Solution s;
    s.plan = plan;
    s.turns = turns;
    std::ostringstream out;
    if (!comment.empty()) {
        std::istringstream lines(comment);
        for (std::string line; std::getline(lines, line);) out << "# " << line << "\n";
    }
    const char* names[2] = {"A", "B"};
    if (plan.portals >= 1) out << Time(kSolutionTapA) << "  tap " << World(plan.a.x, plan.a.y) << "\n";
    if (plan.portals >= 2) out << Time(kSolutionTapB) << "  tap " << World(plan.b.x, plan.b.y) << "\n";
    s.gestures = plan.portals;
    double t = kTurnFirstAt;
    for (const TurnGesture& g : turns) {
        const PortalPose& p = plan.pose(g.portal);
        // The finger asks for an exit at aimDeg: the portal's top then points 90 degrees further round.
        const double up = (g.aimDeg + 90.0) * kPi / 180.0;
        out << "# Turn " << names[g.portal] << " by its top until its exit points " << Num(NormalizeDegrees(plan.pose(g.portal).exitDeg))
            << " degrees from +x.\n";
        out << Time(t) << "  down " << World(p.x + info.turnPressX, p.y + info.turnPressY) << "\n";
        out << Time(t + kTurnMoveAfter) << "  move " << World(p.x + g.radius * std::cos(up), p.y + g.radius * std::sin(up)) << "\n";
        out << Time(t + kTurnMoveAfter + g.hold) << "  up\n";
        s.gestures += 1;
        s.gestureSeconds += kTurnMoveAfter + g.hold;
        t += kTurnMoveAfter + g.hold + kGestureGap;
    }
    // After a turn, t already includes the gap to a next one, so that is taken back: a single turn
    // held for 1.0 s ends at 2.6 and Play comes at 3.1. Without turns Play comes at 2.0.
    const double play = (turns.empty() ? kSolutionTapB : t - kGestureGap) + kPlayAfterLast + (turns.empty() ? 0.5 : 0.0);
    out << Time(play) << "  tap ui PlayButton\n";
    s.gestures += 1;
    if (plan.hasMove) {
        const PortalPose& from = plan.pose(plan.move.portal);
        out << "# " << Num(plan.move.afterPlay) << " s into the run, drag " << names[plan.move.portal] << " to its second place.\n";
        out << FrameTime(play + (MoveFrames(plan.move) + frameOffset) * kFrameSeconds) << "  drag " << World(from.x, from.y) << " to " << World(plan.move.x, plan.move.y) << " over "
            << Num(kMoveDragSeconds) << "\n";
        s.gestures += 1;
        s.gestureSeconds += kMoveDragSeconds;
    }
    s.script = out.str();
    return s;
}

}  // namespace zorvan::solver
