#pragma once

namespace engine {

class Runtime;
struct SceneCheckContext;

// Registers this facility's component types (idempotent) and installs its module into a runtime.
void RegisterAnimationTypes();
void InstallAnimation(Runtime& runtime);
// Load-time checks: every Animator's controller file loads and fits its object.
void ValidateAnimators(SceneCheckContext& ctx);

}  // namespace engine
