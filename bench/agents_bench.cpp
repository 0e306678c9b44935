// Costs of the agent levels: building each shipped agent level's navigation mesh (Recast over the
// level's colliders, nothing cached), and the hero's view cone: one scan for targets and one
// rebuild of its fan mesh, as each happens in a frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Scripts/FieldOfView.h"
#include "Scripts/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/host/Host.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/internal/NavGeometry.h"
#include "engine/nav/internal/NavMeshBuild.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneManager.h"
#include "engine/view/Renderer.h"

using namespace engine;
using zorvan::FieldOfView;
namespace fs = std::filesystem;

namespace {

// Gives a benchmark its own runtime over the project's assets, with a scratch data directory that
// lasts as long as the object. rt() is null when the runtime could not start, and the reason has
// then gone to stderr.
class GameRuntime {
public:
    GameRuntime() {
        static int counter = 0;
        // The process id keeps concurrent runs apart, and the counter keeps runtimes within one
        // run apart.
        dir_ = fs::temp_directory_path() / ("zorvan-agents-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir_);
        RegisterEngineTypes();
        zorvan::RegisterGameTypes();
        HostOptions o;
        o.assetsDir = std::string(ZORVAN_SOURCE_DIR) + "/Assets";
        o.dataDir = dir_.string();
        ContentErrors errors;
        rt_ = CreateRuntime(o, errors);
        if (!rt_) std::fprintf(stderr, "runtime could not start:\n%s", FormatErrors(errors).c_str());
    }
    ~GameRuntime() {
        // The runtime goes first, so that it is no longer there when its data directory is
        // deleted. The error_code overload keeps a failed removal from throwing out of the
        // destructor.
        rt_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    Runtime* rt() { return rt_.get(); }

private:
    fs::path dir_;
    std::unique_ptr<Runtime> rt_;
};

// Benchmark arguments index this list, so the range registered below has to match its length.
const char* const kLevels[] = {"Sentry", "Rebound", "Watchtower", "Crowd"};

void BM_AgentLevelNavMeshBuild(benchmark::State& state) {
    GameRuntime g;
    const std::string level = kLevels[state.range(0)];
    ContentErrors errors;
    // Loading happens before the timed loop, so only collecting the geometry and building the mesh
    // are measured.
    if (!g.rt() || !g.rt()->module<SceneLoader>()->LoadNowByPath("Scenes/Runner/" + level + ".json", &errors)) {
        state.SkipWithError(("cannot load " + level).c_str());
        return;
    }
    NavMeshSurface* surface = GameObject::FindObjectOfType<NavMeshSurface>();
    if (!surface) {
        state.SkipWithError("the level has no NavMeshSurface");
        return;
    }
    const NavBuildSettings settings = NavBuildSettings::Of(*surface);
    int polygons = 0;
    for (auto _ : state) {
        // Both the geometry and the mesh data start afresh in each pass, so no pass builds on what
        // an earlier one collected.
        NavGeometry geometry;
        CollectNavGeometry(LiveRoots(), surface->layerMask, geometry);
        std::string problem;
        auto data = BuildNavMeshData(geometry, settings, problem);
        if (!data) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError(problem.c_str());
            break;
        }
        // Copied out because `data` ends with the pass, while the counter is set after the loop.
        polygons = data->polygons;
        benchmark::DoNotOptimize(data);
    }
    state.SetLabel(level);
    state.counters["polygons"] = polygons;
}
// Both ends of DenseRange are included: 0 to 3 runs all four levels.
BENCHMARK(BM_AgentLevelNavMeshBuild)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The hero's cone (reach 5, 60°, a ray every 2°) in a street of pillars with targets about.
FieldOfView* MakeCone() {
    // Pillars alternate sides at x = -2.5 and 2.5, with z going from 1.0 up to 9.8 in steps of
    // 0.8, so some stand beyond the cone's reach.
    for (int i = 0; i < 12; ++i) {
        GameObject* pillar = GameObject::Create("Pillar");
        pillar->transform()->set_position(Vector3(i % 2 ? 2.5f : -2.5f, 1.0f, 1.0f + 0.8f * static_cast<float>(i)));
        pillar->AddComponent<BoxCollider>()->set_size(Vector3(0.6f, 2.0f, 0.6f));
    }
    for (int i = 0; i < 6; ++i) {
        GameObject* t = GameObject::Create("Target");
        // Layer 10 has to agree with targetMask below, which selects exactly the bit 1 << 10.
        t->set_layer(10);
        t->transform()->set_position(Vector3(-1.5f + 0.6f * static_cast<float>(i), 0.5f, 2.0f + 0.5f * static_cast<float>(i)));
        t->AddComponent<SphereCollider>()->set_isTrigger(true);
    }
    GameObject* go = GameObject::Create("Cone");
    go->transform()->set_position(Vector3(0, 0.15f, 0));
    auto* rend = go->AddComponent<MeshRenderer>();
    rend->set_sharedMaterial(std::make_shared<Material>());
    auto* fov = go->AddComponent<FieldOfView>();
    fov->viewRadius = 5.0f;
    fov->viewAngle = 60.0f;
    fov->targetMask = LayerMask(1 << 10);
    fov->obstacleMask = LayerMask(1);
    // Half a ray per degree: 60 × 0.5 = 30 steps across the cone.
    fov->meshResolution = 0.5f;
    fov->edgeResolveIterations = 4;
    fov->edgeDstThreshold = 0.5f;
    fov->viewMeshFilter = go->AddComponent<MeshFilter>();
    fov->rend = rend;
    return fov;
}

// Times only FindVisibleTargets on an unchanging scene. The runtime is created before MakeCone,
// which needs it for its objects, and one frame is stepped first so that first-frame work stays
// out of the timing. The counter shows how many targets the last scan found.
void BM_ViewConeScan(benchmark::State& state) {
    GameRuntime g;
    FieldOfView* fov = MakeCone();
    g.rt()->StepFrames(1);
    for (auto _ : state) fov->FindVisibleTargets();
    state.counters["visible"] = static_cast<double>(fov->visibleTargets.size());
}
BENCHMARK(BM_ViewConeScan)->Unit(benchmark::kMicrosecond);

// Rebuilds the fan over the same still scene in every pass, so the passes are comparable. The
// vertex count, read after the loop, gives the size of the mesh behind the time, or 0 if there is
// no mesh.
void BM_ViewConeMeshRebuild(benchmark::State& state) {
    GameRuntime g;
    FieldOfView* fov = MakeCone();
    g.rt()->StepFrames(1);
    for (auto _ : state) fov->DrawFieldOfView();
    state.counters["vertices"] = fov->viewMesh() ? static_cast<double>(fov->viewMesh()->vertices.size()) : 0.0;
}
BENCHMARK(BM_ViewConeMeshRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
