#pragma once
#include <vector>

namespace zorvan::solver {

struct Interval {
    double lo = 0, hi = 0;
};

// The 95% Wilson score interval of a share of `wins` in `n` (exact at 0 and n, never outside [0, 1]).
Interval WilsonInterval(int wins, int n);

// A share estimated from strata: each stratum has a known weight (its part of the whole) and a
// uniform sample inside it. The remainder of the space is one more stratum.
struct Stratum {
    double weight = 0;  // the stratum's share of the space
    int wins = 0;
    int n = 0;
};
struct Estimate {
    double share = 0;
    Interval ci;
};
// Normal interval on the stratified mean; a stratum's variance uses (wins + 1/2) / (n + 1), so an
// empty stratum still widens the interval. `feasible` divides the result (the share of the space
// a player can actually choose).
Estimate StratifiedShare(const std::vector<Stratum>& strata, double feasible);

// Spearman's rank correlation of two equally long series (ties take their mean rank); 0 when
// fewer than two values or a series is constant.
double RankCorrelation(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace zorvan::solver
