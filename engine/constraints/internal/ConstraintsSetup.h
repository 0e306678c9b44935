#pragma once

namespace engine {

class Runtime;
struct SceneCheckContext;

// Registers the constraint types (idempotent) and installs the constraint module.
void RegisterConstraintTypes();
void InstallConstraints(Runtime& runtime);
// Load-time checks: weights lie in 0..1 and sources weigh nothing negative.
void ValidateConstraints(SceneCheckContext& ctx);

}  // namespace engine
