// Frame time of the desktop renderer at the phone's 540x960 on whatever GL the machine has
// (Mesa's llvmpipe software rasteriser on CI and the dev boxes): ~200 lit, shadowed primitives
// with a little UI, alone and with 500 live particles, with and without 4x multisampling and the
// shadow map; and a shipped level, mid-play after its solution's Play press, with and without 500
// extra particles.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "Scripts/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/view/Camera.h"
#include "engine/view/Light.h"
#include "engine/view/Renderer.h"
#include "engine/render/OffscreenSession.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace engine;

void BuildScene(int primitives, bool shadows) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform()->set_position(Vector3(0, 9, -14));
    cam->transform()->set_eulerAngles(Vector3(30, 0, 0));
    cam->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->set_eulerAngles(Vector3(50, -30, 0));
    auto* light = sun->AddComponent<Light>();
    light->shadows = shadows;
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->set_localScale(Vector3(2, 1, 2));
    ground->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Plane");
    ground->AddComponent<MeshRenderer>()->material()->mainTexture = "Checker";
    const char* meshes[] = {"Box", "Sphere", "Capsule", "Cylinder"};
    for (int i = 0; i < primitives; ++i) {
        GameObject* go = GameObject::Create("Prop");
        go->transform()->set_position(Vector3(static_cast<float>(i % 20) - 9.5f, 0.5f, static_cast<float>(i / 20) * 1.2f - 5.0f));
        go->transform()->set_localScale(Vector3(0.6f, 0.6f, 0.6f));
        go->AddComponent<MeshFilter>()->mesh = Mesh::Primitive(meshes[i % 4]);
        go->AddComponent<MeshRenderer>()->material()->color = Color(0.3f + 0.7f * (i % 3) / 2.0f, 0.4f, 0.9f - 0.3f * (i % 5) / 4.0f);
    }
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>()->referenceResolution = Vector2(540, 960);
    GameObject* label = GameObject::Create("Level", canvas->transform());
    auto* rect = label->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = Vector2(0.5f, 1.0f);
    rect->anchoredPosition = Vector2(0, -60);
    rect->sizeDelta = Vector2(400, 80);
    label->AddComponent<Text>()->text = "Level 12";
}

// A crowd of small unlit balls (a volley of shots) before an unlit wall: what the frame keeps from
// the last one has to be sorted out from many draws, most of which it cannot keep.
void AddShots(int count) {
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->set_position(Vector3(0, 5, 8));
    wall->transform()->set_localScale(Vector3(40, 20, 0.5f));
    wall->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Box");
    auto wm = wall->AddComponent<MeshRenderer>()->material();
    wm->shader = "Unlit";
    wm->color = Color(0.6f, 0.55f, 0.5f);
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Shot");
        go->transform()->set_position(Vector3(static_cast<float>(i % 50) * 0.3f - 7.5f, 0.5f + static_cast<float>(i / 50) * 0.2f, 0.0f));
        go->transform()->set_localScale(Vector3(0.15f, 0.15f, 0.15f));
        go->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Sphere");
        auto m = go->AddComponent<MeshRenderer>()->material();
        m->shader = "Unlit";
        m->color = Color(1.0f, 0.8f, 0.2f);
    }
}

