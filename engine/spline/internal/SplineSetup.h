#pragma once

namespace engine {

class Runtime;

// Registers this facility's component types and content checks (idempotent) and installs its
// module into a runtime.
void RegisterSplineTypes();
void InstallSpline(Runtime& runtime);

}  // namespace engine
