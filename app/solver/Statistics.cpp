/*
 * Turns counts of wins into shares with 95% intervals, and compares two series by rank.
 * WilsonInterval takes one plain sample, StratifiedShare combines weighted ones, and both clamp
 * their bounds to [0, 1]. RankCorrelation works on the positions that Ranks computes, not on the
 * values themselves. The functions share only the constant kZ and keep no state between calls.
 */
#include "app/solver/Statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zorvan::solver {

namespace {
constexpr double kZ = 1.959963984540054;  // two-sided 95%
}

Interval WilsonInterval(int wins, int n) {
    // With no sample nothing is known about the share, so the whole range comes back and the
    // divisions below are never reached with n = 0.
    if (n <= 0) return {0, 1};
    const double p = static_cast<double>(wins) / n;
    const double z2 = kZ * kZ;
    const double denom = 1 + z2 / n;
    const double centre = (p + z2 / (2.0 * n)) / denom;
    const double half = kZ * std::sqrt(p * (1 - p) / n + z2 / (4.0 * n * n)) / denom;
    Interval i{std::max(0.0, centre - half), std::min(1.0, centre + half)};
    // At 0 of 10, centre and half both come to about 0.139, giving 0 to 0.278; pinning the end
    // removes what rounding may leave there.
    if (wins == 0) i.lo = 0;
    if (wins == n) i.hi = 1;
    return i;
}

Estimate StratifiedShare(const std::vector<Stratum>& strata, double feasible) {
    double mean = 0, variance = 0;
    for (const Stratum& s : strata) {
        if (s.n <= 0 || s.weight <= 0) continue;
        mean += s.weight * static_cast<double>(s.wins) / s.n;
        const double q = (s.wins + 0.5) / (s.n + 1.0);
        variance += s.weight * s.weight * q * (1 - q) / s.n;
    }
    Estimate e;
    // For example, 5 of 10 at weight 0.2 and 0 of 10 at weight 0.1 give a mean of 0.1; with
    // feasible 0.5 the share is 0.2.
    const double f = feasible > 0 ? feasible : 1;
    e.share = std::min(1.0, mean / f);
    const double half = kZ * std::sqrt(variance) / f;
    e.ci = {std::max(0.0, e.share - half), std::min(1.0, e.share + half)};
    return e;
}

namespace {
// {3, 1, 3} gets ranks {2.5, 1, 2.5}: a run i..j of equal values in sorted order shares the mean
// of its one-based places.
std::vector<double> Ranks(const std::vector<double>& v) {
    std::vector<size_t> order(v.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
    std::vector<double> rank(v.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j + 1 < order.size() && v[order[j + 1]] == v[order[i]]) ++j;
        const double mean = (static_cast<double>(i) + static_cast<double>(j)) / 2.0 + 1.0;
        for (size_t k = i; k <= j; ++k) rank[order[k]] = mean;
        i = j + 1;
    }
    return rank;
}
}  // namespace

double RankCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size() || a.size() < 2) return 0;
    const std::vector<double> ra = Ranks(a), rb = Ranks(b);
    const double n = static_cast<double>(a.size());
    const double ma = std::accumulate(ra.begin(), ra.end(), 0.0) / n;
    const double mb = std::accumulate(rb.begin(), rb.end(), 0.0) / n;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < ra.size(); ++i) {
        sab += (ra[i] - ma) * (rb[i] - mb);
        saa += (ra[i] - ma) * (ra[i] - ma);
        sbb += (rb[i] - mb) * (rb[i] - mb);
    }
    // A constant series gives every element the same rank, so the division would be 0 / 0.
    if (saa <= 0 || sbb <= 0) return 0;
    return sab / std::sqrt(saa * sbb);
}

}  // namespace zorvan::solver
