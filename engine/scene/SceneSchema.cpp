/*
 * Turns the type registry and the project settings into two descriptions of scene and template
 * files: a JSON Schema and a Markdown reference. Both start from the same sorted list of placeable
 * types, so they cover the same components. The schema is put together from small builders whose
 * results land under "$defs" and point at one another by "$ref". Nothing is cached: each call
 * reads the registry as it stands, so types must be registered before either function is called.
 */
#include "engine/scene/SceneSchema.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/ProjectSettings.h"
#include "engine/core/reflection/FieldTraits.h"
#include "engine/core/reflection/TypeRegistry.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Types a file can place (abstract bases have no factory), by name so the output is stable.
std::vector<const TypeInfo*> PlaceableTypes() {
    std::vector<const TypeInfo*> out;
    for (const TypeInfo* t : TypeRegistry::Get().all())
        if (t->factory) out.push_back(t);
    std::sort(out.begin(), out.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
    return out;
}

json Names(const std::vector<const TypeInfo*>& types) {
    // Starting from an explicit array keeps an empty type list as [], where a default json would
    // stay null.
    json names = json::array();
    for (const TypeInfo* t : types) names.push_back(t->name);
    return names;
}

// With "additionalProperties" false, a misspelt field, or one that is not serialized, is reported
// instead of ignored. "comment" has an empty schema, so it takes a value of any kind.
json ComponentSchema(const TypeInfo& t) {
    json props = {{"type", {{"const", t.name}}},
                  {"id", {{"type", "string"}}},
                  {"enabled", {{"type", "boolean"}}},
                  {"comment", json::object()}};
    for (const FieldInfo* f : t.AllFields()) {
        if (!f->serialized) continue;
        json s = f->Schema();
        // A field whose own schema has no description falls back to its type name, so an editor
        // still has something to show.
        if (!s.contains("description")) s["description"] = f->typeName;
        props[f->name] = std::move(s);
    }
    return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
}

// "children" points back at this same definition, which lets a finite schema describe objects
// nested to any depth. No key is required, so {} passes.
json ObjectSchema() {
    const json vector3 = SchemaOf<Vector3>();
    // "layer" takes a layer name or a number from 0 to 31. One branch matches only strings and the
    // other only integers, so "oneOf" never sees both match.
    json props = {
        {"comment", json::object()},
        {"id", {{"type", "string"}, {"description", "what references in this file call the object"}}},
        {"name", {{"type", "string"}}},
        {"tag", {{"$ref", "#/$defs/tagName"}}},
        {"layer", {{"oneOf", json::array({{{"$ref", "#/$defs/layerName"}}, {{"type", "integer"}, {"minimum", 0}, {"maximum", 31}}})}}},
        {"active", {{"type", "boolean"}}},
        {"position", vector3},
        {"rotation", SchemaOf<Quaternion>()},
        {"scale", vector3},
        {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}},
        {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}},
        {"template", {{"type", "string"}, {"description", "a template file placed here (\"Prefabs/X.json\")"}}},
        {"overrides", {{"type", "array"}, {"items", {{"$ref", "#/$defs/override"}}}}},
    };
    return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
}

// "component" must name a placeable type, but "fields" is only checked to be an object: its keys
// are not compared with that type's fields.
json OverrideSchema(const json& typeNames) {
    const json vector3 = SchemaOf<Vector3>();
    json props = {
        {"path", {{"type", "string"}, {"description", "a slash path of object names inside the template"}}},
        {"component", {{"enum", typeNames}}},
        {"index", {{"type", "integer"}, {"minimum", 0}}},
        {"fields", {{"type", "object"}}},
        {"active", {{"type", "boolean"}}},
        {"name", {{"type", "string"}}},
        {"tag", {{"$ref", "#/$defs/tagName"}}},
        {"layer", {{"oneOf", json::array({{{"$ref", "#/$defs/layerName"}}, {{"type", "integer"}, {"minimum", 0}, {"maximum", 31}}})}}},
        {"position", vector3},
        {"rotation", SchemaOf<Quaternion>()},
        {"scale", vector3},
    };
    return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
}

// {"ref": id, "path": "Child"}, {"path": "/Root/Child"} or {"template": "Prefabs/X.json"}.
json ReferenceSchema() {
    // "minProperties" turns away {}. The keys are not exclusive, since "path" may stand alone or
    // go with "ref".
    return {{"type", "object"},
            {"properties", {{"ref", {{"type", "string"}}}, {"path", {{"type", "string"}}}, {"template", {{"type", "string"}}}}},
            {"minProperties", 1},
            {"additionalProperties", false}};
}

// A list of bindings. "target" and "op" must be there, while "component" and "arg" may be left
// out. An integer argument passes as "number"; a list is refused.
json SceneEventSchema(const json& typeNames) {
    json binding = {{"type", "object"},
                    {"properties",
                     {{"target", {{"$ref", "#/$defs/reference"}}},
                      {"component", {{"enum", typeNames}}},
                      {"op", {{"type", "string"}, {"description", "an operation of the target (see the component reference)"}}},
                      {"arg", {{"type", {"boolean", "number", "string", "object", "null"}}}}}},
                    {"required", {"target", "op"}},
                    {"additionalProperties", false}};
    return {{"type", "array"}, {"items", binding}};
}

json Enum(const std::vector<std::string>& values) {
    json list = json::array();
    // Unnamed entries are dropped, so {"Default", "", "Water"} gives ["Default", "Water"]. If
    // nothing is left, the enum is empty and no value matches it.
    for (const auto& v : values)
        if (!v.empty()) list.push_back(v);
    return {{"enum", list}};
}

