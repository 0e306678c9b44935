#pragma once
#include <string>

#include "engine/scene/ContentError.h"

namespace engine {
class Runtime;
}

namespace engine::gl {

// Loads the scene a command names: a build-list entry by name or path, else Scenes/<name>.json
// outside the build list; an empty name loads build index 0 (the loading scene). False with a
// message (and the content errors) when it cannot.
bool LoadStartScene(Runtime& rt, const std::string& name, ContentErrors& errors, std::string& message);

}  // namespace engine::gl
