// The level solver's trials: how many one core plays per second on three shipped levels (a trial
// is a forked copy of the opened level played from Play to its decision), with the same uniform
// placements every run. The time of a whole `zorvan solve --all` is taken by bench/solve_all.sh.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "app/solver/Domain.h"
#include "app/solver/WorkerPool.h"

namespace {

using namespace zorvan::solver;

constexpr int kTrials = 200;

void PinToOneCore() {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof mine, &mine) != 0) return;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (!CPU_ISSET(c, &mine)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(c, &one);
        sched_setaffinity(0, sizeof one, &one);
        return;
    }
}

void BM_TrialsPerSecondPerCore(benchmark::State& state, const std::string& level) {
    PinToOneCore();  // the worker and its forked trials inherit the one core
    WorkerPool pool;
    std::string error;
    if (!pool.Start(std::string(ZORVAN_SOURCE_DIR) + "/Assets", level, 1, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SearchRandom rng(1);
    const Domain domain = Domain::Of(pool.info(), 2, false, 5);
    std::vector<TrialRequest> batch;
    for (int i = 0; i < kTrials; ++i) {
        TrialRequest r;
        r.plan = UniformPlan(rng, domain);
        r.horizon = 10;
        batch.push_back(r);
    }
    double wall = 0;
    uint64_t frames = 0, trials = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto results = pool.Run(batch);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const TrialResult& r : results) frames += r.frames;
        trials += results.size();
    }
    state.counters["trials_per_s"] = static_cast<double>(trials) / wall;
    state.counters["frames_per_trial"] = static_cast<double>(frames) / static_cast<double>(trials);
    state.counters["frames_per_s"] = static_cast<double>(frames) / wall;
}
BENCHMARK_CAPTURE(BM_TrialsPerSecondPerCore, Tutorial, std::string("Tutorial"))->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_TrialsPerSecondPerCore, Spheres, std::string("Spheres"))->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_TrialsPerSecondPerCore, Volley, std::string("Volley"))->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
