// Costs of animation: a frame of many animated rigs (transitions, blended layers, events, pose
// writes) and reading a controller asset.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/host/Host.h"
#include "engine/scene/AssetDatabase.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Receives the Walk state's "Step" events and counts them, which lets the frame benchmark confirm
// that events really fire.
class Feet final : public Behaviour {
public:
    int steps = 0;
    void Step() { ++steps; }
};

// The curve paths name children of the animated object, so they have to match the hierarchy built
// in BM_AnimatedRigsFrame. Speed alone decides between Idle and Walk: above 0.1 a rig starts
// walking, below it the rig returns. The Upper layer moves only ArmR, which no Base clip touches.
const char* kController = R"({
  "parameters": [{"name": "Speed", "type": "float"}, {"name": "Alert", "type": "bool"}],
  "layers": [
    {"name": "Base", "defaultState": "Idle",
     "states": [
       {"name": "Idle", "loop": true, "clip": {"length": 1, "curves": [
         {"path": "Body/Head", "property": "localPosition.y", "keys": [[0, 1.6], [0.5, 1.65], [1, 1.6]]}]}},
       {"name": "Walk", "loop": true, "events": [{"time": 0.25, "op": "Step"}, {"time": 0.75, "op": "Step"}],
        "clip": {"length": 0.8, "curves": [
          {"path": "Body/LegL", "property": "localEulerAngles.x", "keys": [[0, -30], [0.4, 30], [0.8, -30]]},
          {"path": "Body/LegR", "property": "localEulerAngles.x", "keys": [[0, 30], [0.4, -30], [0.8, 30]]},
          {"path": "Body", "property": "localPosition.y", "keys": [[0, 0], [0.2, 0.05], [0.4, 0], [0.6, 0.05], [0.8, 0]]},
          {"path": "Body/Head", "property": "localPosition.y", "keys": [[0, 1.6], [0.4, 1.62], [0.8, 1.6]]}]}}
     ],
     "transitions": [
       {"from": "Idle", "to": "Walk", "duration": 0.2, "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1}]},
       {"from": "Walk", "to": "Idle", "duration": 0.2, "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.1}]}
     ]},
    {"name": "Upper", "weight": 0.5, "defaultState": "Aim",
     "states": [{"name": "Aim", "loop": true, "clip": {"length": 1, "curves": [
       {"path": "Body/ArmR", "property": "localEulerAngles.x", "keys": [[0, -80], [0.5, -90], [1, -80]]},
       {"path": "Body/ArmR", "property": "localEulerAngles.z", "keys": [[0, 5], [1, 5]]}]}}]}
  ]
})";

// A throwaway assets folder holding just the controller. Its name depends only on the process id,
// so two of these alive at once would share a folder; each benchmark makes one and drops it on
// return.
struct Project {
    fs::path root;
    Project() {
        root = fs::temp_directory_path() / ("zorvan-animator-bench-" + std::to_string(::getpid()));
        fs::create_directories(root / "Animators");
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before anything reads it.
        std::ofstream(root / "Animators" / "Rig.json") << kController;
    }
    ~Project() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

std::unique_ptr<Runtime> MakeRuntime(const Project& p) {
    RegisterEngineTypes();
    // The op name must equal the "op" of the controller's events, since that is how they reach
    // Feet::Step.
    RegisterType<Feet, Behaviour>("BenchFeet", [](TypeBuilder<Feet>& t) { t.op("Step", &Feet::Step); });
    HostOptions o;
    o.assetsDir = p.root.string();
    // The data directory lies inside the project folder, so Project's destructor removes it too.
    o.dataDir = (p.root / "data").string();
    ContentErrors errors;
    return CreateRuntime(o, errors);
}

// Rigs half of which walk (cross-fading in), all with a half-weight upper layer.
void BM_AnimatedRigsFrame(benchmark::State& state) {
    // Declared before the runtime, so it is destroyed after it and the files outlast their user.
    Project p;
    auto rt = MakeRuntime(p);
    const int rigs = static_cast<int>(state.range(0));
    for (int i = 0; i < rigs; ++i) {
        GameObject* go = GameObject::Create("Rig" + std::to_string(i));
        // Head, LegL, LegR and ArmR hang under Body, giving paths such as "Body/LegL" as the clips
        // spell them.
        GameObject* body = GameObject::Create("Body", go->transform());
        for (const char* part : {"Head", "LegL", "LegR", "ArmR"}) GameObject::Create(part, body->transform());
        go->AddComponent<Feet>();
        auto* a = go->AddComponent<Animator>();
        a->controller = "Animators/Rig.json";
        // Odd rigs get 1.0, which passes the 0.1 threshold and starts Walk; even rigs stay at 0
        // and remain in Idle.
        a->SetFloat("Speed", i % 2 ? 1.0f : 0.0f);
    }
    // Past the fade into Walk and its first footstep, so the measured frames are the steady state.
    rt->StepFrames(20);
    // Rig1 is the first walker, so at least two rigs are needed; the smallest argument is 10. Its
    // state name shows that the transition ran and its step count that events were delivered, so a
    // broken setup is reported instead of being timed.
    GameObject* walker = GameObject::Find("Rig1");
    if (!walker->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Walk") ||
        walker->GetComponent<Feet>()->steps == 0) {
        state.SkipWithError("the rigs are not animating");
        return;
    }
    for (auto _ : state) rt->Step();
    // Counts one item per rig and frame, so the rates for 10, 100 and 500 rigs can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * rigs);
}
BENCHMARK(BM_AnimatedRigsFrame)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// Writing the file stays outside the timed loop; each pass covers creating the database, reading
// the controller and destroying both.
void BM_ReadController(benchmark::State& state) {
    Project p;
    for (auto _ : state) {
        AssetDatabase db(p.root.string());  // fresh, so the file is read and parsed each time
        ContentErrors errors;
        // Keeps the compiler from dropping the read, whose result is otherwise unused.
        benchmark::DoNotOptimize(ReadAnimatorController(db, "Animators/Rig.json", errors));
    }
}
BENCHMARK(BM_ReadController)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
