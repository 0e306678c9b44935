/*
 * Hands a start scene request to the runtime's scene loader, and fails with its own message when
 * the runtime has no such module.
 */
#include "engine/render/internal/SceneStart.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"

namespace engine::gl {

bool LoadStartScene(Runtime& rt, const std::string& name, ContentErrors& errors, std::string& message) {
    SceneLoader* loader = rt.module<SceneLoader>();
    if (!loader) {
        message = "the runtime has no scenes";
        return false;
    }
    return loader->LoadForStart(name, errors, message);
}

}  // namespace engine::gl
