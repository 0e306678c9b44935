#pragma once

namespace engine {

// A facility plugged into the frame (physics, input, animation, scenes, rendering).
// The runtime calls the hooks at their fixed places in the frame, listed in ModuleOrder.h.
class RuntimeModule {
public:
    virtual ~RuntimeModule() = default;
    virtual int order() const { return 0; }            // lower runs first within a hook
    virtual void OnFrameBegin() {}                     // before Start
    virtual void OnFixedStep(float dt) {}              // after FixedUpdate: simulate, then deliver contacts
    virtual void OnInput() {}                          // before Update
    virtual void OnAnimate(float dt) {}                // after routines and delayed calls, before LateUpdate
    virtual void OnLateFrame(float dt) {}              // after LateUpdate: effects simulation
    virtual void OnRender() {}                         // before end-of-frame routines
    virtual void OnFrameEnd() {}                       // after deferred destroys: scene activations
    virtual void OnShutdown() {}                       // before the runtime destroys every object
};

}  // namespace engine
