#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math/Color.h"
#include "engine/core/reflection/FieldTraits.h"
#include "engine/scene/ContentError.h"

namespace engine {

// Surface settings a renderer draws with. Held by shared_ptr: renderers naming the same file share
// one material until one of them asks for its own copy (Renderer::material()).
// File form (Assets/Materials/X.json) and inline form are the same object:
//   {"name": "Red", "shader": "Unlit", "color": [1, 0, 0], "mainTexture": "Checker",
//    "floats": {"_Progress": 0}, "colors": {"_EmissionColor": [0, 0, 0]}}
struct Material {
    std::string name = "Material";
    std::string shader = "Standard";
    Color color = Color::white;
    std::string mainTexture;  // a texture name; empty: none
    std::string sourcePath;   // the file it was read from; empty when inline or made in code

    // "_Color" is the main colour, so SetColor("_Color", c) and color = c are the same thing.
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;  // 0 when absent
    bool HasFloat(std::string_view property) const;
    void SetColor(std::string_view property, Color value);
    Color GetColor(std::string_view property) const;  // transparent black when absent
    bool HasColor(std::string_view property) const;

    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }

    // A copy named "<name> (Instance)" that no file owns.
    std::shared_ptr<Material> CreateInstance() const;

    // A material file of the assets folder, shared by everyone who loads it in this runtime.
    // Null, with the errors, when the file is missing or faulty.
    static std::shared_ptr<Material> Load(const std::string& path, ContentErrors& errors);
    // As above; faults go to the log.
    static std::shared_ptr<Material> Load(const std::string& path);

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
};

// Reads a material object; faults go to the context at the key's path.
void ReadMaterialJson(Material& m, const nlohmann::json& j, ReadContext& c);
nlohmann::json WriteMaterialJson(const Material& m, WriteContext& w);

// A file path ("Materials/Red.json"), an inline material object, or null.
template <>
struct FieldTraits<std::shared_ptr<Material>> {
    static std::string TypeName() { return "a material file path or a material {color, floats, ...}"; }
    static nlohmann::json Schema();
    static void Read(std::shared_ptr<Material>& v, const nlohmann::json& j, ReadContext& c);
    static nlohmann::json Write(const std::shared_ptr<Material>& v, WriteContext& w);
    static void Copy(std::shared_ptr<Material>& d, const std::shared_ptr<Material>& s, const CloneContext&) { d = s; }
};

}  // namespace engine
