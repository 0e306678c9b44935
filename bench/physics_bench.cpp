// Costs of the physics bridge: what the engine adds on top of Bullet for a settling pile, how many
// contact events a volley of fast shots through trigger walls produces per second, and ray casts
// against a level-sized scene.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Scripts/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/host/Host.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// 50 steps per simulated second. The Bullet-only run uses it for its damping as well as its step.
constexpr float kDt = 0.02f;
// Used only in the printed summary. The pile's real size comes from the three loops of ten in
// PileLayout, so the two have to change together.
constexpr int kBoxes = 1000;
constexpr int kSettleSteps = 300;  // six seconds: falling, piling up, coming to rest

// A runtime over empty folders: every facility installed, no scene files.
class BenchRuntime {
public:
    // Every instance gets its own folder, named after the process and a running counter, because
    // two can be alive at once: the settling benchmark holds one while SettleThroughBridge creates
    // another. Types are registered before the runtime is created. If creation fails, the reason
    // goes to stderr and rt_ stays null.
    BenchRuntime() {
        static int counter = 0;
        dir_ = fs::temp_directory_path() / ("zorvan-physics-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir_ / "assets");
        RegisterEngineTypes();
        zorvan::RegisterGameTypes();
        HostOptions o;
        o.assetsDir = (dir_ / "assets").string();
        o.dataDir = dir_.string();
        ContentErrors errors;
        rt_ = CreateRuntime(o, errors);
        if (!rt_) std::fprintf(stderr, "runtime could not start:\n%s", FormatErrors(errors).c_str());
    }
    // The runtime goes first, so nothing in it still uses the folder when that is deleted. Members
    // are destroyed only after this body, hence the explicit reset.
    ~BenchRuntime() {
        rt_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Requires that the runtime started and holds a PhysicsWorld. The reference is valid only as
    // long as this object lives.
    PhysicsWorld& physics() { return *rt_->module<PhysicsWorld>(); }

private:
    fs::path dir_;
    std::unique_ptr<Runtime> rt_;
};

// The pile: a 10 x 10 x 10 block of boxes with gaps, slightly turned, above a floor.
struct PileSlot {
    Vector3 position;
    Quaternion rotation;
};

std::vector<PileSlot> PileLayout() {
    std::vector<PileSlot> out;
    // Centres are 1.2 apart and run from -5.4 to 5.4 in x and z, so unit boxes leave gaps of 0.2.
    // Each layer is shifted 0.05 further in x, 0.45 for the top one, and the turn differs from
    // slot to slot, so the block collapses instead of standing as neat columns. Nothing here is
    // random: both simulations start from the same poses.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            for (int z = 0; z < 10; ++z)
                out.push_back({Vector3(x * 1.2f - 5.4f + 0.05f * y, 0.6f + y * 1.2f, z * 1.2f - 5.4f),
                               Quaternion::Euler(3.0f * x, 5.0f * z, 2.0f * y)});
    return out;
}

// ms per step of the pile through the bridge: scripts' view, with transforms written back and
// contacts tracked.
double SettleThroughBridge() {
    auto rt = std::make_unique<BenchRuntime>();
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->set_position({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->set_size({40, 1, 40});
    for (const PileSlot& s : PileLayout()) {
        GameObject* go = GameObject::Create("Box");
        go->transform()->SetPositionAndRotation(s.position, s.rotation);
        // Size and mass are left at the components' defaults. The comparison is fair only while
        // those match the Bullet version, which uses half extents of 0.5 and a mass of 1.
        go->AddComponent<BoxCollider>();
        go->AddComponent<Rigidbody>();
    }
    PhysicsWorld& world = rt->physics();
    // Setup work still waiting is done here, before the clock starts, and not in the first timed
    // step.
    world.Flush();
    const auto start = std::chrono::steady_clock::now();
    // The physics module is stepped directly, so the rest of a runtime frame stays out of the
    // figure.
    for (int i = 0; i < kSettleSteps; ++i) world.OnFixedStep(kDt);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kSettleSteps;
}

// The same pile with Bullet alone, its bodies set up as the bridge sets up its own.
double SettleWithBulletAlone() {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // The world keeps pointers to the four objects above it. Being declared after them, it is
    // destroyed before them.
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Bullet takes half extents: this is the bridge's 40 x 1 x 40 floor.
    btBoxShape floorShape(btVector3(20, 0.5f, 20));
    // A mass of 0 makes the body static. Without a motion state, the pose is set on the body
    // itself.
    btRigidBody floor(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &floorShape));
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    floor.setFriction(0.6f);
    world.addRigidBody(&floor);
    // Declared before the bodies, which point to these shapes, so that the shapes outlive them.
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (const PileSlot& s : PileLayout()) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
        btVector3 inertia;
        // Without a local inertia the boxes could not be turned by contacts, and the pile would
        // settle differently.
        shapes.back()->calculateLocalInertia(1.0f, inertia);
        bodies.push_back(std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, shapes.back().get(), inertia)));
        btRigidBody& b = *bodies.back();
        b.setWorldTransform(btTransform(btQuaternion(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w),
                                        btVector3(s.position.x, s.position.y, s.position.z)));
        b.setFriction(0.6f);
        // Bullet multiplies velocity by (1 - damping)^dt each step. This solves for the damping
        // that gives a factor of exactly 1 - 0.05 * kDt: 1 - 0.999^50 is about 0.0488, and
        // 0.9512^0.02 is 0.999 again. Linear damping stays 0.
        b.setDamping(0.0f, 1.0f - std::pow(1.0f - 0.05f * kDt, 1.0f / kDt));
        // Decides when resting boxes fall asleep and stop costing time, so a difference from the
        // bridge's setting would distort the comparison.
        b.setSleepingThresholds(0.2f, 0.2f);
        world.addRigidBody(&b);
    }
    const auto start = std::chrono::steady_clock::now();
    // With 0 as the maximum number of substeps, Bullet advances once by exactly kDt, with no
    // accumulator or interpolation.
    for (int i = 0; i < kSettleSteps; ++i) world.stepSimulation(kDt, 0, kDt);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kSettleSteps;
    // The bodies were declared after the world and are destroyed before it, so they have to leave
    // it first; its destructor would otherwise visit dead bodies. The time has already been taken.
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(&floor);
    return ms;
}

