/*
 * Prepares a runtime for the view facility by registering component types and adding the camera
 * registry as a module. A script player that is already in the runtime also gets a hook that turns
 * world points into screen points.
 */
#include "engine/view/internal/ViewSetup.h"

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/input/InputScript.h"
#include "engine/view/Camera.h"
#include "engine/view/Light.h"
#include "engine/view/Renderer.h"
#include "engine/view/internal/ViewRegistry.h"

namespace engine {

void RegisterViewTypes() {
    Camera::Register();
    Renderer::RegisterBase();
    MeshFilter::Register();
    MeshRenderer::Register();
    SkinnedMeshRenderer::Register();
    SpriteRenderer::Register();
    Light::Register();
}

void InstallView(Runtime& runtime) {
    // A second install keeps the registry and the cameras already in it.
    if (!runtime.module<ViewRegistry>()) runtime.AddModule(std::make_unique<ViewRegistry>());
    // Scripted input may name world points: they are tapped where the main camera shows them.
    if (auto* player = runtime.module<InputScriptPlayer>()) {
        player->worldToScreen = [](Vector3 world) -> std::optional<Vector2> {
            // Looked up at each call, so the hook follows a change of main camera.
            Camera* cam = Camera::main();
            if (!cam) return std::nullopt;
            Vector3 s = cam->WorldToScreenPoint(world);
            if (s.z <= 0.0f) return std::nullopt;  // behind the camera
            return Vector2(s.x, s.y);
        };
    }
}

}  // namespace engine
