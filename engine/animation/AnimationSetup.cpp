/*
 * Defines both animation setup entry points with empty bodies.
 */
#include "engine/animation/AnimationSetup.h"

namespace engine {

void RegisterAnimationTypes() {}
void InstallAnimation(Runtime&) {}

}  // namespace engine
