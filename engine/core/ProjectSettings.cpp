/*
 * Sets the tags, layer names and collision matrix a project starts with, and looks tags and layers
 * up by name.
 */
#include "engine/core/ProjectSettings.h"

#include <algorithm>

namespace engine {

const std::vector<std::string>& ProjectSettings::BuiltinTags() {
    static const std::vector<std::string> tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera",
                                                  "Player", "GameController"};
    return tags;
}

ProjectSettings::ProjectSettings() : tags(BuiltinTags()) {
    layers[0] = "Default";
    layers[1] = "TransparentFX";
    layers[2] = "Ignore Raycast";
    layers[4] = "Water";
    layers[5] = "UI";
    // All 32 bits set in every entry: each layer collides with every layer until a bit is cleared.
    layerCollisionMask.fill(0xFFFFFFFFu);
}

bool ProjectSettings::HasTag(std::string_view tag) const {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

int ProjectSettings::LayerByName(std::string_view name) const {
    // Unnamed layers are skipped, so an empty name gives -1. The lowest index wins when two layers
    // share a name.
    for (int i = 0; i < 32; ++i)
        if (!layers[i].empty() && layers[i] == name) return i;
    return -1;
}

}  // namespace engine
