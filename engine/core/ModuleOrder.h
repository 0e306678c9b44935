#pragma once

namespace engine {

// Where each facility runs within a frame hook (see Runtime::Step for the hooks themselves).
// Lower runs first within the same hook; the list is in that order. A new facility adds its
// name here rather than a bare number in its own header.
namespace ModuleOrder {
inline constexpr int SplineFollow = -1100; // followers move their bodies before the muscles and the step
inline constexpr int Puppet = -1000;       // muscles pull the bodies before the physics step
inline constexpr int InputScript = -60;    // scripted events become this frame's input...
inline constexpr int InputState = -50;     // ...which the input state then applies
inline constexpr int Ui = -40;             // pointer events on the UI, after input, before Update
inline constexpr int Physics = 0;          // the simulation step and its contacts
inline constexpr int Animation = 0;        // poses, before the modules that adjust them (IK)
inline constexpr int Scenes = 100;         // scene loads and activations at the frame's end
inline constexpr int Trace = 200;          // the run command's position trace
inline constexpr int Ik = 1000;            // aim solvers turn the animated pose
inline constexpr int Render = 1000;        // drawing, after everything has moved
// Runtime installers (AddRuntimeInstaller) use the render value too: the window is installed last.
}  // namespace ModuleOrder

}  // namespace engine
