/*
 * Turns trial requests, trial results and level descriptions into a flat stream of values and
 * back, and names outcomes for display. Each Write has a reader that takes the same fields in the
 * same order and with the same widths. The stream written here carries no field names or tags, so
 * a field added, dropped or moved on one side alone shifts everything after it. Lists go out as a
 * 32-bit count followed by their elements, and enums as 32-bit integers.
 */
#include "app/solver/Messages.h"

namespace zorvan::solver {

const char* OutcomeName(Outcome o) {
    switch (o) {
        case Outcome::Won: return "won";
        case Outcome::Lost: return "lost";
        case Outcome::Undecided: return "undecided";
        case Outcome::Infeasible: return "infeasible";
        case Outcome::Crashed: return "crashed";
    }
    // Reached when the value matches no case, which can happen because ReadResult casts a plain
    // integer to Outcome. With no default label above, a compiler can still warn when a new
    // outcome lacks a name.
    return "?";
}

void Write(WireWriter& w, const TrialRequest& r) {
    w.u32(static_cast<uint32_t>(r.kind));
    Write(w, r.plan);
    w.str(r.script);
    w.boolean(r.record);
    w.boolean(r.stopAtPlay);
    w.f64(r.horizon);
    w.f64(r.afterDecision);
}

// Fields are read in separate statements because each read depends on the ones before it; the plan
// must be consumed whole before the script can be found.
TrialRequest ReadRequest(WireReader& r) {
    TrialRequest q;
    q.kind = static_cast<TrialRequest::Kind>(r.u32());
    q.plan = ReadPlan(r);
    q.script = r.str();
    q.record = r.boolean();
    q.stopAtPlay = r.boolean();
    q.horizon = r.f64();
    q.afterDecision = r.f64();
    return q;
}

namespace {
void WritePose(WireWriter& w, const PortalPose& p) {
    w.f64(p.x);
    w.f64(p.y);
    w.f64(p.exitDeg);
}
PortalPose ReadPose(WireReader& r) {
    PortalPose p;
    p.x = r.f64();
    p.y = r.f64();
    p.exitDeg = r.f64();
    return p;
}
// Three numbers become the count 3 and then three doubles; an empty vector is just the count 0.
void WriteNumbers(WireWriter& w, const std::vector<double>& v) {
    w.u32(static_cast<uint32_t>(v.size()));
    for (double d : v) w.f64(d);
}
std::vector<double> ReadNumbers(WireReader& r) {
    // The count must be read first, as it sizes the vector that the loop then fills. Parentheses
    // are needed here, since braces would ask for a list holding the count as an element.
    std::vector<double> v(r.u32());
    for (double& d : v) d = r.f64();
    return v;
}
}  // namespace

void Write(WireWriter& w, const TrialResult& r) {
    w.i32(static_cast<int32_t>(r.outcome));
    w.str(r.reason);
    w.f64(r.playAt);
    w.f64(r.decidedAt);
    w.i32(r.enemiesDown);
    w.u32(static_cast<uint32_t>(r.events.size()));
    for (auto& e : r.events) w.str(e);
    w.u32(static_cast<uint32_t>(r.lateEvents.size()));
    for (auto& e : r.lateEvents) w.str(e);
    w.f64(r.firstDownAfterPlay);
    w.boolean(r.placedA);
    w.boolean(r.placedB);
    WritePose(w, r.poseA);
    WritePose(w, r.poseB);
    w.u64(r.frames);
    // The t, x and y series each carry their own count, so a track survives the trip even if their
    // lengths differ.
    w.u32(static_cast<uint32_t>(r.tracks.size()));
    for (auto& t : r.tracks) {
        w.str(t.name);
        w.str(t.kind);
        WriteNumbers(w, t.t);
        WriteNumbers(w, t.x);
        WriteNumbers(w, t.y);
    }
}

TrialResult ReadResult(WireReader& r) {
    TrialResult q;
    q.outcome = static_cast<Outcome>(r.i32());
    q.reason = r.str();
    q.playAt = r.f64();
    q.decidedAt = r.f64();
    q.enemiesDown = r.i32();
    // Resizing to the count makes empty strings for the loop to overwrite: a count of 2 reads two
    // strings, a count of 0 reads none.
    q.events.resize(r.u32());
    for (auto& e : q.events) e = r.str();
    q.lateEvents.resize(r.u32());
    for (auto& e : q.lateEvents) e = r.str();
    q.firstDownAfterPlay = r.f64();
    q.placedA = r.boolean();
    q.placedB = r.boolean();
    q.poseA = ReadPose(r);
    q.poseB = ReadPose(r);
    q.frames = r.u64();
    q.tracks.resize(r.u32());
    for (auto& t : q.tracks) {
        t.name = r.str();
        t.kind = r.str();
        t.t = ReadNumbers(r);
        t.x = ReadNumbers(r);
        t.y = ReadNumbers(r);
    }
    return q;
}

void Write(WireWriter& w, const LevelInfo& i) {
    w.boolean(i.ok);
    w.str(i.error);
    w.i32(i.buildIndex);
    // The order inside the braces is the wire order, and ReadInfo must list the same fields
    // identically.
    for (double d : {i.minX, i.maxX, i.minY, i.maxY, i.turnPressX, i.turnPressY}) w.f64(d);
    w.u32(static_cast<uint32_t>(i.actors.size()));
    for (auto& a : i.actors) {
        w.str(a.name);
        w.str(a.role);
        w.f64(a.x);
        w.f64(a.y);
    }
    w.u32(static_cast<uint32_t>(i.streams.size()));
    for (auto& s : i.streams) {
        w.str(s.name);
        for (double d : {s.x0, s.y0, s.x1, s.y1}) w.f64(d);
    }
    for (bool b : {i.playerSurvive, i.hostageSurvive, i.hostageEscape, i.playerEscape, i.eliminateEnemies, i.preventEnemyEscape})
        w.boolean(b);
}

LevelInfo ReadInfo(WireReader& r) {
    LevelInfo i;
    i.ok = r.boolean();
    i.error = r.str();
    i.buildIndex = r.i32();
    // Pointers are used because a braced list holds constant copies, so the values read could not
    // reach the fields through it directly.
    for (double* d : {&i.minX, &i.maxX, &i.minY, &i.maxY, &i.turnPressX, &i.turnPressY}) *d = r.f64();
    i.actors.resize(r.u32());
    for (auto& a : i.actors) {
        a.name = r.str();
        a.role = r.str();
        a.x = r.f64();
        a.y = r.f64();
    }
    i.streams.resize(r.u32());
    for (auto& s : i.streams) {
        s.name = r.str();
        for (double* d : {&s.x0, &s.y0, &s.x1, &s.y1}) *d = r.f64();
    }
    // These six flags share one type, so swapping two of them would still compile and read cleanly
    // but exchange their meanings.
    for (bool* b : {&i.playerSurvive, &i.hostageSurvive, &i.hostageEscape, &i.playerEscape, &i.eliminateEnemies, &i.preventEnemyEscape})
        *b = r.boolean();
    return i;
}

}  // namespace zorvan::solver
