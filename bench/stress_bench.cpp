// The stress scenes (Assets/Scenes/Stress, written by bench/stress/make_scenes.py) played headless
// on one core: CPU per simulated second for the whole game, CPU per physics step, and the work the
// load did (portal crossings, bodies asleep), in the windows where each load is at its peak.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/GameTypes.h"
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Projectile.h"
#include "engine/core/GameObject.h"
#include "engine/core/ModuleOrder.h"
#include "engine/core/Runtime.h"
#include "engine/core/RuntimeModule.h"
#include "engine/host/Host.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneManager.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Brackets the physics step: one probe runs just before the physics module, one just after.
struct StepClock {
    double started = 0, total = 0, worst = 0;
    int steps = 0;
    bool counting = false;
};

class StepProbe final : public RuntimeModule {
public:
    StepProbe(StepClock& c, bool before) : clock_(c), before_(before) {}
    int order() const override { return before_ ? ModuleOrder::Physics - 1 : ModuleOrder::Physics + 1; }
    void OnFixedStep(float) override {
        if (before_) {
            clock_.started = ThreadCpuSeconds();
            return;
        }
        if (!clock_.counting) return;
        const double spent = ThreadCpuSeconds() - clock_.started;
        clock_.total += spent;
        clock_.worst = std::max(clock_.worst, spent);
        ++clock_.steps;
    }

private:
    StepClock& clock_;
    bool before_;
};

// A stretch of game time whose cost is reported on its own.
struct Window {
    const char* name;
    double from, to;  // game seconds; a negative start: from when the bodies are asleep, for `to` seconds
};

// Dynamic bodies, and how many of them sleep.
std::pair<size_t, size_t> Sleepers() {
    size_t bodies = 0, asleep = 0;
    for (Rigidbody* rb : Object::FindObjectsOfType<Rigidbody>()) {
        if (rb->isKinematic()) continue;
        ++bodies;
        if (rb->IsSleeping()) ++asleep;
    }
    return {bodies, asleep};
}

struct Stress {
    const char* scene;
    std::vector<Window> windows;
    double seconds;
};

struct Figures {
    double cpuMsPerSimS = 0, physicsMsPerStep = 0, worstStepMs = 0;
};

// Counts crossings from outside: a shot that moved further in one frame than it can fly went
// through a portal.
class CrossingCounter {
public:
    void Observe() {
        std::map<uint64_t, Vector3> now;
        for (auto* shot : Object::FindObjectsOfType<zorvan::Zorvan_Obstacle_Projectile>()) {
            const uint64_t key = shot->GetInstanceID().serial;
            const Vector3 p = shot->transform()->position();
            if (auto it = last_.find(key); it != last_.end() && (p - it->second).magnitude() > 2.0f) ++crossings;
            now[key] = p;
        }
        alive = now.size();
        last_ = std::move(now);
    }
    uint64_t crossings = 0;
    size_t alive = 0;

private:
    std::map<uint64_t, Vector3> last_;
};

