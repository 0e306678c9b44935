#pragma once

namespace engine {

class Runtime;
struct SceneCheckContext;

// Registers this facility's component types (idempotent) and installs its module into a runtime.
void RegisterSplineTypes();
void InstallSpline(Runtime& runtime);
// Check-time warnings (the game survives them): every spline has enough points to make a path.
void ValidateSplines(SceneCheckContext& ctx);

}  // namespace engine