void AddParticles(int count) {
    GameObject* go = GameObject::Create("Sparks");
    go->transform()->set_position(Vector3(0, 2, 0));
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startLifetime = 1000.0f;
    ps->main.startSpeed = 0.05f;
    ps->main.startSize = 0.4f;
    ps->main.maxParticles = count;
    ps->shape.shapeType = ParticleSystemShapeType::Sphere;
    ps->shape.radius = 4.0f;
    ps->emission.enabled = false;
    ps->Emit(count);
}

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Draws one moment again and again: the game does not advance, so every frame shows the same
// things (a level played on would be won, and the next one drawn, within the timing loop).
// Kept out of line: a profiler counting instructions starts and stops on it.
[[gnu::noinline]] void TimedFrames(benchmark::State& state, gl::OffscreenSession& session) {
    gl::FrameStats stats;
    const double cpuBefore = ProcessCpuMs();
    for (auto _ : state) {
        stats = gl::RenderHost::Active()->RenderFrame(session.runtime(), {});
        glFinish();  // a software rasteriser works on flush: count the pixels, not just the calls
    }
    // The rasteriser's threads as well as ours: what a frame costs whatever else the machine runs.
    state.counters["process_cpu_ms"] = (ProcessCpuMs() - cpuBefore) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["meshes"] = stats.meshes;
    state.counters["triangles"] = stats.triangles;
    state.counters["cached_meshes"] = stats.cachedMeshes;
    state.counters["particles"] = stats.particles;
    state.counters["shadow_casters"] = stats.shadowCasters;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void DrawFrames(benchmark::State& state, gl::OffscreenSession& session) {
    // Two frames untimed, so what the renderer keeps from one frame to the next is in place.
    for (int i = 0; i < 2; ++i) gl::RenderHost::Active()->RenderFrame(session.runtime(), {});
    glFinish();
    TimedFrames(state, session);
}

void RunFrames(benchmark::State& state, int particles, int shots = 0) {
    zorvan::RegisterGameTypes();
    const std::string assets = (std::filesystem::temp_directory_path() / "zorvan-render-bench").string();
    std::filesystem::create_directories(assets);
    gl::SessionOptions o;
    o.assetsDir = assets;
    o.msaaSamples = static_cast<int>(state.range(0));
    std::string error;
    auto session = gl::OffscreenSession::Open(o, error);
    if (!session) {
        state.SkipWithError(("no GL: " + error).c_str());
        return;
    }
    BuildScene(200, state.range(1) != 0);
    if (particles > 0) AddParticles(particles);
    if (shots > 0) AddShots(shots);
    session->Capture();  // uploads meshes, textures and the font atlas
    DrawFrames(state, *session);
}

// The level as shipped (its own light, shadows and UI), a second after its solution presses Play.
void RunLevel(benchmark::State& state, const std::string& level, int particles) {
    zorvan::RegisterGameTypes();
    gl::SessionOptions o;
    o.assetsDir = std::string(ZORVAN_SOURCE_DIR) + "/Assets";
    o.msaaSamples = static_cast<int>(state.range(0));
    std::string error;
    auto session = gl::OffscreenSession::Open(o, error);
    if (!session) {
        state.SkipWithError(("no GL: " + error).c_str());
        return;
    }
    if (!session->LoadScene(level, error) ||
        !session->PlayInput(o.assetsDir + "/Solutions/" + level + ".solution.txt", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    session->Advance(7.5);  // Play is pressed at 6.5 s
    if (particles > 0) AddParticles(particles);
    session->Capture();
    // The row is named after its flame: a moment without one measures something else.
    if (session->renderer().lastStats().particles <= particles) {
        state.SkipWithError("no flame in the frame");
        return;
    }
    DrawFrames(state, *session);
}

void BM_Frame200Primitives(benchmark::State& state) { RunFrames(state, 0); }
void BM_FlameLevel(benchmark::State& state) { RunLevel(state, "Flame", 0); }
void BM_FlameLevelAnd500Particles(benchmark::State& state) { RunLevel(state, "Flame", 500); }
void BM_Frame200PrimitivesAnd500Particles(benchmark::State& state) { RunFrames(state, 500); }
void BM_Frame200PrimitivesAnd2000Shots(benchmark::State& state) { RunFrames(state, 0, 2000); }

BENCHMARK(BM_Frame200Primitives)
    ->ArgNames({"msaa", "shadows"})
    ->ArgsProduct({{0, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Frame200PrimitivesAnd500Particles)
    ->ArgNames({"msaa", "shadows"})
    ->ArgsProduct({{0, 4}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Frame200PrimitivesAnd2000Shots)->ArgNames({"msaa", "shadows"})->Args({4, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlameLevel)->ArgNames({"msaa"})->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlameLevelAnd500Particles)->ArgNames({"msaa"})->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
