// The runner game headless: one runner level played with its solution from the runner's loading
// scene (the "same measure as the puzzle playthrough": game seconds simulated per wall second on
// one core), and all four runner levels in a row.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

#include "app/Commands.h"

namespace {

void PinToOneCore() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof one, &one);
}

void Play(benchmark::State& state, const std::string& from, int levels) {
    PinToOneCore();
    zorvan::app::RunOptions o;
    o.common.assetsDir = std::string(ZORVAN_SOURCE_DIR) + "/Assets";
    o.common.build = "runner";
    o.playthrough = true;
    o.inputs = "solution";
    o.quiet = true;
    o.from = from;
    o.levels = levels;
    double simulated = 0, wall = 0;
    int played = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto r = zorvan::app::RunPlaythrough(o);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (r.exitCode != 0) {
            state.SkipWithError("the runner playthrough did not win every level it played");
            return;
        }
        simulated += r.simulatedSeconds;
        played = r.levelsPlayed;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["levels"] = played;
    state.counters["sim_s_per_wall_s"] = simulated / wall;
    state.counters["game_seconds"] = simulated / static_cast<double>(state.iterations());
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_RunnerLevelCanyon(benchmark::State& state) { Play(state, "Canyon", 1); }
BENCHMARK(BM_RunnerLevelCanyon)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RunnerAllLevels(benchmark::State& state) { Play(state, "", 4); }
BENCHMARK(BM_RunnerAllLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
