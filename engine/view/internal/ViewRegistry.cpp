/*
 * Stores cameras by object id and resolves each id to a pointer only when the list is asked for,
 * so an id that no longer yields a Camera is skipped.
 */
#include "engine/view/internal/ViewRegistry.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/view/Camera.h"

namespace engine {

ViewRegistry* ViewRegistry::Find() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->module<ViewRegistry>() : nullptr;
}

void ViewRegistry::AddCamera(Camera* c) {
    const ObjectId id = c->GetInstanceID();
    // A camera added twice keeps its first place; to move to the end it must be removed first.
    if (std::find(cameras_.begin(), cameras_.end(), id) == cameras_.end()) cameras_.push_back(id);
}

void ViewRegistry::RemoveCamera(Camera* c) { std::erase(cameras_, c->GetInstanceID()); }

std::vector<Camera*> ViewRegistry::cameras() const {
    std::vector<Camera*> out;
    for (ObjectId id : cameras_)
        if (auto* c = dynamic_cast<Camera*>(static_cast<Object*>(detail::FindObject(id)))) out.push_back(c);
    return out;
}

std::shared_ptr<Material> ViewRegistry::CachedMaterial(const std::string& path) const {
    auto it = materials_.find(path);
    return it == materials_.end() ? nullptr : it->second;
}

}  // namespace engine
