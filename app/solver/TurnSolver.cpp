#include "app/solver/TurnSolver.h"

#include <cmath>

#include "engine/core/math/Mathf.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace zorvan::solver {

using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr double kMaxAim = 179.5;  // past half a turn the easing would go the other way round
constexpr int kRounds = 4;

// The finger's aim for which the model ends at `want` after `frames`; none when even the
// furthest aim does not get there.
std::optional<double> ModelAim(double want, int frames) {
    const double sign = want >= 0 ? 1 : -1;
    const double gap = std::fabs(want);
    auto reached = [&](double aim) { return sign * ModelTurnExit(sign * aim, frames); };
    if (reached(kMaxAim) < gap) return std::nullopt;
    double lo = gap, hi = kMaxAim;
    if (reached(lo) >= gap) return sign * lo;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (reached(mid) < gap ? lo : hi) = mid;
    }
    return sign * (lo + hi) / 2;
}
}  // namespace

double ModelTurnExit(double aimDeg, int frames) {
    Quaternion q = Quaternion::Euler(0.0f, 90.0f, 0.0f);
    const Quaternion target = Quaternion::Euler(static_cast<float>(-aimDeg), 90.0f, 0.0f);
    const float t = static_cast<float>(1.0 / 60.0);
    for (int i = 0; i < frames; ++i) q = Quaternion::Lerp(q, target, t);
    const Vector3 f = q * Vector3::forward;
    return std::atan2(f.y, f.x) * engine::Mathf::Rad2Deg;
}

const std::vector<double>& TurnHolds() {
    static const std::vector<double> holds = {0.25, 0.4, 0.6, 0.8, 1.0, 1.3, 1.7, 2.2, 3.0, 4.0};
    return holds;
}

int TurnFramesOf(double hold) { return static_cast<int>(std::lround(hold * 60.0)) - 1; }

std::optional<TurnGesture> FindTurn(int portal, double wantDeg, const TurnProbe& probe, double tolerance) {
    for (double radius : {1.6, 1.0, 2.4}) {
        // One correction of the frame count for this gesture's shape, learnt from the probes.
        int offset = 0;
        std::vector<TurnGesture> tries;
        for (double hold : TurnHolds())
            if (auto aim = ModelAim(wantDeg, TurnFramesOf(hold))) tries.push_back({portal, hold, *aim, radius});
        bool moved = false;
        for (int round = 0; round < kRounds && !tries.empty(); ++round) {
            const std::vector<double> got = probe(tries);
            // A long hold lands whatever the easing's frame count; a short one only once the count
            // is right. Before the first correction, take a landing only from the shortest hold.
            for (size_t i = 0; i < tries.size(); ++i) {
                if (round == 0 && i > 0) break;
                if (!std::isnan(got[i]) && std::fabs(got[i] - wantDeg) <= tolerance) return tries[i];
            }
            if (round > 0)
                for (size_t i = 0; i < tries.size(); ++i)
                    if (!std::isnan(got[i]) && std::fabs(got[i] - wantDeg) <= tolerance) return tries[i];
            for (double g : got) moved = moved || (!std::isnan(g) && std::fabs(g) > 0.01);
            if (!moved) break;  // the press or the finger never reached the portal: another radius
            // Learn the frame offset that explains the probes best, then aim again with it and
            // with each probe's own miss taken off.
            double bestError = 1e18;
            int bestOffset = offset;
            for (int d = -4; d <= 4; ++d) {
                double e = 0;
                for (size_t i = 0; i < tries.size(); ++i)
                    if (!std::isnan(got[i])) e += std::fabs(ModelTurnExit(tries[i].aimDeg, TurnFramesOf(tries[i].hold) + d) - got[i]);
                if (e < bestError) bestError = e, bestOffset = d;
            }
            offset = bestOffset;
            // Every hold again: with the corrected count a shorter one may now reach.
            std::vector<TurnGesture> next;
            for (double hold : TurnHolds()) {
                const int frames = TurnFramesOf(hold) + offset;
                auto aim = ModelAim(wantDeg, frames);
                if (!aim) continue;
                for (size_t i = 0; i < tries.size(); ++i) {
                    if (tries[i].hold != hold || std::isnan(got[i])) continue;
                    // What the model still misses at this aim, taken off the aim (the easing's slope is below 1).
                    const double miss = got[i] - ModelTurnExit(tries[i].aimDeg, frames);
                    *aim = std::max(-kMaxAim, std::min(kMaxAim, *aim - miss));
                }
                next.push_back({portal, hold, *aim, radius});
            }
            tries = next;
        }
        if (moved) break;
    }
    return std::nullopt;
}

}  // namespace zorvan::solver
