#include "engine/physics/internal/PhysicsSetup.h"

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/scene/SceneManager.h"

namespace engine {

void RegisterPhysicsTypes() {
    PhysicsWorld::RegisterTypes();
}

void InstallPhysics(Runtime& runtime) {
    if (runtime.module<PhysicsWorld>()) return;
    PhysicsWorld& world = runtime.AddModule(std::make_unique<PhysicsWorld>(runtime.settings()));
    // Every scene gets a fresh simulation, so a level plays the same however it was reached.
    if (auto* loader = runtime.module<SceneLoader>()) loader->beforeSceneActivation.push_back([&world] { world.Rebuild(); });
}

}  // namespace engine
