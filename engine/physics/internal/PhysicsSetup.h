#pragma once

namespace engine {

class Runtime;
struct SceneCheckContext;

// Registers this facility's component types (idempotent) and installs its module into a runtime.
void RegisterPhysicsTypes();
void InstallPhysics(Runtime& runtime);
// Load-time checks: colliders, bodies and joints have sound values.
void ValidatePhysics(SceneCheckContext& ctx);

}  // namespace engine
