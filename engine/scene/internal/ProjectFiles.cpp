#include "engine/scene/internal/ProjectFiles.h"

#include "engine/core/ProjectSettings.h"
#include "engine/core/reflection/FieldTraits.h"
#include "engine/scene/AssetDatabase.h"

namespace engine {

namespace {
ContentError At(const char* file, std::string path, std::string message) { return {file, 0, 0, std::move(path), std::move(message)}; }
}  // namespace

bool LoadProjectSettings(AssetDatabase& assets, ProjectSettings& s, float* fixedTimestep, ContentErrors& errors) {
    const char* file = "ProjectSettings.json";
    const size_t before = errors.size();
    if (!assets.Exists(file)) return true;  // built-in tags and layers only
    const nlohmann::json* j = assets.LoadJson(file, errors);
    if (!j) return false;
    if (!j->is_object()) {
        errors.push_back(At(file, "/", "expected an object {tags, layers, ignoreLayerCollisions}"));
        return false;
    }
    for (auto& [key, value] : j->items()) {
        if (key == "tags") {
            if (!value.is_array()) {
                errors.push_back(At(file, "/tags", "expected a list of tag names"));
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                if (!value[i].is_string() || value[i].get<std::string>().empty()) {
                    errors.push_back(At(file, "/tags/" + std::to_string(i), "expected a tag name"));
                } else if (!s.HasTag(value[i].get<std::string>())) {
                    s.tags.push_back(value[i].get<std::string>());
                }
            }
        } else if (key == "layers") {
            if (!value.is_object()) {
                errors.push_back(At(file, "/layers", "expected an object of layer number to name"));
                continue;
            }
            for (auto& [num, name] : value.items()) {
                int n = -1;
                try {
                    size_t used = 0;
                    n = std::stoi(num, &used);
                    if (used != num.size()) n = -1;
                } catch (...) {
                }
                if (n < 0 || n > 31) {
                    errors.push_back(At(file, "/layers/" + num, "expected a layer number 0..31 as the key"));
                } else if (!name.is_string()) {
                    errors.push_back(At(file, "/layers/" + num, "expected a layer name"));
                } else {
                    s.layers[static_cast<size_t>(n)] = name.get<std::string>();
                }
            }
        } else if (key == "ignoreLayerCollisions") {
            if (!value.is_array()) {
                errors.push_back(At(file, "/ignoreLayerCollisions", "expected a list of layer pairs"));
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                const auto& p = value[i];
                auto layerNumber = [](const nlohmann::json& v, int& out) {
                    return v.is_number_integer() && JsonToInt(v, out) && out >= 0 && out <= 31;
                };
                int a = 0, b = 0;
                if (!p.is_array() || p.size() != 2 || !layerNumber(p[0], a) || !layerNumber(p[1], b)) {
                    errors.push_back(At(file, "/ignoreLayerCollisions/" + std::to_string(i), "expected a pair [a, b] of layers 0..31"));
                    continue;
                }
                s.layerCollisionMask[static_cast<size_t>(a)] &= ~(1u << b);
                s.layerCollisionMask[static_cast<size_t>(b)] &= ~(1u << a);
            }
        } else if (key == "fixedTimestep") {
            float step = 0.0f;
            if (!JsonToFloat(value, step) || step <= 0.0f) {
                errors.push_back(At(file, "/fixedTimestep", "expected a positive number of seconds"));
            } else if (fixedTimestep) {
                *fixedTimestep = step;
            }
        } else if (key != "comment") {
            errors.push_back(At(file, "/" + key, "unknown settings key \"" + key + "\""));
        }
    }
    return errors.size() == before;
}

bool LoadBuildList(AssetDatabase& assets, std::vector<std::string>& scenes, ContentErrors& errors, const std::string& file) {
    const size_t before = errors.size();
    const nlohmann::json* j = assets.LoadJson(file, errors);
    if (!j) return false;
    if (!j->is_object() || !j->contains("scenes") || !(*j)["scenes"].is_array()) {
        errors.push_back(At(file.c_str(), "/", "expected {\"scenes\": [\"Scenes/<Name>.json\", ...]}"));
        return false;
    }
    const auto& list = (*j)["scenes"];
    for (size_t i = 0; i < list.size(); ++i) {
        std::string path = "/scenes/" + std::to_string(i);
        if (!list[i].is_string()) {
            errors.push_back(At(file.c_str(), path, "expected a scene file path"));
            continue;
        }
        std::string p = list[i].get<std::string>();
        std::string why;
        if (!assets.Resolve(p, &why)) {
            errors.push_back(At(file.c_str(), path, "expected " + why + ", found \"" + p + "\""));
        } else if (!assets.Exists(p)) {
            errors.push_back(At(file.c_str(), path, "the scene file \"" + p + "\" does not exist"));
        } else {
            scenes.push_back(p);
        }
    }
    return errors.size() == before;
}

}  // namespace engine
