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
    int refineSeeds = 12;           // wins explored around, each with a few nearby placements
    int onePortalSamples = 250;     // placements of a lone portal
    int strataSamples = 100;        // per box around a family
    int maxBoxes = 4;               // families that get a box of their own (and its mirror)
    int compileFamilies = 3;        // families whose best member is made into an input file
    int robustnessTrials = 12;      // nearby placements that tell a steady solution from a lucky one
    bool checkOnly = false;         // the cheap verdict: stored solution, no portal, small samples
    // Plays a candidate solution file as the playthrough does; true when it wins the level.
    std::function<bool(const std::string& level, const std::string& script, std::string& detail)> verify;
};

// What the solver found for one level.
// A level that most random placements win is no puzzle.
constexpr double kTrivialShare = 0.5;

struct LevelReport {
    std::string level;
    bool checkOnly = false;
    bool opened = false;
    std::string error;
    LevelInfo info;
    double horizon = 0;
    TrialResult noPortal;
    int onePortalTrials = 0, onePortalWins = 0;
    std::optional<Plan> onePortalWin;
    bool storedExists = false;
    TrialResult stored;
    int storedPhases = 0;  // clock phases at which the stored solution wins
    bool withMove = false;  // nothing static won: plans drag a portal once during the run
    int searchTrials = 0, searchWins = 0;
    std::vector<Family> families;  // largest first
    // Families of at least this many wins count as ways of solving the level; smaller groups are
    // wins the search has not yet looked around.
    static constexpr size_t kFamilyMinimum = 3;
    size_t familyCount() const;
    size_t loneWins() const;
    // The share of uniformly sampled placements that win.
    int uniformN = 0, uniformFeasible = 0, uniformWins = 0;
    Interval uniformCi;
    Estimate share;  // stratified over the families' boxes and the rest of the space
    int boxes = 0;
    std::optional<Solution> best;
    int bestPhases = 0;  // of the six phases of the game's clocks at which the level may open, how many it wins at
    std::string bestDetail;
    long trials = 0;

    bool winnable() const { return best.has_value() || (storedExists && stored.outcome == Outcome::Won); }
    bool wonWithoutPortal() const { return noPortal.outcome == Outcome::Won; }
    bool wonWithOnePortal() const { return onePortalWins > 0; }
    bool tooEasy() const {
        return checkOnly ? uniformFeasible > 0 && uniformWins >= kTrivialShare * uniformFeasible : share.share >= kTrivialShare;
    }
    bool ok() const {
        return opened && winnable() && !wonWithoutPortal() && !wonWithOnePortal() && !tooEasy() &&
               !(checkOnly && storedPhases < kClockPhases);
    }
    std::string Verdict() const;
};

// Progress lines while a level is solved: what stage, how many trials, wins, time left.
using ProgressSink = std::function<void(const std::string& level, const std::string& stage, size_t done, size_t total, int wins)>;

// The full search; with settings.checkOnly, only the stored solution (played as the playthrough
// plays it), no portal, and small fixed samples of one and two portals.
LevelReport SolveLevel(WorkerPool& pool, const std::string& level, const SolveSettings& settings, const ProgressSink& progress);

}  // namespace zorvan::solver
