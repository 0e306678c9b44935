#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    // Full path of a content path, or nothing (with the reason) when it is absolute, escapes the folder,
    // or leads out of it through a link.
    std::optional<std::string> Resolve(std::string_view relative, std::string* whyNot = nullptr) const;
    // A readable file inside the folder; `problem` says why not ("a folder, not a file", ...).
    bool Exists(std::string_view relative, std::string* problem = nullptr) const;
    // Something is there, usable or not: a file, a folder, a link (a missing file is not).
    bool Present(std::string_view relative) const;
    // The .json files under a folder of the assets, sorted; entries that look like content but cannot
    // be read (folders, dangling or looping links, links out of the folder) are reported.
    std::vector<std::string> JsonFilesIn(const std::string& folder, ContentErrors& errors) const;
    // One name per file however it is spelled: "Scenes/./A.json" is "Scenes/A.json".
    static std::string ContentKey(std::string_view relative);

    const nlohmann::json* LoadJson(const std::string& relative, ContentErrors& errors);
    // A parsed document under a content path, as if read from that file (tools and fuzzing).
    void Put(const std::string& relative, nlohmann::json document);
    // The template's root object, built once into the runtime's template scene.
    GameObject* LoadTemplate(const std::string& relative, ContentErrors& errors);
    // True while that template is being built: a reference back to it must be reported, not followed.
    bool IsLoadingTemplate(const std::string& relative) const { return loading_.count(ContentKey(relative)) != 0; }
    size_t TemplatesBeingLoaded() const { return loading_.size(); }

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
