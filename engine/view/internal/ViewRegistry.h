#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ObjectId.h"
#include "engine/core/RuntimeModule.h"

namespace engine {

class Camera;
struct Material;

// The view facility's per-runtime state: enabled cameras in the order they were enabled, and the
// material files loaded so far (one shared material per file).
class ViewRegistry final : public RuntimeModule {
public:
    static ViewRegistry* Find();  // null when the current runtime has no view facility

    void AddCamera(Camera* c);
    void RemoveCamera(Camera* c);
    std::vector<Camera*> cameras() const;  // live ones, enable order

    std::shared_ptr<Material> CachedMaterial(const std::string& path) const;
    void CacheMaterial(const std::string& path, std::shared_ptr<Material> m) { materials_[path] = std::move(m); }

private:
    std::vector<ObjectId> cameras_;
    std::unordered_map<std::string, std::shared_ptr<Material>> materials_;
};

}  // namespace engine
