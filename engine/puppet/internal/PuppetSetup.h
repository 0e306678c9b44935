#pragma once

namespace engine {

class Runtime;
struct SceneCheckContext;

// Registers this facility's component types (idempotent) and installs its module into a runtime.
void RegisterPuppetTypes();
void InstallPuppet(Runtime& runtime);
// Load-time checks: puppets' muscles, rigs and behaviours are complete.
void ValidatePuppets(SceneCheckContext& ctx);

}  // namespace engine