// Sorts its own copy, so the caller's run order survives. An even count averages the middle pair:
// six runs give the mean of v[2] and v[3]. The input must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// Milliseconds per step of each run. Global so that main can print a summary after the benchmarks
// are done. Runs are added in pairs, so both vectors have the same length, and they accumulate if
// the benchmark is entered again.
struct Split {
    std::vector<double> bridge, bullet;
} g_settle;

// Both ways in turn, alternating which goes first, so a busy machine weighs on both alike; the
// fastest run of each is the least disturbed.
void BM_SettleBridgeVersusBullet(benchmark::State& state) {
    BenchRuntime keepCallbacks;  // the bridge's process-wide friction and bounce rules apply to both
    int round = 0;
    for (auto _ : state) {
        if (round++ % 2 == 0) {
            g_settle.bridge.push_back(SettleThroughBridge());
            g_settle.bullet.push_back(SettleWithBulletAlone());
        } else {
            g_settle.bullet.push_back(SettleWithBulletAlone());
            g_settle.bridge.push_back(SettleThroughBridge());
        }
    }
    const double bridgeMin = *std::min_element(g_settle.bridge.begin(), g_settle.bridge.end());
    const double bulletMin = *std::min_element(g_settle.bullet.begin(), g_settle.bullet.end());
    state.counters["bridge_ms_per_step"] = bridgeMin;
    state.counters["bullet_ms_per_step"] = bulletMin;
    // Relative to Bullet alone: 1.1 ms against 1.0 ms gives 10 %.
    state.counters["overhead_pct"] = 100.0 * (bridgeMin / bulletMin - 1.0);
    state.counters["overhead_pct_median"] = 100.0 * (Median(g_settle.bridge) / Median(g_settle.bullet) - 1.0);
}

// Counts what it hears, as a projectile's script would.
class Counter : public Behaviour {
public:
    // Borrowed, and shared by all shots of a run. It has to be set before the first step, since
    // the callbacks write through it unconditionally. Enter and exit both count, so one complete
    // crossing adds 2.
    uint64_t* hits = nullptr;
    void OnTriggerEnter(Collider*) override { ++*hits; }
    void OnTriggerExit(Collider*) override { ++*hits; }
};

// 500 shots at 40 units per second (0.8 per step) through 50 walls 2 units apart and 5 cm thick:
// every crossing happens between two steps, so only the sweep sees it.
void BM_ShotsThroughTriggers(benchmark::State& state) {
    // 130 steps of 0.8 carry a shot from x = 0.3 to 104.3, past the last wall at x = 100. Changing
    // the speed, the step or the number of walls means checking that this still holds.
    constexpr int kShots = 500, kWalls = 50, kSteps = 130;
    uint64_t events = 0, heard = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = std::make_unique<BenchRuntime>();
        for (int i = 0; i < kWalls; ++i) {
            GameObject* wall = GameObject::Create("Wall");
            wall->transform()->set_position({2.0f + 2.0f * i, 0, 0});
            auto* box = wall->AddComponent<BoxCollider>();
            // In y and z the walls reach from -6 to 6, wider than the whole grid of shots, so no
            // shot can miss one.
            box->set_size({0.05f, 12, 12});
            box->set_isTrigger(true);
        }
        std::vector<Rigidbody*> shots;
        for (int i = 0; i < kShots; ++i) {
            GameObject* shot = GameObject::Create("Shot");
            // A grid of 25 by 20. The spacings of 0.4 and 0.45 exceed the shots' diameter of 0.2,
            // so neighbours do not overlap.
            shot->transform()->set_position({0.3f, -4.5f + 0.4f * (i % 25), -4.5f + 0.45f * (i / 25)});
            shot->AddComponent<SphereCollider>()->set_radius(0.1f);
            auto* rb = shot->AddComponent<Rigidbody>();
            // Kinematic shots are moved by MovePosition alone; gravity does not bend their path.
            rb->set_isKinematic(true);
            shot->AddComponent<Counter>()->hits = &heard;
            shots.push_back(rb);
        }
        PhysicsWorld& world = rt->physics();
        world.Flush();
        // The world's count is a running total, so the volley's share is the difference from here.
        const uint64_t before = world.contactEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int s = 0; s < kSteps; ++s) {
            // Sets the target for the coming step, 0.8 further along x. The move itself is left to
            // OnFixedStep, so the order of these two lines matters.
            for (Rigidbody* rb : shots) rb->MovePosition(rb->position() + Vector3(40.0f * kDt, 0, 0));
            world.OnFixedStep(kDt);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        events += world.contactEvents() - before;
        state.PauseTiming();
        // Tearing down the runtime is kept out of the measured time.
        rt.reset();
        state.ResumeTiming();
    }
    state.counters["events_per_s"] = benchmark::Counter(static_cast<double>(events) / seconds);
    // Events are counted by the physics world and callbacks by the scripts, so the two figures can
    // be compared.
    state.counters["events_per_run"] = static_cast<double>(events) / static_cast<double>(state.iterations());
    state.counters["callbacks_per_run"] = static_cast<double>(heard) / static_cast<double>(state.iterations());
}

