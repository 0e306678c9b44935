#pragma once

namespace engine {

class Runtime;
struct SceneCheckContext;

// Registers this facility's component types (idempotent) and installs its module into a runtime.
void RegisterIkTypes();
void InstallIk(Runtime& runtime);
// Load-time checks: aim solvers' axis, weight and clamp are in range.
void ValidateAimSolvers(SceneCheckContext& ctx);

}  // namespace engine
