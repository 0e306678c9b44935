/*
 * Reads the project settings and the build's scene list from JSON and checks them entry by entry.
 * A bad entry adds an error and is skipped, so one run can report many faults, and the good
 * entries stay applied even when the result is false. Both loaders compare the size of the error
 * list with its size on entry, so errors the caller already had do not count as a failure. Layer
 * names are stored before the collision rules that refer to them are read, and those rules only
 * clear bits in the layer masks.
 */
#include "engine/scene/internal/ProjectFiles.h"

#include "engine/core/ProjectSettings.h"
#include "engine/core/reflection/FieldTraits.h"
#include "engine/scene/AssetDatabase.h"

namespace engine {

namespace {
// A fault found after parsing is placed by its path in the document, such as "/layers/40", rather
// than by a position in the text.
ContentError At(const char* file, std::string path, std::string message) { return {file, 0, 0, std::move(path), std::move(message)}; }

// A layer named in a pair: its name, or (the older form, and the only one for a layer without a
// name) its number. -1 after an error.
int LayerOf(const nlohmann::json& v, const ProjectSettings& s, const char* file, const std::string& path, ContentErrors& errors) {
    if (v.is_string()) {
        const int layer = s.LayerByName(v.get<std::string>());
        if (layer < 0) errors.push_back(At(file, path, "unknown layer \"" + v.get<std::string>() + "\" (layers are named under \"layers\")"));
        return layer;
    }
    int n = -1;
    // A number is accepted even if that layer has no name. The range 0..31 matters because callers
    // use the result as a mask index and as a shift count on 32 bits. 9.0 is refused, since the
    // parser stores it as a float.
    if (v.is_number_integer() && JsonToInt(v, n) && n >= 0 && n <= 31) return n;
    errors.push_back(At(file, path, "expected a layer name, found " + DescribeJson(v)));
    return -1;
}

// Clears the bit on both sides so the masks stay symmetric: for layers 9 and 12, bit 12 of mask 9
// and bit 9 of mask 12. Both arguments must be 0..31. Repeating a pair changes nothing, and a == b
// stops a layer from touching itself.
void Ignore(ProjectSettings& s, int a, int b) {
    s.layerCollisionMask[static_cast<size_t>(a)] &= ~(1u << b);
    s.layerCollisionMask[static_cast<size_t>(b)] &= ~(1u << a);
}

// [["Projectile", "Ragdoll"], ...]: the two layers never touch.
void ReadIgnoredPairs(const nlohmann::json& value, ProjectSettings& s, const char* file, ContentErrors& errors) {
    if (!value.is_array()) {
        errors.push_back(At(file, "/ignoreLayerCollisions", "expected a list of layer pairs [a, b]"));
        return;
    }
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string path = "/ignoreLayerCollisions/" + std::to_string(i);
        const auto& p = value[i];
        if (!p.is_array() || p.size() != 2) {
            errors.push_back(At(file, path, "expected a pair [a, b] of layer names, found " + DescribeJson(p)));
            continue;
        }
        // Both names are looked up before either result is tested, so a pair with two unknown
        // names gives two errors.
        const int a = LayerOf(p[0], s, file, path + "/0", errors);
        const int b = LayerOf(p[1], s, file, path + "/1", errors);
        if (a >= 0 && b >= 0) Ignore(s, a, b);
    }
}

// {"ViewBounds": ["Ragdoll"], "PortalControlTrigger": []}: the layer touches those layers and no other.
void ReadOnlyCollisions(const nlohmann::json& value, ProjectSettings& s, const char* file, ContentErrors& errors) {
    if (!value.is_object()) {
        errors.push_back(At(file, "/collidesOnlyWith", "expected an object of layer name to the layers it touches"));
        return;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string path = "/collidesOnlyWith/" + it.key();
        // The key is wrapped as a JSON string, so LayerOf looks it up as a name; a key of "9" does
        // not mean layer 9. After an unknown key the list is still checked, to report its faults
        // too.
        const int layer = LayerOf(nlohmann::json(it.key()), s, file, path, errors);
        if (!it.value().is_array()) {
            errors.push_back(At(file, path, "expected a list of layer names, found " + DescribeJson(it.value())));
            continue;
        }
        uint32_t touches = 0;
        // One unknown name drops the whole rule. Applying the rest of the list would cut the layer
        // off from the very layer whose name was misspelled.
        bool ok = layer >= 0;
        for (size_t i = 0; i < it.value().size(); ++i) {
            const int other = LayerOf(it.value()[i], s, file, path + "/" + std::to_string(i), errors);
            if (other < 0) ok = false;
            else touches |= 1u << other;
        }
        if (!ok) continue;
        // A list holding only layer 9 gives touches = 512, and the other 31 layers are cleared,
        // the layer itself included unless it is listed. An empty list clears all 32. Bits are
        // never set here, so a pair ignored elsewhere stays ignored even if this list names it.
        for (int other = 0; other < 32; ++other)
            if (!(touches >> other & 1u)) Ignore(s, layer, other);
    }
}
}  // namespace

// A missing file counts as success and leaves the settings as they were. fixedTimestep may be
// null; the value in the file is then still checked but not handed back.
bool LoadProjectSettings(AssetDatabase& assets, ProjectSettings& s, float* fixedTimestep, ContentErrors& errors) {
    const char* file = "ProjectSettings.json";
    const size_t before = errors.size();
    if (!assets.Exists(file)) return true;  // built-in tags and layers only
    const nlohmann::json* j = assets.LoadJson(file, errors);
    if (!j) return false;
    if (!j->is_object()) {
        errors.push_back(At(file, "/", "expected an object {tags, layers, ignoreLayerCollisions, collidesOnlyWith, fixedTimestep}"));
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
                    // stoi throws on text without a number or one too large for an int, which
                    // leaves n at -1. It also stops quietly at the first character that does not
                    // fit: "9a" gives 9 with used at 1 instead of 2, so the length test turns it
                    // down.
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
        } else if (key == "ignoreLayerCollisions" || key == "collidesOnlyWith") {
            continue;  // after the loop: these name layers, which may come later in the file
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
    // nlohmann::json walks an object's keys in sorted order by default, so "collidesOnlyWith"
    // would be met before "layers" wherever it stands in the file. The contains() tests are needed
    // because operator[] on a const object must not be given an absent key.
    if (j->contains("ignoreLayerCollisions")) ReadIgnoredPairs((*j)["ignoreLayerCollisions"], s, file, errors);
    if (j->contains("collidesOnlyWith")) ReadOnlyCollisions((*j)["collidesOnlyWith"], s, file, errors);
    return errors.size() == before;
}

// Appends to `scenes` without clearing it and keeps the file's order, duplicates included. A
// faulty entry is left out, so the scenes after it move up one place; use the list only when the
// result is true.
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
        // Resolve comes first because it supplies the reason a path is not acceptable, worded to
        // follow "expected". Only a path that passes is then looked for.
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
