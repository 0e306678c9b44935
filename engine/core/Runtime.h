#pragma once
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/internal/InvokeScheduler.h"
#include "engine/core/internal/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/internal/ObjectTable.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Random.h"
#include "engine/core/internal/RoutineScheduler.h"
#include "engine/core/RuntimeModule.h"
#include "engine/core/internal/World.h"

namespace engine {

struct RuntimeOptions {
    uint64_t seed = 1;
    bool fixedClock = true;          // headless: every frame lasts frameTime
    double frameTime = 1.0 / 60.0;
};

// Owns the world, the clock and every service. The engine-vocabulary statics (Time, Debug,
// Random, Physics, Input, SceneManager, PlayerPrefs) are facades over the current runtime.
// Destroying it destroys every object and resets every static that game types keep.
namespace detail {
int NewModuleSlot();
// A small number per module type, the same in every runtime: finding a module is an index, not a
// hash of the type's name (game code asks for modules many times a frame).
template <class M>
size_t ModuleSlot() {
    static const size_t slot = static_cast<size_t>(NewModuleSlot());
    return slot;
}
}  // namespace detail

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();
    static Runtime* currentOrNull();

    // One frame, in the engine's order.
    void Step(double measuredSeconds = 0.0);
    void StepFrames(int frames);
    void StepSeconds(double seconds);  // whole frames until this much unscaled time has passed

    ObjectTable& objects() { return objects_; }
    World& world() { return world_; }
    Lifecycle& lifecycle() { return lifecycle_; }
    Clock& clock() { return clock_; }
    RoutineScheduler& routines() { return routines_; }
    InvokeScheduler& invokes() { return invokes_; }
    Log& log() { return log_; }
    RandomGenerator& random() { return random_; }
    ProjectSettings& settings() { return settings_; }
    const RuntimeOptions& options() const { return options_; }

    // module<M>() finds the module at once. Added while a hook runs over the modules (a pause
    // notice creating the application state, say), it joins the order when that hook has run
    // on every module it started with, so its first call is the next hook.
    template <class M>
    M& AddModule(std::unique_ptr<M> module) {
        M& ref = *module;
        const size_t slot = detail::ModuleSlot<M>();
        if (modulesBySlot_.size() <= slot) modulesBySlot_.resize(slot + 1, nullptr);
        modulesBySlot_[slot] = module.get();
        modules_.push_back(std::move(module));
        if (runningHooks_ == 0) {
            SortModules();
        } else {
            orderStale_ = true;
        }
        return ref;
    }
    template <class M>
    M* module() const {
        const size_t slot = detail::ModuleSlot<M>();
        return slot < modulesBySlot_.size() ? static_cast<M*>(modulesBySlot_[slot]) : nullptr;
    }
    // Every module in the order the hooks call them.
    const std::vector<RuntimeModule*>& modules() const { return ordered_; }

    // Set by the application (quit requested) or by a fatal content fault.
    bool quitRequested = false;
    int exitCode = 0;

private:
    void SortModules();
    template <class F>
    void EachModule(F&& hook);

    RuntimeOptions options_;
    ObjectTable objects_;
    ObjectTable* previousTable_ = nullptr;
    Runtime* previous_ = nullptr;
    Clock clock_;
    Log log_;
    RandomGenerator random_;
    ProjectSettings settings_;
    RoutineScheduler routines_;
    InvokeScheduler invokes_;
    Lifecycle lifecycle_;
    World world_;
    std::vector<std::unique_ptr<RuntimeModule>> modules_;
    std::vector<RuntimeModule*> ordered_;
    std::vector<RuntimeModule*> modulesBySlot_;  // by detail::ModuleSlot<M>(); null where none was added
    int runningHooks_ = 0;
    bool orderStale_ = false;
};

}  // namespace engine
