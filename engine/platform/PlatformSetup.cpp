/*
 * Defines the platform's two set-up hooks, both with empty bodies.
 */
#include "engine/platform/PlatformSetup.h"

namespace engine {

void RegisterPlatformTypes() {}
void InstallPlatform(Runtime&) {}

}  // namespace engine