void RunStress(benchmark::State& state, const Stress& s) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

    const fs::path data = fs::temp_directory_path() / ("zorvan-stress-" + std::to_string(::getpid()));
    std::vector<Figures> per(s.windows.size());
    uint64_t crossings = 0;
    size_t shotsAlive = 0, bodies = 0, asleep = 0;
    std::vector<float> speeds, spins;  // of the bodies still awake at the end
    double asleepAt = -1;              // game time when the last of them slept
    for (auto _ : state) {
        zorvan::RegisterGameTypes();
        HostOptions ho;
        ho.assetsDir = std::string(ZORVAN_SOURCE_DIR) + "/Assets";
        ho.dataDir = data.string();
        ContentErrors errors;
        auto rt = CreateRuntime(ho, errors);
        std::string message;
        if (!rt || !rt->module<SceneLoader>()->LoadForStart(s.scene, errors, message)) {
            state.SkipWithError(("the scene does not load: " + message + FormatErrors(errors)).c_str());
            return;
        }
        InputScript script;
        std::string error;
        if (!LoadInputScript(std::string(ZORVAN_SOURCE_DIR) + "/Assets/Scenes/Stress/Play.input.txt", script, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        rt->module<InputScriptPlayer>()->Play(std::move(script));
        StepClock clock;
        rt->AddModule(std::make_unique<StepProbe>(clock, true));
        rt->AddModule(std::make_unique<StepProbe>(clock, false));
        CrossingCounter counter;
        for (size_t w = 0; w < s.windows.size(); ++w) {
            const Window& win = s.windows[w];
            double end = win.to;
            if (win.from < 0) {
                // Checked every half second: every body asleep.
                double next = rt->clock().time;
                while (rt->clock().time < s.seconds) {
                    if (rt->clock().time >= next) {
                        next += 0.5;
                        const auto [all, asleep] = Sleepers();
                        if (asleep == all) break;
                    }
                    rt->Step();
                    counter.Observe();
                }
                asleepAt = rt->clock().time;
                end = rt->clock().time + win.to;
            }
            while (rt->clock().time < win.from) {
                rt->Step();
                counter.Observe();
            }
            clock = StepClock{};
            clock.counting = true;
            double cpu = 0;
            const double start = rt->clock().time;
            while (rt->clock().time < end) {
                const double t0 = ThreadCpuSeconds();
                rt->Step();
                cpu += ThreadCpuSeconds() - t0;
                counter.Observe();  // outside the measured frame
            }
            clock.counting = false;
            per[w].cpuMsPerSimS = 1000.0 * cpu / (rt->clock().time - start);
            per[w].physicsMsPerStep = clock.steps ? 1000.0 * clock.total / clock.steps : 0.0;
            per[w].worstStepMs = 1000.0 * clock.worst;
        }
        while (rt->clock().time < s.seconds && !s.windows.empty() && s.windows.back().from >= 0) {
            rt->Step();
            counter.Observe();
        }
        crossings = counter.crossings;
        shotsAlive = counter.alive;
        bodies = asleep = 0;
        speeds.clear();
        spins.clear();
        for (Rigidbody* rb : Object::FindObjectsOfType<Rigidbody>()) {
            if (rb->isKinematic()) continue;
            ++bodies;
            if (rb->IsSleeping()) {
                ++asleep;
            } else {
                speeds.push_back(rb->velocity().magnitude());
                spins.push_back(rb->angularVelocity().magnitude());
            }
        }
        if (rt->log().errorCount() > 0) {
            state.SkipWithError("the scene logged errors");
            return;
        }
    }
    std::error_code ec;
    fs::remove_all(data, ec);
    for (size_t w = 0; w < s.windows.size(); ++w) {
        const std::string n = s.windows[w].name;
        state.counters[n + "_cpu_ms_per_sim_s"] = per[w].cpuMsPerSimS;
        state.counters[n + "_physics_ms_per_step"] = per[w].physicsMsPerStep;
        state.counters[n + "_worst_step_ms"] = per[w].worstStepMs;
    }
    state.counters["crossings"] = static_cast<double>(crossings);
    state.counters["shots_alive"] = static_cast<double>(shotsAlive);
    state.counters["dynamic_bodies"] = static_cast<double>(bodies);
    state.counters["asleep"] = static_cast<double>(asleep);
    if (asleepAt >= 0) state.counters["asleep_at_s"] = asleepAt;
    // What keeps the rest awake: the fastest of them, and the median.
    auto figure = [](std::vector<float> v, double q) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return static_cast<double>(v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))]);
    };
    state.counters["awake_speed_median"] = figure(speeds, 0.5);
    state.counters["awake_speed_max"] = figure(speeds, 1.0);
    state.counters["awake_spin_median"] = figure(spins, 0.5);
    state.counters["awake_spin_max"] = figure(spins, 1.0);
}

// Play is tapped at 0.6 s. Shots: spawners fill up for ten seconds, then hold their count.
// Crates: they fall and pile for the first seconds; the second window starts once they sleep
// (at most a minute in). Villains: they
// land after about a second and fall apart as ragdolls.
const Stress kStress[] = {
    {"Stress/Shell", {{"steady", 12, 20}}, 20},
    {"Stress/Shots100", {{"steady", 12, 20}}, 20},
    {"Stress/Shots500", {{"steady", 12, 20}}, 20},
    {"Stress/Shots2000", {{"steady", 12, 20}}, 20},
    {"Stress/Crates250", {{"moving", 0.6, 5.6}, {"asleep", -1, 4}}, 60},
    {"Stress/Crates1000", {{"moving", 0.6, 5.6}, {"asleep", -1, 4}}, 60},
    {"Stress/Crates4000", {{"moving", 0.6, 5.6}, {"asleep", -1, 4}}, 60},
    {"Stress/Ragdolls50", {{"falling", 0.5, 4.5}}, 6},
    {"Stress/Together", {{"steady", 12, 20}}, 20},
};

}  // namespace

int main(int argc, char** argv) {
    for (const Stress& s : kStress)
        benchmark::RegisterBenchmark(s.scene, [&s](benchmark::State& st) { RunStress(st, s); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
