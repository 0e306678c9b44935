#include <gtest/gtest.h>

#include <cmath>

#include "app/solver/Plan.h"
#include "app/solver/TurnSolver.h"

namespace {

using namespace zorvan::solver;

TEST(ModelTurnExit, EasesTowardTheAimAndStopsThere) {
    EXPECT_NEAR(ModelTurnExit(90, 0), 0, 1e-4) << "no frame, no turn";
    // A sixtieth of the remaining way per frame: after one second about 1 - 1/e of a small turn.
    EXPECT_NEAR(ModelTurnExit(10, 60), 10 * (1 - std::pow(59.0 / 60.0, 60)), 0.05);
    EXPECT_NEAR(ModelTurnExit(-120, 2000), -120, 0.01);
    double last = 0;
    for (int frames = 10; frames <= 200; frames += 10) {
        const double now = ModelTurnExit(150, frames);
        EXPECT_GT(now, last) << frames;
        last = now;
    }
    EXPECT_GT(ModelTurnExit(170, 30), ModelTurnExit(60, 30)) << "a finger further round turns it quicker";
}

// A stand-in for the game whose turns run `extra` frames longer than the model thinks.
TurnProbe Game(int extra, int* calls) {
    return [=](const std::vector<TurnGesture>& gs) {
        ++*calls;
        std::vector<double> out;
        for (const TurnGesture& g : gs) out.push_back(ModelTurnExit(g.aimDeg, TurnFramesOf(g.hold) + extra));
        return out;
    };
}

TEST(FindTurn, LandsWithinTheToleranceWithTheShortestHoldThatCan) {
    struct Case {
        double want;
        int extra;
    };
    for (const Case c : {Case{45, 0}, Case{-100, 2}, Case{170, -3}, Case{-5, 1}}) {
        int calls = 0;
        auto g = FindTurn(1, c.want, Game(c.extra, &calls), 0.3);
        ASSERT_TRUE(g.has_value()) << c.want;
        EXPECT_EQ(g->portal, 1);
        const double reached = ModelTurnExit(g->aimDeg, TurnFramesOf(g->hold) + c.extra);
        EXPECT_NEAR(reached, c.want, 0.3) << c.want;
        EXPECT_LE(calls, 4);
        // No shorter hold of the list gets there, even with the finger as far round as it may go.
        for (double shorter : TurnHolds()) {
            if (shorter >= g->hold) break;
            const double furthest = std::fabs(ModelTurnExit(c.want < 0 ? -179.5 : 179.5, TurnFramesOf(shorter) + c.extra));
            EXPECT_LT(furthest, std::fabs(c.want) - 0.3) << c.want << ": a hold of " << shorter << " s would do";
        }
    }
}

TEST(FindTurn, APressThatNeverTurnsThePortalFindsNothing) {
    int calls = 0;
    TurnProbe still = [&](const std::vector<TurnGesture>& gs) {
        ++calls;
        return std::vector<double>(gs.size(), 0.0);
    };
    EXPECT_FALSE(FindTurn(0, 60, still, 0.3).has_value());
    EXPECT_EQ(calls, 3) << "one try for each distance of the finger";
}

}  // namespace
