#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

struct ProjectSettings;

// A JSON Schema (draft 2020-12) of scene and template files: the object keys, every component
// type registered so far with its fields, and the project's tags and layer names, so an editor
// can complete and check the files. A file names it with "$schema".
nlohmann::json SceneFileSchema(const ProjectSettings& settings);

// Markdown: every component type that files can place, with each field and what a file holds
// for it, and the operations that bindings and delayed calls may name.
std::string ComponentReference();

}  // namespace engine
