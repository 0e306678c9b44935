/*
 * Holds material properties and moves them between memory and JSON. A field naming a file goes
 * through Material::Load, which returns the registry's cached material or reads the file and
 * caches it, so users of one path share one object. An inline object is parsed by the same
 * ReadMaterialJson but belongs to its field alone. The sourcePath tells the two apart when
 * writing: a path is written back as a string, and an empty one as a full object.
 */
#include "engine/view/Material.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/view/internal/ViewRegistry.h"
#include "engine/scene/AssetDatabase.h"

namespace engine {

namespace {

// This property lives in the color member and is kept out of the colors_ map, so the two can't
// disagree.
constexpr std::string_view kMainColor = "_Color";

// Collects the faults of a material file so they can be reported where the file is named.
class FileContext final : public ReadContext {
public:
    explicit FileContext(std::string file) : file_(std::move(file)) {}
    ContentErrors errors;

    void Error(const std::string& expected, const nlohmann::json& found) override {
        Fail("expected " + expected + ", found " + DescribeJson(found));
    }
    // path() gives the key being read, as tracked by PathScope. Line and column are 0 because
    // parsed JSON values carry no position here.
    void Fail(const std::string& message) override { errors.push_back({file_, 0, 0, path(), message}); }
    GameObject* ResolveObject(const nlohmann::json&) override {
        Fail("a material cannot refer to scene objects");
        return nullptr;
    }
    Component* ResolveComponent(const nlohmann::json&, const char*, bool (*)(const Component*)) override {
        Fail("a material cannot refer to scene objects");
        return nullptr;
    }
    int LayerByName(std::string_view name) const override {
        Runtime* rt = Runtime::currentOrNull();
        // Without a runtime there are no layer settings, and -1 stands for not found.
        return rt ? rt->settings().LayerByName(name) : -1;
    }

private:
    std::string file_;
};

}  // namespace

void Material::SetFloat(std::string_view property, float value) {
    // The map's transparent comparator lets find() take the string_view as it is; a std::string is
    // built only when a new property is inserted.
    if (auto it = floats_.find(property); it != floats_.end()) {
        it->second = value;
    } else {
        floats_.emplace(std::string(property), value);
    }
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

bool Material::HasFloat(std::string_view property) const { return floats_.find(property) != floats_.end(); }

void Material::SetColor(std::string_view property, Color value) {
    if (property == kMainColor) {
        color = value;
        return;
    }
    if (auto it = colors_.find(property); it != colors_.end()) {
        it->second = value;
    } else {
        colors_.emplace(std::string(property), value);
    }
}

Color Material::GetColor(std::string_view property) const {
    if (property == kMainColor) return color;
    auto it = colors_.find(property);
    return it == colors_.end() ? Color() : it->second;
}

bool Material::HasColor(std::string_view property) const {
    return property == kMainColor || colors_.find(property) != colors_.end();
}

std::shared_ptr<Material> Material::CreateInstance() const {
    // Copies the property maps along with the plain fields, so later changes to either material
    // leave the other alone.
    auto copy = std::make_shared<Material>(*this);
    copy->name = name + " (Instance)";
    // With the path kept, Write would save only the file's name and lose the changes made to this
    // copy.
    copy->sourcePath.clear();
    return copy;
}

// Keys that are absent leave the material's present values in place. A fault doesn't stop the
// loop, so one pass can report several; the caller must look at the context to learn whether there
// were any.
void ReadMaterialJson(Material& m, const nlohmann::json& j, ReadContext& c) {
    if (!j.is_object()) return c.Error("a material {shader, color, mainTexture, floats, colors}", j);
    for (auto& [key, value] : j.items()) {
        PathScope scope(c, key);
        if (key == "comment") continue;
        if (key == "name") {
            FieldTraits<std::string>::Read(m.name, value, c);
        } else if (key == "shader") {
            FieldTraits<std::string>::Read(m.shader, value, c);
        } else if (key == "color") {
            FieldTraits<Color>::Read(m.color, value, c);
        } else if (key == "mainTexture") {
            if (value.is_null()) {
                m.mainTexture.clear();
            } else {
                FieldTraits<std::string>::Read(m.mainTexture, value, c);
            }
        } else if (key == "floats" || key == "colors") {
            if (!value.is_object()) {
                c.Error("an object of property names and values", value);
                continue;
            }
            // Objects are iterated in key order, so "color" is read before "colors", and a
            // "_Color" entry in this table overrides the main colour.
            for (auto& [prop, pv] : value.items()) {
                PathScope ps(c, prop);
                if (key == "floats") {
                    // Seeded with the current value, so if the read leaves f untouched, a known
                    // property keeps its value and a new one is stored as 0.
                    float f = m.GetFloat(prop);
                    FieldTraits<float>::Read(f, pv, c);
                    m.SetFloat(prop, f);
                } else {
                    Color col = m.GetColor(prop);
                    FieldTraits<Color>::Read(col, pv, c);
                    m.SetColor(prop, col);
                }
            }
        } else {
            c.Fail("unknown material key \"" + key + "\" (expected name, shader, color, mainTexture, floats or colors)");
        }
    }
}

nlohmann::json WriteMaterialJson(const Material& m, WriteContext& w) {
    nlohmann::json out = nlohmann::json::object();
    out["name"] = m.name;
    out["shader"] = m.shader;
    out["color"] = FieldTraits<Color>::Write(m.color, w);
    // Empty parts are left out, which reads back the same into a fresh material. The main colour
    // never appears under "colors", since SetColor diverts it.
    if (!m.mainTexture.empty()) out["mainTexture"] = m.mainTexture;
    if (!m.floats().empty()) {
        nlohmann::json f = nlohmann::json::object();
        for (auto& [k, v] : m.floats()) f[k] = v;
        out["floats"] = f;
    }
    if (!m.colors().empty()) {
        nlohmann::json cs = nlohmann::json::object();
        for (auto& [k, v] : m.colors()) cs[k] = FieldTraits<Color>::Write(v, w);
        out["colors"] = cs;
    }
    return out;
}

std::shared_ptr<Material> Material::Load(const std::string& path, ContentErrors& errors) {
    ViewRegistry* reg = ViewRegistry::Find();
    // The cache is asked first, so a material already loaded needs neither the assets module nor
    // the file.
    if (reg)
        if (auto cached = reg->CachedMaterial(path)) return cached;
    Runtime* rt = Runtime::currentOrNull();
    AssetDatabase* assets = rt ? rt->module<AssetDatabase>() : nullptr;
    if (!assets) {
        errors.push_back({path, 0, 0, "", "no assets folder to load the material from"});
        return nullptr;
    }
    if (!assets->Exists(path)) {
        // Resolve is called just to tell a path that is not acceptable, with its reason, from a
        // good path with no file behind it.
        std::string why;
        if (!assets->Resolve(path, &why)) {
            errors.push_back({path, 0, 0, "", "expected " + why});
        } else {
            errors.push_back({path, 0, 0, "", "the material file was not found"});
        }
        return nullptr;
    }
    const nlohmann::json* j = assets->LoadJson(path, errors);
    if (!j) return nullptr;
    auto m = std::make_shared<Material>();
    // Set before reading so that a "name" key in the file can replace it: "Materials/Red.json"
    // starts out as "Red".
    m->name = std::filesystem::path(path).stem().string();
    FileContext ctx(path);
    ReadMaterialJson(*m, *j, ctx);
    // One fault rejects the whole file. Nothing is cached in that case, so the next Load reads it
    // again.
    if (!ctx.errors.empty()) {
        errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
        return nullptr;
    }
    m->sourcePath = path;
    if (reg) reg->CacheMaterial(path, m);
    return m;
}

std::shared_ptr<Material> Material::Load(const std::string& path) {
    ContentErrors errors;
    auto m = Load(path, errors);
    for (auto& e : errors) Debug::LogError("Material " + e.ToString());
    return m;
}

void FieldTraits<std::shared_ptr<Material>>::Read(std::shared_ptr<Material>& v, const nlohmann::json& j, ReadContext& c) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (j.is_string()) {
        const std::string path = j.get<std::string>();
        ContentErrors errors;
        auto m = Material::Load(path, errors);
        if (!m) {
            for (auto& e : errors) {
                std::string where = e.line > 0 ? ":" + std::to_string(e.line) + ":" + std::to_string(e.column) : "";
                if (!e.path.empty()) where += " " + e.path;
                c.Fail("the material \"" + path + "\"" + where + ": " + e.message);
            }
            return;
        }
        v = std::move(m);
        return;
    }
    // Unlike a file, an inline object is assigned even when some of its keys were faulty; the
    // faults are already in the context.
    if (j.is_object()) {
        auto m = std::make_shared<Material>();
        ReadMaterialJson(*m, j, c);
        v = std::move(m);
        return;
    }
    c.Error(TypeName(), j);
}

// The property list must match the keys that ReadMaterialJson accepts, because
// additionalProperties is false and any other key is rejected. The three alternatives have
// different JSON types, so no value fits two of them, as oneOf requires.
nlohmann::json FieldTraits<std::shared_ptr<Material>>::Schema() {
    const nlohmann::json colour = SchemaOf<Color>();
    nlohmann::json inline_ = {
        {"type", "object"},
        {"properties",
         {{"comment", nlohmann::json::object()},
          {"name", {{"type", "string"}}},
          {"shader", {{"type", "string"}}},
          {"color", colour},
          {"mainTexture", {{"type", {"string", "null"}}}},
          {"floats", {{"type", "object"}, {"additionalProperties", {{"type", "number"}}}}},
          {"colors", {{"type", "object"}, {"additionalProperties", colour}}}}},
        {"additionalProperties", false}};
    return {{"oneOf", nlohmann::json::array({{{"type", "null"}}, {{"type", "string"}}, inline_})}};
}

nlohmann::json FieldTraits<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& v, WriteContext& w) {
    if (!v) return nullptr;
    // Only the path is written, so values changed in memory on a file's material don't reach the
    // output.
    if (!v->sourcePath.empty()) return v->sourcePath;
    return WriteMaterialJson(*v, w);
}

}  // namespace engine
