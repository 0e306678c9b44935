// Trials in forked copies of an opened shipped level: what the level tells, what one trial
// returns, and that results do not depend on how many processes run them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/solver/Domain.h"
#include "app/solver/Gestures.h"
#include "app/solver/WorkerPool.h"

namespace {

using namespace zorvan::solver;

const std::string kAssets = std::string(ZORVAN_SOURCE_DIR) + "/Assets";

// Only the plan and the stop flag vary here; the horizon of 8 is the same as in ScriptRequest, so
// plan and script trials can be compared.
TrialRequest PlanRequest(const Plan& p, bool stopAtPlay = false) {
    TrialRequest r;
    r.plan = p;
    r.horizon = 8;
    r.stopAtPlay = stopAtPlay;
    return r;
}

TrialRequest ScriptRequest(const std::string& text) {
    TrialRequest r;
    // The kind has to be set for the text to be run; PlanRequest leaves it at its default and
    // fills in the plan instead.
    r.kind = TrialRequest::Kind::Script;
    r.script = text;
    r.horizon = 8;
    return r;
}

// A file that cannot be opened gives an empty string and no error here, so a missing solution
// shows up later as a trial that does not win.
std::string StoredSolution(const std::string& level) {
    std::ifstream in(kAssets + "/Solutions/" + level + ".solution.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Plan Placed(double ax, double ay, double aTurn, double bx, double by, double bTurn) {
    Plan p;
    p.a = {ax, ay, aTurn};
    p.b = {bx, by, bTurn};
    return p;
}

// GoogleTest builds a new fixture for each test, so each one gets a freshly started pool of two
// processes. The ASSERT in SetUp keeps a test body from running on a pool that did not start.
class TutorialPool : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(pool.Start(kAssets, "Tutorial", 2, error)) << error;
    }
    WorkerPool pool;
};

TEST_F(TutorialPool, TheLevelToldItsViewActorsAndWhereAPressTurns) {
    const LevelInfo& info = pool.info();
    EXPECT_EQ(info.buildIndex, 1);
    EXPECT_LT(info.minX, -4.5);
    EXPECT_GT(info.maxX, 4.5);
    EXPECT_LT(info.minY, 0);
    EXPECT_GT(info.maxY, 10);
    // The turn zone is the handle above local height 0.9 (0.675 above the centre at its scale).
    EXPECT_GT(info.turnPressY, 0.675);
    EXPECT_LT(info.turnPressY, 1.3);
    // The flags are gathered over the whole list, so neither the order of the actors nor
    // additional ones matter.
    bool hero = false, shooter = false;
    for (const Actor& a : info.actors) {
        hero = hero || (a.role == "player" && a.name == "Hero");
        shooter = shooter || (a.role == "enemy" && a.name == "Shooter");
    }
    EXPECT_TRUE(hero);
    EXPECT_TRUE(shooter);
    EXPECT_TRUE(info.playerSurvive);
    EXPECT_TRUE(info.eliminateEnemies);
}

TEST_F(TutorialPool, TrialsTellWinsLossesAndPlacementsThatCannotBeMade) {
    Plan none;
    none.portals = 0;
    TrialRequest watched = PlanRequest(none);
    // The shot's path is read from this trial's tracks below, so it is the one that asks for
    // recording.
    watched.record = true;
    std::vector<TrialRequest> batch = {
        watched,
        ScriptRequest(StoredSolution("Tutorial")),
        PlanRequest(Placed(0, -2.1, 0, 2, 6, 0)),  // the first tap lands on the Play button
        PlanRequest(Placed(-1, 3, 0, -1.1, 3.2, 0)),  // the second tap lands on the first portal
        ScriptRequest("0.5 tap world 1 2\n"),        // not a valid line
    };
    auto r = pool.Run(batch);
    // Results are read by position, r[i] answering batch[i], so a new request belongs at the end
    // or the indices below must move with it.
    ASSERT_EQ(r.size(), batch.size());
    EXPECT_EQ(r[0].outcome, Outcome::Lost);
    EXPECT_EQ(r[0].reason, "Player was defeated");
    EXPECT_EQ(r[0].events, std::vector<std::string>{"down Hero"});
    bool shotPath = false;
    // More than three points are required, so a shot that is listed but hardly followed does not
    // pass as a path.
    for (const Track& t : r[0].tracks) shotPath = shotPath || (t.name == "Shot1" && t.kind == "shot" && t.x.size() > 3);
    EXPECT_TRUE(shotPath) << "the shot's path without portals is what the search aims the entry at";
    EXPECT_EQ(r[1].outcome, Outcome::Won);
    EXPECT_GT(r[1].playAt, 3.0);
    EXPECT_EQ(r[1].enemiesDown, 1);
    EXPECT_EQ(r[2].outcome, Outcome::Infeasible) << r[2].reason;
    EXPECT_EQ(r[3].outcome, Outcome::Infeasible) << r[3].reason;
    // A script that does not parse gives an infeasible result of its own and leaves the rest of
    // the batch intact. Its reason names the line, here the first, where the tap has two
    // coordinates instead of three.
    EXPECT_EQ(r[4].outcome, Outcome::Infeasible);
    EXPECT_NE(r[4].reason.find("trial:1"), std::string::npos) << r[4].reason;
}

