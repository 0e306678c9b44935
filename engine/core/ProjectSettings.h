#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Tags, layer names and the layer collision matrix, read from the project's settings file.
struct ProjectSettings {
    ProjectSettings();

    std::vector<std::string> tags;
    std::array<std::string, 32> layers;
    std::array<uint32_t, 32> layerCollisionMask;  // bit j of entry i: layers i and j collide

    bool HasTag(std::string_view tag) const;
    int LayerByName(std::string_view name) const;  // -1 when no layer has that name

    static const std::vector<std::string>& BuiltinTags();
};

}  // namespace engine
