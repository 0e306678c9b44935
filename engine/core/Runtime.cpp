#include "engine/core/Runtime.h"

#include <algorithm>
#include <atomic>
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

int detail::NewModuleSlot() {
    static std::atomic<int> next{0};
    return next++;
}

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
    EachModule([](RuntimeModule& m) { m.OnShutdown(); });
    world_.DestroyAll();
    routines_.Clear();
    invokes_.Clear();
    ordered_.clear();
    modulesBySlot_.clear();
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
    orderStale_ = false;
}

// The order list stays as it is while a hook walks it; additions join when the walk is done.
template <class F>
void Runtime::EachModule(F&& hook) {
    struct Walk {
        Runtime& rt;
        explicit Walk(Runtime& r) : rt(r) { ++rt.runningHooks_; }
        ~Walk() {
            if (--rt.runningHooks_ == 0 && rt.orderStale_) rt.SortModules();
        }
    } walk(*this);
    for (RuntimeModule* m : ordered_) hook(*m);
}

// The phases, numbered as in the list in ModuleOrder.h, which also says which module runs where.
void Runtime::Step(double measuredSeconds) {
    clock_.BeginFrame(measuredSeconds);
    EachModule([](RuntimeModule& m) { m.OnFrameBegin(); });  // 1

    lifecycle_.RunStarts();  // 2

    // 3. Fixed steps: FixedUpdate, physics, contacts.
    const int steps = clock_.TakeFixedSteps();
    for (int i = 0; i < steps; ++i) {
        clock_.inFixedStep = true;
        clock_.fixedTime += clock_.fixedDeltaTime;
        lifecycle_.RunFixedUpdate();
        EachModule([this](RuntimeModule& m) { m.OnFixedStep(clock_.fixedDeltaTime); });
        routines_.ResumeFixedStep();
        clock_.inFixedStep = false;
    }

    // 4. Input, then Update.
    EachModule([](RuntimeModule& m) { m.OnInput(); });
    lifecycle_.RunUpdate();

    // 5. Timed routines, then delayed and repeated calls.
    routines_.ResumeFrame();
    invokes_.Run();

    // 6-8. Animation, LateUpdate, effects.
    EachModule([this](RuntimeModule& m) { m.OnAnimate(clock_.deltaTime); });
    lifecycle_.RunLateUpdate();
    EachModule([this](RuntimeModule& m) { m.OnLateFrame(clock_.deltaTime); });

    // 9-11. Rendering, end-of-frame routines, deferred destroys, scene activations.
    EachModule([](RuntimeModule& m) { m.OnRender(); });
    routines_.ResumeEndOfFrame();
    world_.FlushDestroys(clock_.time);
    EachModule([](RuntimeModule& m) { m.OnFrameEnd(); });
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
