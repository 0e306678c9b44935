#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/solver/Plan.h"
#include "app/solver/Wire.h"

namespace zorvan::solver {

// What one process asks another: the level's layout, or one trial (a plan, or an input script).
struct TrialRequest {
    enum class Kind : uint32_t { Info = 1, Plan = 2, Script = 3 } kind = Kind::Plan;
    Plan plan;
    std::string script;       // Kind::Script: the text of an input file, timed from the level's opening
    bool record = false;      // keep the paths of everything that moves
    bool stopAtPlay = false;  // end when Play is pressed (to read where the portals stand)
    double horizon = 15.0;    // seconds after Play before an undecided level counts as not won
    double afterDecision = 0;  // keep watching this long after the decision (what happens on screen next)
};

enum class Outcome : int32_t { Won = 0, Lost = 1, Undecided = 2, Infeasible = 3, Crashed = 4 };
const char* OutcomeName(Outcome o);

// Where one moving thing went, sampled every few frames from Play on.
struct Track {
    std::string name;
    std::string kind;  // "shot", "object", "character"
    std::vector<double> t, x, y;
};

struct TrialResult {
    Outcome outcome = Outcome::Crashed;
    std::string reason;     // the level's reason for a loss, or why the trial could not be played
    double playAt = -1;     // seconds after the level opened; -1: Play was never pressed
    double decidedAt = -1;  // seconds after the level opened
    int enemiesDown = 0;
    // What happened, in order of first occurrence: "through <name>", "down <name>", "gone <name>".
    std::vector<std::string> events;
    std::vector<std::string> lateEvents;  // the same, seen after the decision (TrialRequest::afterDecision)
    double firstDownAfterPlay = -1;  // when the first enemy fell, seconds after Play
    bool placedA = false, placedB = false;
    PortalPose poseA, poseB;  // where the portals stood when Play was pressed
    uint64_t frames = 0;
    std::vector<Track> tracks;
};

// The level as the solver needs to know it.
struct Actor {
    std::string name;
    std::string role;  // "player", "enemy", "hostage", "car", "deadly", "spike", "switch"
    double x = 0, y = 0;
};
struct Segment {
    std::string name;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
struct LevelInfo {
    bool ok = false;
    std::string error;
    int buildIndex = 0;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;  // what the camera sees of the play plane
    double turnPressX = 0, turnPressY = 0;          // where, from a fresh portal's centre, a press turns it
    std::vector<Actor> actors;
    std::vector<Segment> streams;  // particle streams: emitter to the end of its reach
    bool playerSurvive = false, hostageSurvive = false, hostageEscape = false, playerEscape = false,
         eliminateEnemies = false, preventEnemyEscape = false;
};

void Write(WireWriter& w, const TrialRequest& r);
TrialRequest ReadRequest(WireReader& r);
void Write(WireWriter& w, const TrialResult& r);
TrialResult ReadResult(WireReader& r);
void Write(WireWriter& w, const LevelInfo& i);
LevelInfo ReadInfo(WireReader& r);

}  // namespace zorvan::solver
