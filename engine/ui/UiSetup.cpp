/*
 * Gives both setup functions empty bodies, so calling them does nothing.
 */
#include "engine/ui/UiSetup.h"

namespace engine {

void RegisterUiTypes() {}
void InstallUi(Runtime&) {}

}  // namespace engine
