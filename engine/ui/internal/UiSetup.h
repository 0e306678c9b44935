#pragma once

namespace engine {

class Runtime;
struct SceneCheckContext;

// Registers this facility's component types (idempotent) and installs its module into a runtime.
void RegisterUiTypes();
void InstallUi(Runtime& runtime);
// Load-time checks: UI layout sits under a canvas, buttons have a graphic to hit.
void ValidateUi(SceneCheckContext& ctx);

}  // namespace engine
