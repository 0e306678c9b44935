// Costs of the runtime core: per-frame dispatch, routines, delayed calls, events, scene loading.
// A bare runtime is used where the facilities (physics, animation, ...) would only add noise.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/host/Host.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/internal/JsonFile.h"
#include "engine/scene/SceneManager.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The three hooks have empty bodies, so a frame over many of these costs only what the runtime
// spends on reaching them.
class Empty : public Behaviour {
public:
    void Update() override {}
    void FixedUpdate() override {}
    void LateUpdate() override {}
};

// Gives the measured calls a visible effect: each one changes ticks, which two of the benchmarks
// hand to DoNotOptimize at the end. Tick is registered, because Invoke looks it up by name;
// OnValue is subscribed through a member pointer and needs no registration.
class Ticker : public Behaviour {
public:
    int ticks = 0;
    void Tick() { ++ticks; }
    void OnValue(int v) { ticks += v; }
};

// What a level object carries: a few fields of the common kinds and a reference.
class Prop : public Behaviour {
public:
    int count = 0;
    float speed = 0;
    std::string label;
    Vector3 offset;
    Ref<GameObject> link;
};

// Has to run before anything looks up "Tick" or "BenchProp" by name. The library can enter a
// benchmark function more than once while it settles on an iteration count, so the same names may
// be registered repeatedly in one process.
void RegisterBenchTypes() {
    RegisterEngineTypes();
    RegisterType<Ticker, Behaviour>("BenchTicker", [](TypeBuilder<Ticker>& t) { t.op("Tick", &Ticker::Tick); });
    RegisterType<Prop, Behaviour>("BenchProp", [](TypeBuilder<Prop>& t) {
        // These names are the JSON keys that ThousandObjectScene writes; renaming one here means
        // renaming it there too.
        t.field("count", &Prop::count)
            .field("speed", &Prop::speed)
            .field("label", &Prop::label)
            .field("offset", &Prop::offset)
            .field("link", &Prop::link);
    });
}

constexpr int kComponents = 10000;

