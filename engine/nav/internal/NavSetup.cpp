/*
 * Makes the navigation components known and gives a runtime a single NavWorld, which is told
 * whenever the active scene changes.
 */
#include "engine/nav/internal/NavSetup.h"

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/internal/NavWorld.h"
#include "engine/scene/SceneManager.h"

namespace engine {

void RegisterNavTypes() {
    NavMeshSurface::Register();
    NavMeshAgent::Register();
}

void InstallNav(Runtime& runtime) {
    // A repeated install stops here, which also keeps the scene handler from being subscribed
    // twice.
    if (runtime.module<NavWorld>()) return;
    NavWorld& nav = runtime.AddModule(std::make_unique<NavWorld>());
    // After the new scene's objects exist and before their first frame.
    if (auto* loader = runtime.module<SceneLoader>()) loader->activeSceneChanged.Subscribe(nullptr, [&nav](Scene, Scene) { nav.OnSceneActivated(); });
}

}  // namespace engine
