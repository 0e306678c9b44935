#pragma once

namespace engine {

// The frame, phase by phase, as Runtime::Step runs it. Hooks (RuntimeModule::On...) call every
// module lowest order first; modules with the same order keep the order they were added in.
//
//   1. OnFrameBegin       Nav (builds a navigation mesh marked for rebuilding) -> Stores (the
//                         prefs store and analytics log what their database reported)
//   2. Start              components that have not started
//   3. each fixed step:   FixedUpdate, then OnFixedStep: Nav (agents walk and move their
//                         bodies) -> SplineFollow (followers move their bodies) -> Puppet (muscles pull the bodies) -> Physics (simulate,
//                         deliver contacts); then fixed-step routines
//   4. OnInput            InputScript (scripted events) -> InputState (this frame's input)
//                         -> Ui (pointer events on the UI); then Update
//   5. routines           timed routines, then delayed and repeated calls (Invoke)
//   6. OnAnimate          Animation (poses) -> Ik (aim solvers turn the pose)
//   7. LateUpdate
//   8. OnLateFrame        Puppet (ragdoll copies onto the animated bones) -> UiPlacement
//                         (world-space canvas elements' Transforms) -> Constraints
//                         (position and look-at) -> Effects (particles, lines, trails, sound)
//                         -> Vcam (camera rigs place the camera)
//   9. OnRender           Render (draws what has moved); then end-of-frame routines
//  10. deferred destroys
//  11. OnFrameEnd         Scenes (loads and activations) -> Trace (the run command's trace)
//
// A module added while a hook runs joins at the next hook. `zorvan run --trace` lists the
// installed modules in this order. A new facility adds its name here rather than a bare number
// in its own header.
namespace ModuleOrder {
inline constexpr int Nav = -1200;           // fixed step: agents walk and move their bodies first
inline constexpr int SplineFollow = -1100;  // fixed step: followers move their bodies
inline constexpr int Puppet = -1000;     // fixed step and late frame: before physics and effects
inline constexpr int UiPlacement = -600; // late frame: world-space UI elements' Transforms, before constraints follow them
inline constexpr int Constraints = -500; // late frame: constrained objects move before effects and cameras
inline constexpr int InputScript = -60;  // input: scripted events become this frame's input...
inline constexpr int InputState = -50;   // ...which the input state then applies
inline constexpr int Ui = -40;           // input: pointer events on the UI, before Update
inline constexpr int Stores = 0;         // frame begin: database notices become log lines
inline constexpr int Physics = 0;        // fixed step: the simulation step and its contacts
inline constexpr int Animation = 0;      // animate: poses, before the modules that adjust them
inline constexpr int Effects = 0;        // late frame: particles, lines, trails and sound
inline constexpr int Vcam = 50;          // late frame: camera rigs film where everything ended up
inline constexpr int Scenes = 100;       // frame end: scene loads and activations
inline constexpr int Trace = 200;        // frame end: after the scene of this frame is settled
inline constexpr int Ik = 1000;          // animate: aim solvers turn the animated pose
inline constexpr int Render = 1000;      // render: drawing, after everything has moved
}  // namespace ModuleOrder

}  // namespace engine
