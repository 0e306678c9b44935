#pragma once

namespace engine {

class Runtime;

// Registers the navigation component types and their scene checks (idempotent), and installs the
// navigation module into a runtime.
void RegisterNavTypes();
void InstallNav(Runtime& runtime);

}  // namespace engine
