#pragma once

namespace engine {

// Load-time checks of navigation settings, and (for `zorvan check`) a trial build of each scene's
// mesh with the agents placed on it.
void RegisterNavValidators();

}  // namespace engine