void BM_Frame_10000EmptyUpdates(benchmark::State& state) {
    Runtime rt;
    for (int i = 0; i < kComponents; ++i) GameObject::Create("o")->AddComponent<Empty>();
    rt.Step();  // Start runs once, outside the measurement
    for (auto _ : state) rt.Step();
    // An inverted iteration-invariant rate is time / (iterations * kComponents), so the counter
    // reads as seconds per component: a frame of 500 us shows up as 50 ns.
    state.counters["per_component"] =
        benchmark::Counter(kComponents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame_10000EmptyUpdates)->Unit(benchmark::kMicrosecond);

// Suspends once and ends when it is resumed, so one Step after the start is enough to finish it.
Routine OneFrame() { co_await NextFrame{}; }

// Never finishes, which keeps the number of live routines constant however many frames are
// measured.
Routine Forever() {
    for (;;) co_await NextFrame{};
}

// Measures start, one resume and completion together. The 10000 routines are dealt round 100
// owners, 100 to each, and all of them end within the iteration, so none pile up for the next one.
void BM_Routines_Start10000AndFinish(benchmark::State& state) {
    Runtime rt;
    std::vector<Ticker*> owners;
    for (int i = 0; i < 100; ++i) owners.push_back(GameObject::Create("r")->AddComponent<Ticker>());
    rt.Step();
    for (auto _ : state) {
        for (int i = 0; i < kComponents; ++i) owners[static_cast<size_t>(i % 100)]->StartCoroutine(OneFrame());
        rt.Step();  // each resumes once and ends
    }
    state.counters["per_routine"] =
        benchmark::Counter(kComponents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Routines_Start10000AndFinish)->Unit(benchmark::kMicrosecond);

void BM_Routines_Resume10000(benchmark::State& state) {
    Runtime rt;
    std::vector<Ticker*> owners;
    for (int i = 0; i < 100; ++i) owners.push_back(GameObject::Create("r")->AddComponent<Ticker>());
    // Started once, outside the loop: the timed frames contain resumes only, not the creation of
    // routines.
    for (int i = 0; i < kComponents; ++i) owners[static_cast<size_t>(i % 100)]->StartCoroutine(Forever());
    rt.Step();
    for (auto _ : state) rt.Step();
    state.counters["per_routine"] =
        benchmark::Counter(kComponents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Routines_Resume10000)->Unit(benchmark::kMicrosecond);

// Covers both halves of a delayed call: scheduling it by its registered name and firing it. With a
// delay of 0 the queue empties in the same iteration, so every iteration does equal work.
void BM_DelayedCalls_10000ByName(benchmark::State& state) {
    RegisterBenchTypes();
    Runtime rt;
    std::vector<Ticker*> owners;
    for (int i = 0; i < kComponents; ++i) owners.push_back(GameObject::Create("c")->AddComponent<Ticker>());
    rt.Step();
    for (auto _ : state) {
        for (Ticker* t : owners) t->Invoke("Tick", 0.0f);
        rt.Step();  // every call fires this frame
    }
    state.counters["per_call"] =
        benchmark::Counter(kComponents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(owners[0]->ticks);
}
BENCHMARK(BM_DelayedCalls_10000ByName)->Unit(benchmark::kMicrosecond);

// Times only the destruction of 1000 objects that have 10 calls pending each. Creating them and
// clearing up afterwards happen while the timer is paused.
void BM_DestroyWhileCallsPending_1000(benchmark::State& state) {
    RegisterBenchTypes();
    Runtime rt;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Ticker*> owners;
        for (int i = 0; i < 1000; ++i) {
            owners.push_back(GameObject::Create("c")->AddComponent<Ticker>());
            // The delay of 100 keeps these calls pending until their owner is destroyed; a short
            // one could let them fire first.
            for (int k = 0; k < 10; ++k) owners.back()->Invoke("Tick", 100.0f);
        }
        state.ResumeTiming();
        for (Ticker* t : owners) Object::DestroyImmediate(t->gameObject());
        state.PauseTiming();
        // The runtime is shared by all iterations, so without this step the cancelled calls of one
        // would still be queued in the next.
        rt.Step();  // drops the cancelled calls
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DestroyWhileCallsPending_1000)->Unit(benchmark::kMicrosecond);

void BM_EventRaise_100Subscribers(benchmark::State& state) {
    Runtime rt;
    Event<int> ev;
    std::vector<Ticker*> subs;
    for (int i = 0; i < 100; ++i) {
        subs.push_back(GameObject::Create("s")->AddComponent<Ticker>());
        ev.Subscribe(subs.back(), &Ticker::OnValue);
    }
    for (auto _ : state) ev.Raise(1);
    // The 100 has to match the number of subscribers created above, or the time per subscriber
    // comes out wrong.
    state.counters["per_subscriber"] =
        benchmark::Counter(100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(subs[0]->ticks);
}
BENCHMARK(BM_EventRaise_100Subscribers);

// 250 roots of four objects each: a root with three children, every object with a component.
std::string ThousandObjectScene() {
    std::string s = "{\"objects\": [\n";
    for (int r = 0; r < 250; ++r) {
        const std::string id = "r" + std::to_string(r);
        // Each root links to the one before it and root 0 to root 249, which closes a ring. Root 0
        // therefore refers to an id that appears only at the end of the text, so the load includes
        // a forward reference.
        const std::string prev = "r" + std::to_string(r == 0 ? 249 : r - 1);
        s += r ? ",\n" : "";
        s += "{\"id\": \"" + id + "\", \"name\": \"Root" + std::to_string(r) + "\", \"position\": [" + std::to_string(r) +
             ", 0, 0], \"components\": [{\"type\": \"BenchProp\", \"count\": " + std::to_string(r) +
             ", \"speed\": 1.5, \"label\": \"root\", \"offset\": [1, 2, 3], \"link\": {\"ref\": \"" + prev + "\"}}], \"children\": [";
        // Children have no id of their own and link back to their root. They set only label and
        // link, so count, speed and offset are absent from their JSON.
        for (int c = 0; c < 3; ++c) {
            s += c ? ", " : "";
            s += "{\"name\": \"Child" + std::to_string(c) +
                 "\", \"rotation\": [0, 90, 0], \"components\": [{\"type\": \"BenchProp\", \"label\": \"child\", \"link\": {\"ref\": \"" +
                 id + "\"}}]}";
        }
        s += "]}";
    }
    return s + "\n]}\n";
}

void BM_SceneLoad_1000ObjectsFromJson(benchmark::State& state) {
    RegisterBenchTypes();
    // The process id keeps two runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("zorvan-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Scenes");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the loop reads it.
    std::ofstream(dir / "Scenes/Big.json") << ThousandObjectScene();
    size_t objects = 0;
    for (auto _ : state) {
        // A fresh runtime each time, so the file is read and parsed again rather than cached.
        state.PauseTiming();
        auto rt = std::make_unique<Runtime>();
        // Added before the loader, which is constructed with a reference to it.
        auto& assets = rt->AddModule(std::make_unique<AssetDatabase>(dir.string()));
        auto& loader = rt->AddModule(std::make_unique<SceneLoader>(assets, std::vector<std::string>{"Scenes/Big.json"}));
        state.ResumeTiming();
        ContentErrors errors;
        if (!loader.LoadNow(0, &errors)) state.SkipWithError(FormatErrors(errors).c_str());
        state.PauseTiming();
        // Read before the reset, which destroys the world along with the runtime.
        objects = rt->world().objectCount();
        rt.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so leftovers in the
    // temporary folder cannot abort the run.
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_SceneLoad_1000ObjectsFromJson)->Unit(benchmark::kMillisecond);

// The parsing share of the load above.
void BM_SceneJsonParse_1000Objects(benchmark::State& state) {
    // Built once outside the loop, so neither generating the text nor reading a file counts
    // towards the parse.
    const std::string text = ThousandObjectScene();
    for (auto _ : state) {
        ContentErrors errors;
        auto j = ParseJsonText(text, "Scenes/Big.json", errors);
        benchmark::DoNotOptimize(j);
    }
    // Total bytes over all iterations, from which the library derives a throughput in bytes per
    // second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SceneJsonParse_1000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
