/*
 * Both functions have empty bodies here, so calling them changes nothing.
 */
#include "engine/render/components/ViewSetup.h"

namespace engine {

void RegisterViewTypes() {}
void InstallView(Runtime&) {}

}  // namespace engine
