#pragma once

namespace engine {

class Runtime;

// Registers this facility's component types (idempotent) and installs its module into a runtime.
void RegisterViewTypes();
void InstallView(Runtime& runtime);

}  // namespace engine
