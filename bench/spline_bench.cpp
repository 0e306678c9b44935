// Costs of paths: one query of a spline (by percent, by distance, nearest point) and a physics
// step of many followers riding their paths.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/host/Host.h"
#include "engine/spline/SplineFollower.h"

using namespace engine;

namespace {

std::unique_ptr<Runtime> MakeRuntime() {
    RegisterEngineTypes();
    HostOptions o;
    o.dataDir = "/tmp/zorvan-spline-bench";
    ContentErrors errors;
    return CreateRuntime(o, errors);
}

// A winding track of `points` points, like a ridden platform.
Spline* MakeTrack(int points, Spline::CurveType type) {
    auto* s = GameObject::Create("Track")->AddComponent<Spline>();
    s->curveType = type;
    for (int i = 0; i < points; ++i) {
        SplinePoint p;
        p.position = Vector3(3.0f * ((i % 4) - 1.5f), 0.5f * (i % 3), 6.0f * i);
        p.tangent = Vector3(0, 0, -2);
        s->points.push_back(p);
    }
    return s;
}

void BM_Evaluate(benchmark::State& state) {
    auto rt = MakeRuntime();
    Spline* s = MakeTrack(static_cast<int>(state.range(0)), Spline::CurveType::CatmullRom);
    double p = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s->Evaluate(p));
        p += 0.0137;
        if (p > 1.0) p -= 1.0;
    }
}
BENCHMARK(BM_Evaluate)->Arg(8)->Arg(64);

void BM_EvaluateBezier(benchmark::State& state) {
    auto rt = MakeRuntime();
    Spline* s = MakeTrack(16, Spline::CurveType::Bezier);
    double p = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s->Evaluate(p));
        p += 0.0137;
        if (p > 1.0) p -= 1.0;
    }
}
BENCHMARK(BM_EvaluateBezier);

// A step by distance from a percent: what a follower does each physics step.
void BM_Travel(benchmark::State& state) {
    auto rt = MakeRuntime();
    Spline* s = MakeTrack(static_cast<int>(state.range(0)), Spline::CurveType::CatmullRom);
    double p = 0.0;
    for (auto _ : state) {
        p = s->Travel(p, 0.08f);
        if (p >= 1.0) p = 0.0;
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_Travel)->Arg(8)->Arg(64);

// The length table rebuilt on every query: the cost of a path whose points change each step.
void BM_LengthAfterAnEdit(benchmark::State& state) {
    auto rt = MakeRuntime();
    Spline* s = MakeTrack(16, Spline::CurveType::CatmullRom);
    float y = 0.0f;
    for (auto _ : state) {
        s->points[3].position.y = (y += 0.001f);
        benchmark::DoNotOptimize(s->CalculateLength());
    }
}
BENCHMARK(BM_LengthAfterAnEdit);

void BM_Project(benchmark::State& state) {
    auto rt = MakeRuntime();
    Spline* s = MakeTrack(16, Spline::CurveType::CatmullRom);
    float z = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s->Project(Vector3(1.0f, 0.3f, z)));
        z += 1.3f;
        if (z > 90.0f) z = 0.0f;
    }
}
BENCHMARK(BM_Project);

// One physics step (and frame) of N followers looping round their own tracks, with nothing else
// in the scene. Items are followers moved.
void BM_FollowersStep(benchmark::State& state) {
    auto rt = MakeRuntime();
    rt->clock().frameTime = rt->clock().fixedDeltaTime;  // one physics step a frame
    const int n = static_cast<int>(state.range(0));
    Spline* s = MakeTrack(12, Spline::CurveType::CatmullRom);
    for (int i = 0; i < n; ++i) {
        auto* f = GameObject::Create("Rider" + std::to_string(i))->AddComponent<SplineFollower>();
        f->spline = s;
        f->wrapMode = SplineFollower::WrapMode::Loop;
        f->followSpeed = 3.0f + 0.001f * i;
        f->Restart(static_cast<double>(i) / n);
    }
    rt->StepFrames(2);
    for (auto _ : state) rt->Step();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FollowersStep)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
