#include "engine/core/Runtime.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/reflection/TypeRegistry.h"

namespace engine {

namespace {
Runtime* g_current = nullptr;
}

Runtime& Runtime::current() {
    if (!g_current) throw std::logic_error("no runtime: create an engine::Runtime first");
    return *g_current;
}

Runtime* Runtime::currentOrNull() { return g_current; }

Runtime::Runtime(RuntimeOptions options)
    : options_(options),
      random_(options.seed),
      routines_(clock_),
      invokes_(clock_),
      lifecycle_(routines_, invokes_),
      world_(lifecycle_) {
    previous_ = g_current;
    previousTable_ = detail::g_objectTable;
    g_current = this;
    detail::g_objectTable = &objects_;
    clock_.fixedClock = options.fixedClock;
    clock_.frameTime = options.frameTime;
    log_.SetClockSource(&clock_.frameCount, &clock_.time);
}

Runtime::~Runtime() {
    g_current = this;
    detail::g_objectTable = &objects_;
    for (RuntimeModule* m : ordered_) m->OnShutdown();
    world_.DestroyAll();
    routines_.Clear();
    invokes_.Clear();
    ordered_.clear();
    modulesByType_.clear();
    while (!modules_.empty()) modules_.pop_back();  // later modules may depend on earlier ones
    TypeRegistry::Get().ResetAllStatics();
    g_current = previous_;
    detail::g_objectTable = previousTable_;
}

void Runtime::SortModules() {
    ordered_.clear();
    for (auto& m : modules_) ordered_.push_back(m.get());
    std::stable_sort(ordered_.begin(), ordered_.end(),
                     [](RuntimeModule* a, RuntimeModule* b) { return a->order() < b->order(); });
}

void Runtime::Step(double measuredSeconds) {
    clock_.BeginFrame(measuredSeconds);
    for (RuntimeModule* m : ordered_) m->OnFrameBegin();

    // 1. Start for components that have not started.
    lifecycle_.RunStarts();

    // 2. Fixed steps: FixedUpdate, physics, contacts.
    const int steps = clock_.TakeFixedSteps();
    for (int i = 0; i < steps; ++i) {
        clock_.inFixedStep = true;
        clock_.fixedTime += clock_.fixedDeltaTime;
        lifecycle_.RunFixedUpdate();
        for (RuntimeModule* m : ordered_) m->OnFixedStep(clock_.fixedDeltaTime);
        routines_.ResumeFixedStep();
        clock_.inFixedStep = false;
    }

    // 3. Input, then Update.
    for (RuntimeModule* m : ordered_) m->OnInput();
    lifecycle_.RunUpdate();

    // 4. Timed routines, then delayed and repeated calls.
    routines_.ResumeFrame();
    invokes_.Run();

    // 5. Animation, then LateUpdate.
    for (RuntimeModule* m : ordered_) m->OnAnimate(clock_.deltaTime);
    lifecycle_.RunLateUpdate();
    for (RuntimeModule* m : ordered_) m->OnLateFrame(clock_.deltaTime);

    // 6. Rendering, end-of-frame routines, deferred destroys, scene activations.
    for (RuntimeModule* m : ordered_) m->OnRender();
    routines_.ResumeEndOfFrame();
    world_.FlushDestroys(clock_.time);
    for (RuntimeModule* m : ordered_) m->OnFrameEnd();
    lifecycle_.Compact();
}

void Runtime::StepFrames(int frames) {
    for (int i = 0; i < frames && !quitRequested; ++i) Step();
}

void Runtime::StepSeconds(double seconds) {
    // Unscaled, so a time scale of 0 cannot stall the run.
    const double end = clock_.unscaledTime + seconds - 1e-9;
    while (clock_.unscaledTime < end && !quitRequested) Step();
}

}  // namespace engine
