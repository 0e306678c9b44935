#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class AssetDatabase;
class GameObject;

// Writes live objects back as a scene file that SceneReader reads into the same objects: every
// object and component gets an id, references inside the written objects become {"ref": id},
// references to loaded templates {"template": path}, and anything else null (listed in
// `unresolved` so a caller can tell).
class SceneWriter {
public:
    explicit SceneWriter(const AssetDatabase* assets = nullptr) : assets_(assets) {}

    nlohmann::json WriteScene(const std::vector<GameObject*>& roots);
    nlohmann::json WriteTemplate(GameObject* root);

    const std::vector<std::string>& unresolved() const { return unresolved_; }

private:
    const AssetDatabase* assets_;
    std::vector<std::string> unresolved_;
};

}  // namespace engine
