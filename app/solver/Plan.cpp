/*
 * Converts a plan between the forms the solver works with: an input script, a vector of
 * coordinates, wire values and a readable sentence. The script path goes through Num and World for
 * taps and points, and through MoveFrames and FrameTime for the drag, so that its start lies on
 * the frame grid. Distances rest on AngleDifference for the turn and on Swapped for the order of
 * the portals. The functions keep no state between calls, but Write and ReadPlan must stay in step
 * field by field.
 */
#include "app/solver/Plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zorvan::solver {

namespace {
// Prints three decimals, then strips trailing zeros and a bare point: 0.35 gives "0.350" and then
// "0.35", 2 gives "2".
std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", v);
    std::string s = b;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0004 prints as "-0.000" and is stripped to "-0", so the sign is
    // dropped here.
    return s == "-0" ? "0" : s;
}
std::string World(double x, double y) { return "world " + Num(x) + " " + Num(y) + " 0"; }
}  // namespace

// Rounds to the nearest frame: 0.11 s is 6.6 frames and becomes 7.
long MoveFrames(const PortalMove& m) { return std::lround(m.afterPlay / kFrameSeconds); }

std::string FrameTime(double seconds) {
    char b[32];
    // The 1e-6 is in milliseconds. It keeps a product such as 849.9999999 from being floored to
    // 849 when 850 is meant. Frame 7, at 0.11667 s, gives "0.116".
    std::snprintf(b, sizeof b, "%.3f", std::floor(seconds * 1000.0 + 1e-6) / 1000.0);
    return b;
}

std::string ShiftScript(const std::string& text, int frames) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        const size_t first = line.find_first_not_of(" \t");
        char* rest = nullptr;
        // For blank and comment lines strtod is not called and rest stays null. When a line starts
        // with no number, rest equals the start of the parse. Both cases leave the line as it was.
        const double t = first == std::string::npos || line[first] == '#' ? 0 : std::strtod(line.c_str() + first, &rest);
        // Only the time is rewritten, and indentation before it is dropped. With frames = 30,
        // "0.35 tap ui PlayButton" becomes "0.850 tap ui PlayButton".
        if (rest && rest != line.c_str() + first) line = FrameTime(t + frames * kFrameSeconds) + std::string(rest);
        out += line;
        // A last line without a newline stays without one.
        if (end < text.size()) out += '\n';
        at = end + 1;
    }
    return out;
}

std::string TrialScript(const Plan& p) {
    std::string s;
    if (p.portals >= 1) s += Num(kTrialTapA) + " tap " + World(p.a.x, p.a.y) + "\n";
    if (p.portals >= 2) s += Num(kTrialTapB) + " tap " + World(p.b.x, p.b.y) + "\n";
    s += Num(kTrialPlayAt) + " tap ui PlayButton\n";
    if (p.hasMove && p.portals >= 1) {
        // The clamp makes a one-portal plan drag portal a even when move.portal is 1, its default.
        const PortalPose& from = p.pose(std::min(p.move.portal, p.portals - 1));
        // The drag starts where the portal was tapped. An afterPlay of 0.5 is 30 frames, so the
        // event is written at 0.850.
        s += FrameTime(kTrialPlayAt + MoveFrames(p.move) * kFrameSeconds) + " drag " + World(from.x, from.y) + " to " + World(p.move.x, p.move.y) +
             " over " + Num(kMoveDragSeconds) + "\n";
    }
    return s;
}

Plan Swapped(const Plan& p) {
    if (p.portals < 2) return p;
    Plan q = p;
    std::swap(q.a, q.b);
    // The index flips with the poses, so the move still drags the same physical portal.
    if (q.hasMove) q.move.portal = 1 - q.move.portal;
    return q;
}

double NormalizeDegrees(double a) {
    // fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

// Takes the short way round: 10 against 350 gives 20, and 350 against 10 gives -20.
double AngleDifference(double a, double b) {
    double d = NormalizeDegrees(a - b);
    return d > 180.0 ? d - 360.0 : d;
}

PlanVector Coordinates(const Plan& p) {
    PlanVector v{};
    if (p.portals >= 1) v[0] = p.a.x, v[1] = p.a.y, v[2] = NormalizeDegrees(p.a.exitDeg) / kDegreesPerUnit;
    if (p.portals >= 2) v[3] = p.b.x, v[4] = p.b.y, v[5] = NormalizeDegrees(p.b.exitDeg) / kDegreesPerUnit;
    if (p.hasMove) v[6] = p.move.portal, v[7] = p.move.afterPlay, v[8] = p.move.x, v[9] = p.move.y;
    return v;
}

namespace {
// Compares a with a and b with b. Plans of different shape get 1e9, which stands for "not
// comparable". Otherwise the largest single difference counts: 0.5 units in x and 30 degrees of
// turn give max(0.5, 1.5) = 1.5.
double OrderedDistance(const Plan& p, const Plan& q) {
    if (p.portals != q.portals || p.hasMove != q.hasMove) return 1e9;
    double d = 0;
    auto pos = [&](const PortalPose& a, const PortalPose& b) {
        d = std::max({d, std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(AngleDifference(a.exitDeg, b.exitDeg)) / kDegreesPerUnit});
    };
    if (p.portals >= 1) pos(p.a, q.a);
    if (p.portals >= 2) pos(p.b, q.b);
    if (p.hasMove) {
        if (p.move.portal != q.move.portal) return 1e9;
        d = std::max({d, std::fabs(p.move.afterPlay - q.move.afterPlay), std::fabs(p.move.x - q.move.x), std::fabs(p.move.y - q.move.y)});
    }
    return d;
}
}  // namespace

double PlanDistance(const Plan& p, const Plan& q) { return std::min(OrderedDistance(p, q), OrderedDistance(p, Swapped(q))); }

void Write(WireWriter& w, const Plan& p) {
    w.i32(p.portals);
    // Both poses and the move are written even when the plan does not use them, so the layout does
    // not depend on portals or hasMove.
    for (const PortalPose* pose : {&p.a, &p.b}) {
        w.f64(pose->x);
        w.f64(pose->y);
        w.f64(pose->exitDeg);
    }
    w.boolean(p.hasMove);
    w.i32(p.move.portal);
    w.f64(p.move.afterPlay);
    w.f64(p.move.x);
    w.f64(p.move.y);
}

Plan ReadPlan(WireReader& r) {
    Plan p;
    p.portals = r.i32();
    for (PortalPose* pose : {&p.a, &p.b}) {
        pose->x = r.f64();
        pose->y = r.f64();
        pose->exitDeg = r.f64();
    }
    p.hasMove = r.boolean();
    p.move.portal = r.i32();
    p.move.afterPlay = r.f64();
    p.move.x = r.f64();
    p.move.y = r.f64();
    return p;
}

std::string Describe(const Plan& p) {
    if (p.portals == 0) return "no portal";
    char b[256];
    // The buffer is shared by the calls, so each result is copied into a string before the next
    // one overwrites it.
    auto one = [&](const char* name, const PortalPose& q) {
        std::snprintf(b, sizeof b, "%s (%.2f, %.2f) exit %.0f deg", name, q.x, q.y, NormalizeDegrees(q.exitDeg));
        return std::string(b);
    };
    std::string s = one("A", p.a);
    if (p.portals >= 2) s += ", " + one("B", p.b);
    if (p.hasMove) {
        std::snprintf(b, sizeof b, ", %.2f s after Play move %s to (%.2f, %.2f)", p.move.afterPlay, p.move.portal == 0 ? "A" : "B",
                      p.move.x, p.move.y);
        s += b;
    }
    return s;
}

}  // namespace zorvan::solver