TEST_F(TutorialPool, APlanAndItsSolutionFilePlayTheSameRun) {
    // The stored solution's placement, untouched turns: trial and input file must agree.
    const Plan p = Placed(-1.0, 2.9, 0, -0.5, 5.35, 0);
    auto r = pool.Run({PlanRequest(p), ScriptRequest(CompileSolution(p, {}, pool.info(), "").script)});
    // The win is required first; otherwise two runs that both failed to place their portals would
    // agree and prove nothing.
    ASSERT_EQ(r[0].outcome, Outcome::Won);
    EXPECT_EQ(r[1].outcome, r[0].outcome);
    EXPECT_EQ(r[1].events, r[0].events);
    // The two scripts may press Play at different times, so the decision is measured from Play in
    // each run.
    EXPECT_NEAR(r[1].decidedAt - r[1].playAt, r[0].decidedAt - r[0].playAt, 1e-9);
}

TEST_F(TutorialPool, ATurnedPlanStandsAsAskedWhenPlayIsPressed) {
    // Stopping at Play returns the poses as they stand at that moment, before the run can change
    // them.
    auto r = pool.Run({PlanRequest(Placed(-2, 3, 0, 2, 8, 135.5), true)});
    ASSERT_TRUE(r[0].placedA && r[0].placedB);
    EXPECT_NEAR(r[0].poseB.x, 2, 0.02);
    EXPECT_NEAR(r[0].poseB.exitDeg, 135.5, 0.01);
    // The difference is taken around the circle, because an exit of 359.995 degrees is only 0.005
    // from 0 but would fail a plain comparison.
    EXPECT_NEAR(AngleDifference(r[0].poseA.exitDeg, 0), 0, 0.01) << "an untouched portal exits along +x";
}

TEST(WorkerPool, ResultsDoNotDependOnTheNumberOfProcesses) {
    SearchRandom rng(11);
    Domain d;
    std::vector<TrialRequest> batch;
    // The batch is drawn once from a fixed seed and used by both runs. Drawing it inside runWith
    // would advance the generator and give each run other plans.
    for (int i = 0; i < 24; ++i) batch.push_back(PlanRequest(UniformPlan(rng, d)));
    auto runWith = [&](int jobs) {
        WorkerPool pool;
        std::string error;
        EXPECT_TRUE(pool.Start(kAssets, "Crate", jobs, error)) << error;
        return pool.Run(batch);
    };
    auto one = runWith(1), three = runWith(3);
    // Equal sizes are required before the loop, which indexes both results with one counter.
    ASSERT_EQ(one.size(), three.size());
    for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i].outcome, three[i].outcome) << i;
        EXPECT_EQ(one[i].events, three[i].events) << i;
        EXPECT_EQ(one[i].frames, three[i].frames) << i;
    }
}

TEST(WorkerPool, ALevelThatIsNotInTheBuildListDoesNotStart) {
    WorkerPool pool;
    std::string error;
    EXPECT_FALSE(pool.Start(kAssets, "NoSuchLevel", 2, error));
    EXPECT_NE(error.find("NoSuchLevel"), std::string::npos) << error;
    // After a failed start the pool counts no processes, and the error names the level that was
    // asked for.
    EXPECT_EQ(pool.jobs(), 0);
}

}  // namespace

namespace {

TEST(WorkerPool, WhatHappensAfterTheDecisionIsKeptApart) {
    // Barrage without portals: the gunman's shot takes the hero, the first stone the hostage after.
    WorkerPool pool;
    std::string error;
    ASSERT_TRUE(pool.Start(kAssets, "Barrage", 1, error)) << error;
    Plan none;
    none.portals = 0;
    TrialRequest atOnce = PlanRequest(none), watched = PlanRequest(none);
    // Both requests play the same run; this one goes on for two seconds after the decision, and
    // what happens then must land in lateEvents, not in events.
    watched.afterDecision = 2.0;
    auto r = pool.Run({atOnce, watched});
    ASSERT_EQ(r[0].outcome, Outcome::Lost);
    EXPECT_EQ(r[0].reason, "Player was defeated");
    EXPECT_TRUE(r[0].lateEvents.empty());
    EXPECT_EQ(r[1].outcome, Outcome::Lost);
    EXPECT_EQ(r[1].events, r[0].events) << "the run up to the decision is the same";
    // Exact equality is meant: playing on must not shift the moment of the decision by even a
    // rounding error.
    EXPECT_EQ(r[1].decidedAt, r[0].decidedAt);
    EXPECT_EQ(r[1].lateEvents, std::vector<std::string>{"down Hostage"});
    // Two seconds at 60 frames each are 120 frames; one less is accepted for where the decision
    // falls within a frame.
    EXPECT_GE(r[1].frames, r[0].frames + 119) << "two more seconds were played";
}

}  // namespace
