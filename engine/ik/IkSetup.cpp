#include "engine/ik/IkSetup.h"

namespace engine {

void RegisterIkTypes() {}
void InstallIk(Runtime&) {}

}  // namespace engine
