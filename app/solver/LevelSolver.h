#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/solver/Domain.h"
#include "app/solver/Families.h"
#include "app/solver/Gestures.h"
#include "app/solver/Messages.h"
#include "app/solver/Statistics.h"

namespace zorvan::solver {

class WorkerPool;

struct SolveSettings {
    std::string assetsDir;
    uint64_t seed = 1;
    int samples = 1000;             // uniform placements for the share
    std::optional<double> horizon;  // default: from the level's stored solution
    int searchTrials = 2000;        // guided proposals before giving up on a level
    int moveSearchTrials = 3000;    // the same for plans with a move, when nothing static wins
    int strataSamples = 100;        // per box around a family
    int maxBoxes = 4;               // families that get a box of their own (and its mirror)
    // Plays a candidate solution file as the playthrough does; true when it wins the level.
    std::function<bool(const std::string& level, const std::string& script, std::string& detail)> verify;
};

// What the solver found for one level.
struct LevelReport {
    std::string level;
    bool opened = false;
    std::string error;
    LevelInfo info;
    double horizon = 0;
    TrialResult noPortal;
    int onePortalTrials = 0, onePortalWins = 0;
    std::optional<Plan> onePortalWin;
    bool storedExists = false;
    TrialResult stored;
    bool withMove = false;  // nothing static won: plans drag a portal once during the run
    int searchTrials = 0, searchWins = 0;
    std::vector<Family> families;
    // The share of uniformly sampled placements that win.
    int uniformN = 0, uniformFeasible = 0, uniformWins = 0;
    Interval uniformCi;
    Estimate share;  // stratified over the families' boxes and the rest of the space
    int boxes = 0;
    std::optional<Solution> best;
    std::string bestDetail;
    long trials = 0;

    bool winnable() const { return best.has_value() || (storedExists && stored.outcome == Outcome::Won); }
    bool wonWithoutPortal() const { return noPortal.outcome == Outcome::Won; }
    bool wonWithOnePortal() const { return onePortalWins > 0; }
    bool ok() const { return opened && winnable() && !wonWithoutPortal() && !wonWithOnePortal(); }
    std::string Verdict() const;
};

// Progress lines while a level is solved: what stage, how many trials, wins, time left.
using ProgressSink = std::function<void(const std::string& level, const std::string& stage, size_t done, size_t total, int wins)>;

LevelReport SolveLevel(WorkerPool& pool, const std::string& level, const SolveSettings& settings, const ProgressSink& progress);

}  // namespace zorvan::solver