// A level: a floor, 300 static boxes, 40 triggers and 20 kinematic platforms over 100 x 100 units.
void BM_RaycastsInALevel(benchmark::State& state) {
    constexpr int kRays = 10000;
    BenchRuntime rt;
    // A fixed seed repeats the same level and rays from run to run. All draws share this
    // generator, so an added or removed one changes everything after it.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> across(-50, 50), height(0.5f, 6), size(0.5f, 4), unit(-1, 1);
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->set_position({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->set_size({100, 1, 100});
    for (int i = 0; i < 360; ++i) {
        GameObject* go = GameObject::Create("Prop");
        go->transform()->set_position({across(rng), height(rng), across(rng)});
        // Scales -50..50 to -180..180, a full turn about the vertical axis.
        go->transform()->set_rotation(Quaternion::Euler(0, across(rng) * 3.6f, 0));
        auto* box = go->AddComponent<BoxCollider>();
        box->set_size({size(rng), size(rng), size(rng)});
        // The index picks the kind: 0-299 stay static, 300-339 become triggers and 340-359
        // kinematic bodies.
        if (i >= 300 && i < 340) box->set_isTrigger(true);
        if (i >= 340) go->AddComponent<Rigidbody>()->set_isKinematic(true);
    }
    std::vector<Ray> rays;
    // Lowering y by 0.3 puts it between -1.3 and 0.7, so more rays point down at the floor and
    // boxes than up.
    for (int i = 0; i < kRays; ++i) rays.emplace_back(Vector3(across(rng), height(rng), across(rng)), Vector3(unit(rng), unit(rng) - 0.3f, unit(rng)));
    // Nothing moves after this, so one flush serves every cast and the loop measures queries
    // alone.
    rt.physics().Flush();
    int64_t hits = 0;
    double micros = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const Ray& r : rays) {
            RaycastHit hit;
            hits += Physics::Raycast(r, &hit, 50.0f) ? 1 : 0;
        }
        micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    // Casts over all iterations, the divisor for both the hit fraction and the time per ray.
    const double cast = static_cast<double>(state.iterations() * kRays);
    state.SetItemsProcessed(state.iterations() * kRays);
    state.counters["hit_fraction"] = static_cast<double>(hits) / cast;
    state.counters["us_per_ray"] = micros / cast;
}

}  // namespace

// The count is fixed because one iteration simulates the pile twice, 600 steps in all. An even
// number lets each side go first equally often, three times here.
BENCHMARK(BM_SettleBridgeVersusBullet)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_ShotsThroughTriggers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastsInALevel)->Unit(benchmark::kMillisecond);

// Written out in place of BENCHMARK_MAIN so that the settling summary can be printed once the
// benchmarks have run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // Empty when a filter left the settling benchmark out; the minimum and the median both need at
    // least one run. Checking one vector is enough, as they are filled in pairs.
    if (!g_settle.bridge.empty()) {
        const double bridge = *std::min_element(g_settle.bridge.begin(), g_settle.bridge.end());
        const double bullet = *std::min_element(g_settle.bullet.begin(), g_settle.bullet.end());
        std::printf("settling %d boxes, fastest of %zu runs each: bridge %.3f ms/step, Bullet alone %.3f ms/step, bridge adds %.1f %% "
                    "(medians %.3f / %.3f: %.1f %%)\n",
                    kBoxes, g_settle.bridge.size(), bridge, bullet, 100.0 * (bridge / bullet - 1.0), Median(g_settle.bridge),
                    Median(g_settle.bullet), 100.0 * (Median(g_settle.bridge) / Median(g_settle.bullet) - 1.0));
    }
    benchmark::Shutdown();
    return 0;
}