// "`Name`", "`Name` (a number)": what an operation's binding passes as "arg".
std::string ArgNote(OpArgKind kind) {
    switch (kind) {
        case OpArgKind::None: return "";
        case OpArgKind::Bool: return " (a boolean)";
        case OpArgKind::Int: return " (an integer)";
        case OpArgKind::Float: return " (a number)";
        case OpArgKind::String: return " (a string)";
        case OpArgKind::Object: return " (an object reference)";
    }
    // Reached when the value matches no case; the operation is then listed without a note.
    return "";
}

// Escapes bars so that text such as "a|b" stays in one table cell. The bar at 1 becomes "\|" and
// the search goes on from 3, past both characters; starting any earlier would find the same bar
// again and never end.
std::string Cell(std::string text) {
    for (size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + 2)) text.replace(at, 1, "\\|");
    return text;
}

}  // namespace

nlohmann::json SceneFileSchema(const ProjectSettings& settings) {
    const std::vector<const TypeInfo*> types = PlaceableTypes();
    const json typeNames = Names(types);

    // Each component is checked against its own type's fields, chosen by "type".
    json byType = json::array();
    json components = json::object();
    for (const TypeInfo* t : types) {
        components[t->name] = ComponentSchema(*t);
        // "required" matters inside the "if": "properties" ignores absent keys, so without it an
        // entry that has no "type" would match the condition of every type and be checked against
        // all of them. The type name goes into the pointer as it is, so it must not contain '/' or
        // '~'.
        byType.push_back({{"if", {{"properties", {{"type", {{"const", t->name}}}}}, {"required", {"type"}}}},
                          {"then", {{"$ref", "#/$defs/components/" + t->name}}}});
    }
    // This level must stay open to other keys. "additionalProperties" looks only at the
    // "properties" beside it, so setting it to false here would refuse every field except "type".
    // The closed check is in each type's own schema.
    json component = {{"type", "object"},
                      {"properties", {{"type", {{"enum", typeNames}}}}},
                      {"required", {"type"}},
                      {"allOf", byType}};

    // Copied because Enum takes a vector of strings.
    std::vector<std::string> layers(settings.layers.begin(), settings.layers.end());
    json defs = {{"object", ObjectSchema()},
                 {"override", OverrideSchema(typeNames)},
                 {"component", component},
                 {"components", components},
                 {"reference", ReferenceSchema()},
                 {"sceneEvent", SceneEventSchema(typeNames)},
                 {"tagName", Enum(settings.tags)},
                 {"layerName", Enum(layers)}};

    // "oneOf" asks for exactly one of "objects" and "root": a file with both fails, and so does a
    // file with neither. "$schema" is listed as a property because the closed top level would
    // otherwise refuse a file that names its schema.
    return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
            {"title", "A scene {\"objects\": [...]} or a template {\"root\": {...}}"},
            {"type", "object"},
            {"properties",
             {{"$schema", {{"type", "string"}}},
              {"comment", json::object()},
              {"objects", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}},
              {"root", {{"$ref", "#/$defs/object"}}}}},
            {"oneOf", json::array({{{"required", {"objects"}}}, {{"required", {"root"}}}})},
            {"additionalProperties", false},
            {"$defs", defs}};
}

std::string ComponentReference() {
    std::string out;
    out += "# Component reference\n\n";
    out += "Every component type a scene or template file can place, with the fields its entry in\n";
    out += "`\"components\"` may set and what each holds. Every entry also takes `\"type\"` (the type's name),\n";
    out += "`\"id\"` and `\"enabled\"`. Fields left out keep their defaults. Operations are what bindings\n";
    out += "(`{\"target\", \"op\", \"arg\"}`) and delayed calls may name.\n\n";
    out += "Every build writes this file from the registered types (`zorvan schema --reference FILE`);\n";
    out += "`Assets/scene.schema.json` says the same as a JSON Schema.\n";
    for (const TypeInfo* t : PlaceableTypes()) {
        out += "\n## " + t->name + "\n\n";
        std::string bases;
        // Nearest base first, up to the end of the chain.
        for (const TypeInfo* b = t->base; b; b = b->base) bases += (bases.empty() ? "" : ", ") + b->name;
        if (!bases.empty()) out += "Derives from " + bases + ".\n\n";
        bool any = false;
        for (const FieldInfo* f : t->AllFields()) {
            if (!f->serialized) continue;
            // The table header waits for the first serialized field, so a type without one gets
            // "No fields." and no empty table.
            if (!any) out += "| field | what it holds |\n|---|---|\n";
            any = true;
            out += "| `" + f->name + "` | " + Cell(f->typeName) + " |\n";
        }
        if (!any) out += "No fields.\n";
        std::map<std::string, OpArgKind> ops;  // the most derived type's, by name
        // emplace leaves a name that is already there alone. Going from the type up to its bases
        // therefore keeps the derived entry when a base has an operation of the same name.
        for (const TypeInfo* b = t; b; b = b->base)
            for (auto& [name, op] : b->ops) ops.emplace(name, op.argKind);
        if (!ops.empty()) {
            out += "\nOperations:";
            bool first = true;
            for (auto& [name, kind] : ops) {
                // Gives a line like "Operations: `Play`, `SetLevel` (a number)."; `first` only
                // picks the separator.
                out += std::string(first ? " `" : ", `") + name + "`" + ArgNote(kind);
                first = false;
            }
            out += ".\n";
        }
    }
    return out;
}

}  // namespace engine
