#pragma once
#include <string>
#include <vector>

#include "engine/scene/ContentError.h"

namespace engine {

class AssetDatabase;
struct ProjectSettings;

// "ProjectSettings.json": {"tags": [...], "layers": {"9": "Player"},
//   "ignoreLayerCollisions": [["Player", "Ragdoll"]], "collidesOnlyWith": {"Trigger": ["Player"]},
//   "fixedTimestep": s}
bool LoadProjectSettings(AssetDatabase& assets, ProjectSettings& settings, float* fixedTimestep, ContentErrors& errors);

// "build.json": {"scenes": ["Scenes/Loading.json", ...]}, in build order.
// `file` is the build list inside the assets folder: "build.json", or another game's own list.
bool LoadBuildList(AssetDatabase& assets, std::vector<std::string>& scenes, ContentErrors& errors,
                   const std::string& file = "build.json");

}  // namespace engine
