/*
 * Defines two puppet setup functions that do nothing when called.
 */
#include "engine/puppet/PuppetSetup.h"

namespace engine {

void RegisterPuppetTypes() {}
void InstallPuppet(Runtime&) {}

}  // namespace engine
