#pragma once

namespace engine {

// Adds the physics content checks to every scene and template load; idempotent.
void RegisterPhysicsValidators();

}  // namespace engine
