// The whole search on a shipped level with small budgets: its verdict, and that the report is the
// same whatever the number of processes.
#include <gtest/gtest.h>

#include "app/solver/LevelSolver.h"
#include "app/solver/SolveReport.h"
#include "app/solver/WorkerPool.h"

namespace {

using namespace zorvan::solver;

const std::string kAssets = std::string(ZORVAN_SOURCE_DIR) + "/Assets";

// The budgets are cut down so that a whole search fits in a test. The seed is fixed because the
// tests compare reports between runs.
SolveSettings Small() {
    SolveSettings s;
    s.assetsDir = kAssets;
    s.seed = 5;
    s.samples = 20;
    s.searchTrials = 30;
    s.refineSeeds = 1;
    s.onePortalSamples = 10;
    s.strataSamples = 10;
    s.maxBoxes = 1;
    s.compileFamilies = 1;
    s.robustnessTrials = 4;
    return s;
}

// Each call starts its own pool, so two compared reports share no processes. A failed start is
// recorded but does not stop the call, since a function returning a value cannot use ASSERT.
LevelReport Solve(const std::string& level, int jobs, const SolveSettings& s) {
    WorkerPool pool;
    std::string error;
    EXPECT_TRUE(pool.Start(kAssets, level, jobs, error)) << error;
    return SolveLevel(pool, level, s, {});
}

TEST(SolveLevel, TheReportIsTheSameWithOneOrTwoProcesses) {
    const LevelReport one = Solve("Tutorial", 1, Small());
    // `three` holds the report of the run with two processes; only the number of processes differs
    // from the first run.
    const LevelReport three = Solve("Tutorial", 2, Small());
    EXPECT_EQ(FormatLevelReport(one, ""), FormatLevelReport(three, ""));
    EXPECT_EQ(one.Verdict(), "ok") << FormatLevelReport(one, "");
    ASSERT_TRUE(one.best.has_value());
    EXPECT_GT(one.share.share, 0.0);
    // The share of winning placements must be above zero, or the level was not won by sampling,
    // and below the limit at which it would count as trivial.
    EXPECT_LT(one.share.share, kTrivialShare);
    EXPECT_EQ(one.noPortal.outcome, Outcome::Lost);
    EXPECT_EQ(one.onePortalWins, 0);
}

TEST(SolveLevel, AnotherSeedSearchesOtherPlacements) {
    SolveSettings other = Small();
    // Level, budgets and process count stay equal, so a difference between the reports comes from
    // the seed.
    other.seed = 6;
    const LevelReport a = Solve("Crate", 2, Small());
    const LevelReport b = Solve("Crate", 2, other);
    EXPECT_NE(FormatLevelReport(a, ""), FormatLevelReport(b, ""));
}

TEST(SolveLevel, TheBestSolutionIsPlayedBeforeItIsOffered) {
    SolveSettings s = Small();
    int asked = 0;
    // The hook counts through a captured reference, so the count below also shows that it ran in
    // this process and not in a forked copy.
    s.verify = [&](const std::string& level, const std::string&, std::string& detail) {
        EXPECT_EQ(level, "Tutorial");
        ++asked;
        detail = "refused";
        return false;
    };
    const LevelReport r = Solve("Tutorial", 2, s);
    EXPECT_GE(asked, 1);
    EXPECT_FALSE(r.best.has_value()) << "a solution the playthrough does not win is never reported as the best";
    // Refusing every found solution does not fail the level, because the stored solution still
    // wins; the verdict only says so.
    EXPECT_EQ(r.Verdict(), "ok (stored solution only)");
}

TEST(SolveLevel, TheCheckKeepsToTheStoredSolutionAndSmallSamples) {
    SolveSettings s = Small();
    s.checkOnly = true;
    s.samples = 12;
    s.onePortalSamples = 6;
    const LevelReport r = Solve("Drop", 2, s);
    EXPECT_TRUE(r.checkOnly);
    EXPECT_EQ(r.stored.outcome, Outcome::Won);
    EXPECT_EQ(r.storedPhases, kClockPhases);
    EXPECT_LE(r.trials, kClockPhases + 1 + 12 + 6) << "the stored solution at each clock phase, no portal, the two samples";
    EXPECT_EQ(r.uniformN, 12);
    // The one-portal sample is bounded rather than exact, unlike the uniform one, so it may use
    // fewer trials than its budget of 6.
    EXPECT_LE(r.onePortalTrials, 6);
    EXPECT_EQ(r.Verdict(), "ok");
}

}  // namespace
