/*
 * Defines both physics setup functions with empty bodies.
 */
#include "engine/physics/PhysicsSetup.h"

namespace engine {

void RegisterPhysicsTypes() {}
void InstallPhysics(Runtime&) {}

}  // namespace engine
