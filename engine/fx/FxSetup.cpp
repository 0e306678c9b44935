/*
 * Defines both fx setup functions with empty bodies, so calling them changes nothing.
 */
#include "engine/fx/FxSetup.h"

namespace engine {

void RegisterFxTypes() {}
void InstallFx(Runtime&) {}

}  // namespace engine
