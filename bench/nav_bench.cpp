// Costs of navigation on a level-sized scene (a 120 × 120 yard of crates, walls and ramps):
// building its mesh with Recast, asking for it again when nothing changed, rebuilding it after a
// crate moved (from the cache and not), and a crowd of 100 agents walking it for 10 simulated
// seconds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/host/Host.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/internal/NavGeometry.h"
#include "engine/nav/internal/NavMeshBuild.h"
#include "engine/nav/internal/NavWorld.h"
#include "engine/physics/Collider.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr float kDt = 0.02f;
constexpr int kStepsPer10s = 500;

class BenchRuntime {
public:
    BenchRuntime() {
        static int counter = 0;
        dir_ = fs::temp_directory_path() / ("zorvan-nav-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir_ / "assets");
        RegisterEngineTypes();
        HostOptions o;
        o.assetsDir = (dir_ / "assets").string();
        o.dataDir = dir_.string();
        ContentErrors errors;
        rt_ = CreateRuntime(o, errors);
        if (!rt_) std::fprintf(stderr, "runtime could not start:\n%s", FormatErrors(errors).c_str());
    }
    ~BenchRuntime() {
        rt_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    NavWorld& nav() { return *rt_->module<NavWorld>(); }

private:
    fs::path dir_;
    std::unique_ptr<Runtime> rt_;
};

GameObject* Box(Vector3 center, Vector3 size, Vector3 euler = Vector3::zero) {
    GameObject* go = GameObject::Create("Box");
    go->transform()->set_position(center);
    go->transform()->set_eulerAngles(euler);
    go->AddComponent<BoxCollider>()->set_size(size);
    return go;
}

// The yard; returns a crate the rebuild benchmarks move.
GameObject* BuildYard() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> at(-55.0f, 55.0f), size(1.0f, 4.0f);
    Box(Vector3(0, -0.5f, 0), Vector3(120, 1, 120));
    for (int i = 0; i < 8; ++i) Box(Vector3(-45.0f + 13.0f * i, 1.5f, 0), Vector3(1, 3, 40));  // long walls
    for (int i = 0; i < 6; ++i) Box(Vector3(at(rng), 0.5f, at(rng)), Vector3(4, 0.2f, 10), Vector3(-12, 0, 0));  // ramps
    GameObject* last = nullptr;
    for (int i = 0; i < 200; ++i) {
        const float s = size(rng);
        last = Box(Vector3(at(rng), s * 0.5f, at(rng)), Vector3(s, s, s));
    }
    NavMeshSurface* surface = GameObject::Create("Navigation")->AddComponent<NavMeshSurface>();
    (void)surface;
    return last;
}

// Collecting the colliders and running Recast over them, nothing cached.
void BM_NavMeshBuildLevel(benchmark::State& state) {
    BenchRuntime rt;
    BuildYard();
    NavBuildSettings settings;
    int polygons = 0;
    for (auto _ : state) {
        NavGeometry g;
        CollectNavGeometry(LiveRoots(), LayerMask::Everything, g);
        std::string problem;
        auto data = BuildNavMeshData(g, settings, problem);
        if (!data) state.SkipWithError(problem.c_str());
        else polygons = data->polygons;
        benchmark::DoNotOptimize(data);
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavMeshBuildLevel)->Unit(benchmark::kMillisecond);

// BuildNavMesh when nothing moved: the colliders are collected and hashed, the mesh is kept.
void BM_NavMeshRebuildUnchanged(benchmark::State& state) {
    BenchRuntime rt;
    BuildYard();
    rt.nav().EnsureMesh();
    for (auto _ : state) rt.nav().Rebuild();
    if (rt.nav().stats().builds != 1) state.SkipWithError("the unchanged level was built again");
}
BENCHMARK(BM_NavMeshRebuildUnchanged)->Unit(benchmark::kMicrosecond);

// A crate moves back and forth between two places; both meshes come from the cache (or, with
// the cache off, from Recast) and the crowd starts again on them.
void BM_NavMeshRebuildMoved(benchmark::State& state) {
    BenchRuntime rt;
    GameObject* crate = BuildYard();
    rt.nav().cacheEnabled = state.range(0) != 0;
    rt.nav().EnsureMesh();
    const Vector3 a = crate->transform()->position(), b = a + Vector3(2, 0, 0);
    bool there = false;
    for (auto _ : state) {
        there = !there;
        crate->transform()->set_position(there ? b : a);
        rt.nav().Rebuild();
    }
    state.counters["builds"] = rt.nav().stats().builds;
}
BENCHMARK(BM_NavMeshRebuildMoved)->Arg(1)->Arg(0)->ArgNames({"cache"})->Unit(benchmark::kMicrosecond);

// 100 agents sent across the yard, new destinations on arrival, 10 s of fixed steps.
void BM_NavCrowd100Agents10s(benchmark::State& state) {
    BenchRuntime rt;
    BuildYard();
    rt.nav().EnsureMesh();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        NavMeshHit hit;
        NavMesh::RandomPoint(Vector3(0, 0, 0), 55.0f, hit);
        GameObject* go = GameObject::Create("Agent");
        go->transform()->set_position(hit.position);
        agents.push_back(go->AddComponent<NavMeshAgent>());
    }
    double stepSeconds = 0.0;
    long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (NavMeshAgent* a : agents) {
            NavMeshHit hit;
            if (NavMesh::RandomPoint(a->transform()->position(), 30.0f, hit)) a->SetDestination(hit.position);
        }
        state.ResumeTiming();
        for (int step = 0; step < kStepsPer10s; ++step) {
            const auto t0 = std::chrono::steady_clock::now();
            rt.nav().OnFixedStep(kDt);
            stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ++steps;
            for (NavMeshAgent* a : agents)
                if (!a->hasPath() && !a->pathPending()) {
                    NavMeshHit hit;
                    if (NavMesh::RandomPoint(a->transform()->position(), 30.0f, hit)) a->SetDestination(hit.position);
                }
        }
    }
    // The crowd's step alone, without the destinations handed out between steps.
    state.counters["us_per_step"] = steps ? stepSeconds * 1e6 / static_cast<double>(steps) : 0.0;
}
BENCHMARK(BM_NavCrowd100Agents10s)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
