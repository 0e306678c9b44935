#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Ref.h"
#include "engine/core/RuntimeModule.h"
#include "engine/scene/ContentError.h"

namespace engine {

class GameObject;

// The project's Assets folder: parsed JSON files and loaded templates, cached for the runtime's life.
// Content paths are relative to the folder and may not leave it.
class AssetDatabase final : public RuntimeModule {
public:
    explicit AssetDatabase(std::string root);

    const std::string& root() const { return root_; }
    // Full path of a content path, or nothing (with the reason) when it is absolute or escapes the folder.
    std::optional<std::string> Resolve(std::string_view relative, std::string* whyNot = nullptr) const;
    bool Exists(std::string_view relative) const;

    const nlohmann::json* LoadJson(const std::string& relative, ContentErrors& errors);
    // The template's root object, built once into the runtime's template scene.
    GameObject* LoadTemplate(const std::string& relative, ContentErrors& errors);
    // True while that template is being built: a reference back to it must be reported, not followed.
    bool IsLoadingTemplate(const std::string& relative) const { return loading_.count(relative) != 0; }

    // The content path a loaded template root came from; empty for anything else.
    std::string TemplatePathOf(const GameObject* root) const;

    static AssetDatabase& Get();

private:
    std::string root_;
    std::unordered_map<std::string, std::unique_ptr<nlohmann::json>> json_;
    std::unordered_map<std::string, ContentErrors> failed_;
    std::unordered_map<std::string, Ref<GameObject>> templates_;
    std::set<std::string> loading_;
};

}  // namespace engine
