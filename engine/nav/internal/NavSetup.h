#pragma once

namespace engine {

class Runtime;
struct SceneCheckContext;

// Registers the navigation component types (idempotent) and installs the navigation module into
// a runtime.
void RegisterNavTypes();
void InstallNav(Runtime& runtime);
// Load-time checks: surface and agent settings in range, one surface a file. With
// `ctx.thorough` (zorvan check) also a trial build of the mesh with the agents placed on it.
void ValidateNavigation(SceneCheckContext& ctx);

}  // namespace engine
