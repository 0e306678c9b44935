#include "engine/scene/AssetDatabase.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/scene/internal/JsonFile.h"
#include "engine/scene/SceneReader.h"

namespace fs = std::filesystem;

namespace engine {

AssetDatabase::AssetDatabase(std::string root) : root_(std::move(root)) {}

AssetDatabase& AssetDatabase::Get() {
    auto* db = Runtime::current().module<AssetDatabase>();
    if (!db) throw std::logic_error("the runtime has no asset database");
    return *db;
}

std::optional<std::string> AssetDatabase::Resolve(std::string_view relative, std::string* whyNot) const {
    fs::path rel(relative);
    if (relative.empty() || rel.is_absolute()) {
        if (whyNot) *whyNot = "a path relative to the assets folder";
        return std::nullopt;
    }
    fs::path normal = rel.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") {
        if (whyNot) *whyNot = "a path inside the assets folder";
        return std::nullopt;
    }
    return (fs::path(root_) / normal).string();
}

bool AssetDatabase::Exists(std::string_view relative) const {
    auto full = Resolve(relative);
    return full && fs::is_regular_file(*full);
}

// One cache entry per file, however the path was spelled ("Scenes/./A.json" is "Scenes/A.json").
static std::string CacheKey(const std::string& relative) { return fs::path(relative).lexically_normal().generic_string(); }

const nlohmann::json* AssetDatabase::LoadJson(const std::string& spelled, ContentErrors& errors) {
    const std::string relative = CacheKey(spelled);
    if (auto it = json_.find(relative); it != json_.end()) return it->second.get();
    if (auto it = failed_.find(relative); it != failed_.end()) {
        errors.insert(errors.end(), it->second.begin(), it->second.end());
        return nullptr;
    }
    std::string why;
    auto full = Resolve(relative, &why);
    ContentErrors mine;
    std::optional<nlohmann::json> parsed;
    if (!full) {
        mine.push_back({relative, 0, 0, "", "expected " + why});
    } else {
        parsed = ReadJsonFile(*full, relative, mine);
    }
    if (!parsed) {
        errors.insert(errors.end(), mine.begin(), mine.end());
        failed_[relative] = std::move(mine);
        return nullptr;
    }
    auto owned = std::make_unique<nlohmann::json>(std::move(*parsed));
    const nlohmann::json* raw = owned.get();
    json_[relative] = std::move(owned);
    return raw;
}

std::string AssetDatabase::TemplatePathOf(const GameObject* root) const {
    // Sorted so that the answer does not depend on hash order when a file was spelled two ways.
    std::vector<std::string> hits;
    for (auto& [path, ref] : templates_)
        if (ref.get() == root) hits.push_back(path);
    std::sort(hits.begin(), hits.end());
    return hits.empty() ? std::string() : hits.front();
}

GameObject* AssetDatabase::LoadTemplate(const std::string& spelled, ContentErrors& errors) {
    const std::string relative = CacheKey(spelled);
    if (auto it = templates_.find(relative); it != templates_.end() && it->second) return it->second.get();
    SceneReader reader(*this, Runtime::current().settings());
    loading_.insert(relative);
    GameObject* root = reader.ReadTemplate(relative, World::kTemplates, errors);
    loading_.erase(relative);
    if (root) templates_[relative] = Ref<GameObject>(root);
    return root;
}

}  // namespace engine
