// The whole shipped game played headless with its solutions, from the loading scene to the last
// level: how much game time one core simulates per second of wall time, and per second of the
// thread's own CPU (the figure that holds on a busy machine), and the peak memory.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/Commands.h"

namespace {

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

void BM_PlaythroughAllLevels(benchmark::State& state) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);  // the core it was given, not one every run shares
    sched_setaffinity(0, sizeof one, &one);

    zorvan::app::RunOptions o;
    o.common.assetsDir = std::string(ZORVAN_SOURCE_DIR) + "/Assets";
    o.playthrough = true;
    o.inputs = "solution";
    o.quiet = true;
    double simulated = 0, wall = 0, cpu = 0;
    int levels = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        auto r = zorvan::app::RunPlaythrough(o);
        cpu += ThreadCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (r.exitCode != 0) {
            state.SkipWithError("the playthrough did not win every level");
            return;
        }
        simulated += r.simulatedSeconds;
        levels = r.levelsPlayed;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["levels"] = levels;
    state.counters["sim_s_per_wall_s"] = simulated / wall;
    state.counters["sim_s_per_cpu_s"] = simulated / cpu;
    state.counters["game_seconds"] = simulated / static_cast<double>(state.iterations());
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PlaythroughAllLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
