#include <gtest/gtest.h>

#include "app/solver/Statistics.h"

namespace {

using namespace zorvan::solver;

TEST(WilsonInterval, KnownValuesAndEnds) {
    struct Case {
        int wins, n;
        double lo, hi;
    };
    // Reference values of the 95% Wilson score interval.
    const Case cases[] = {{0, 10, 0.0, 0.2775}, {5, 10, 0.2366, 0.7634}, {10, 10, 0.7225, 1.0}, {1, 100, 0.0018, 0.0545}, {40, 877, 0.0337, 0.0615}};
    for (const Case& c : cases) {
        Interval i = WilsonInterval(c.wins, c.n);
        EXPECT_NEAR(i.lo, c.lo, 5e-4) << c.wins << "/" << c.n;
        EXPECT_NEAR(i.hi, c.hi, 5e-4) << c.wins << "/" << c.n;
    }
    Interval none = WilsonInterval(0, 0);
    EXPECT_EQ(none.lo, 0.0);
    EXPECT_EQ(none.hi, 1.0) << "no sample says nothing";
}

TEST(StratifiedShare, OneStratumIsThePlainShare) {
    Estimate e = StratifiedShare({{1.0, 25, 100}}, 1.0);
    EXPECT_DOUBLE_EQ(e.share, 0.25);
    EXPECT_LT(e.ci.lo, 0.25);
    EXPECT_GT(e.ci.hi, 0.25);
}

TEST(StratifiedShare, WeightsAddTheStrataAndFeasibilityDivides) {
    // A box that is 1% of the space, won half the time, and a rest that never wins.
    Estimate e = StratifiedShare({{1.0, 0, 1000}, {0.01, 50, 100}}, 1.0);
    EXPECT_NEAR(e.share, 0.005, 1e-12);
    // Only 80% of the space can be played: the share among playable placements is larger.
    Estimate f = StratifiedShare({{1.0, 0, 1000}, {0.01, 50, 100}}, 0.8);
    EXPECT_NEAR(f.share, 0.00625, 1e-12);
    EXPECT_GT(f.ci.hi, f.share);
}

TEST(StratifiedShare, AStratumWithoutWinsStillWidensTheInterval) {
    Estimate e = StratifiedShare({{1.0, 0, 500}}, 1.0);
    EXPECT_EQ(e.share, 0.0);
    EXPECT_EQ(e.ci.lo, 0.0);
    EXPECT_GT(e.ci.hi, 0.0) << "no win seen is not proof of no win";
    EXPECT_LT(e.ci.hi, 0.01);
}

TEST(RankCorrelation, OrderTiesAndDegenerateSeries) {
    EXPECT_DOUBLE_EQ(RankCorrelation({1, 2, 3, 4}, {10, 20, 30, 40}), 1.0);
    EXPECT_DOUBLE_EQ(RankCorrelation({1, 2, 3, 4}, {0.4, 0.3, 0.2, 0.1}), -1.0);
    // Ranks, not values: a steep but monotone series still correlates fully.
    EXPECT_DOUBLE_EQ(RankCorrelation({1, 2, 3}, {0.001, 0.5, 100}), 1.0);
    // Ties share their mean rank.
    EXPECT_NEAR(RankCorrelation({1, 2, 3, 4}, {1, 1, 2, 2}), 0.8944, 1e-4);
    EXPECT_EQ(RankCorrelation({1, 2, 3}, {5, 5, 5}), 0.0);
    EXPECT_EQ(RankCorrelation({1}, {1}), 0.0);
}

}  // namespace
