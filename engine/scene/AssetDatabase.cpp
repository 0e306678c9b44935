#include "engine/scene/AssetDatabase.h"

#include <algorithm>
#include <climits>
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

namespace {

// What is at a content path. A fault of the path itself (absolute, out of the folder, too long, a
// loop of links) makes Resolve fail; anything else only means there is no file to read.
struct Lookup {
    enum class Found { File, Missing, NotAFile, BadPath } found = Found::BadPath;
    std::string full;
    std::string why;      // for BadPath: what was expected ("a path inside the assets folder")
    std::string problem;  // the whole message of a content error
};

Lookup BadPath(std::string why, std::string problem = "") {
    Lookup l;
    if (problem.empty()) problem = "expected " + why;
    l.why = std::move(why);
    l.problem = std::move(problem);
    return l;
}

// A failed file-system call that stands for a fault of the path rather than a missing file.
bool PathFault(const std::error_code& ec, Lookup& out) {
    if (ec == std::errc::filename_too_long) {
        out = BadPath("a shorter path", "the path is too long for the file system");
        return true;
    }
    if (ec == std::errc::too_many_symbolic_link_levels) {
        out = BadPath("a path without a loop of symbolic links", "the path loops through symbolic links");
        return true;
    }
    return false;
}

bool Within(const fs::path& canonicalRoot, const fs::path& canonical) {
    const fs::path rel = canonical.lexically_relative(canonicalRoot);
    return !rel.empty() && *rel.begin() != "..";
}

Lookup LookUp(const std::string& root, std::string_view relative) {
    fs::path rel(relative);
    if (relative.empty() || rel.is_absolute()) return BadPath("a path relative to the assets folder");
    fs::path normal = rel.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") return BadPath("a path inside the assets folder");
    Lookup l;
    // Told apart before the file system is asked: it would call a long name missing when its folder is.
    for (const fs::path& part : normal)
        if (part.native().size() > NAME_MAX) {
            PathFault(std::make_error_code(std::errc::filename_too_long), l);
            return l;
        }
    l.full = (fs::path(root) / normal).string();

    std::error_code ec;
    const fs::file_status own = fs::symlink_status(l.full, ec);
    if (PathFault(ec, l)) return l;
    if (own.type() == fs::file_type::not_found || ec) {
        l.found = Lookup::Found::Missing;
        l.problem = "cannot open the file: it does not exist";
        return l;
    }
    fs::file_status target = own;
    if (fs::is_symlink(own)) {
        target = fs::status(l.full, ec);
        if (PathFault(ec, l)) return l;
        if (target.type() == fs::file_type::not_found || ec) {
            l.found = Lookup::Found::NotAFile;
            l.problem = "the link points to nothing";
            return l;
        }
    }
    // Links may point anywhere inside the folder, never out of it.
    const fs::path canonicalRoot = fs::canonical(root, ec);
    if (PathFault(ec, l)) return l;
    const fs::path canonical = ec ? fs::path() : fs::canonical(l.full, ec);
    if (PathFault(ec, l)) return l;
    if (ec || !Within(canonicalRoot, canonical)) return BadPath("a path inside the assets folder");

    if (fs::is_directory(target)) {
        l.found = Lookup::Found::NotAFile;
        l.problem = "a folder, not a file";
    } else if (!fs::is_regular_file(target)) {
        l.found = Lookup::Found::NotAFile;
        l.problem = "not a regular file";
    } else {
        l.found = Lookup::Found::File;
    }
    return l;
}

}  // namespace

std::string AssetDatabase::ContentKey(std::string_view relative) { return fs::path(relative).lexically_normal().generic_string(); }

std::optional<std::string> AssetDatabase::Resolve(std::string_view relative, std::string* whyNot) const {
    Lookup l = LookUp(root_, relative);
    if (l.found == Lookup::Found::BadPath) {
        if (whyNot) *whyNot = l.why;
        return std::nullopt;
    }
    return l.full;
}

bool AssetDatabase::Exists(std::string_view relative, std::string* problem) const {
    Lookup l = LookUp(root_, relative);
    if (problem) *problem = l.problem;
    return l.found == Lookup::Found::File;
}

bool AssetDatabase::Present(std::string_view relative) const { return LookUp(root_, relative).found != Lookup::Found::Missing; }

std::vector<std::string> AssetDatabase::JsonFilesIn(const std::string& folder, ContentErrors& errors) const {
    std::vector<std::string> out;
    std::string why;
    const auto dir = Resolve(folder, &why);
    if (!dir) {
        errors.push_back({folder, 0, 0, "", "expected " + why});
        return out;
    }
    std::error_code ec;
    if (!fs::is_directory(*dir, ec)) return out;  // a folder the project does not have
    fs::recursive_directory_iterator it(*dir, fs::directory_options::none, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path& entry = it->path();
        const std::string rel = (fs::path(folder) / entry.lexically_relative(*dir)).generic_string();
        std::error_code own;
        if (entry.extension() == ".json") {
            std::string problem;
            if (Exists(rel, &problem)) {
                out.push_back(rel);
            } else {
                errors.push_back({rel, 0, 0, "", problem});
            }
        } else if (it->is_symlink(own) && fs::is_directory(entry, own) && !Resolve(rel, &why)) {
            // Folder links are not walked (a loop of them would never end), but one that leads out is a fault.
            errors.push_back({rel, 0, 0, "", "expected " + why});
        }
    }
    if (ec) errors.push_back({folder, 0, 0, "", "the folder could not be read: " + ec.message()});
    std::sort(out.begin(), out.end());
    return out;
}

const nlohmann::json* AssetDatabase::LoadJson(const std::string& spelled, ContentErrors& errors) {
    const std::string relative = ContentKey(spelled);  // one cache entry per file, however it is spelled
    if (auto it = json_.find(relative); it != json_.end()) return it->second.get();
    if (auto it = failed_.find(relative); it != failed_.end()) {
        errors.insert(errors.end(), it->second.begin(), it->second.end());
        return nullptr;
    }
    Lookup found = LookUp(root_, relative);
    ContentErrors mine;
    std::optional<nlohmann::json> parsed;
    if (found.found != Lookup::Found::File) {
        mine.push_back({relative, 0, 0, "", found.problem});
    } else {
        parsed = ReadJsonFile(found.full, relative, mine);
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

void AssetDatabase::Put(const std::string& relative, nlohmann::json document) {
    const std::string key = ContentKey(relative);
    failed_.erase(key);
    json_[key] = std::make_unique<nlohmann::json>(std::move(document));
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
    const std::string relative = ContentKey(spelled);
    if (auto it = templates_.find(relative); it != templates_.end() && it->second) return it->second.get();
    SceneReader reader(*this, Runtime::current().settings());
    loading_.insert(relative);
    GameObject* root = reader.ReadTemplate(relative, World::kTemplates, errors);
    loading_.erase(relative);
    if (root) templates_[relative] = Ref<GameObject>(root);
    return root;
}

}  // namespace engine
