/*
 * Owns the game objects and scenes, and works out which objects are active. Creation, reparenting
 * and scene moves first update the links, root lists and scene handles, then end in RefreshActive,
 * which walks down from the changed object and tells Lifecycle about each change of state.
 * Destruction is either immediate or queued by id until FlushDestroys. Hooks run in the middle of
 * these walks and may change the hierarchy, so the walks that fire them take copies of root and
 * child lists.
 */
#include "engine/core/internal/World.h"

#include <algorithm>

#include "engine/core/Check.h"
#include "engine/core/GameObject.h"
#include "engine/core/internal/ObjectTable.h"
#include "engine/core/internal/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

World::World(Lifecycle& lifecycle) : lifecycle_(lifecycle) {
    auto templates = std::make_unique<SceneRecord>();
    // Both built-in scenes keep live at false, so nothing placed in them becomes active.
    templates->handle = kTemplates;
    templates->name = "Templates";
    scenes_.push_back(std::move(templates));
    auto staging = std::make_unique<SceneRecord>();
    staging->handle = kStaging;
    staging->name = "Staging";
    scenes_.push_back(std::move(staging));
    // The first scene exists from the start so code can create objects before any load.
    active_ = CreateScene("Untitled", "", -1, true);
}

World::~World() = default;

GameObject* World::CreateObject(std::string name, Transform* parent, int sceneHandle) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    // DestroyObjectNow uses this index to find the owning slot without a search.
    go->storageIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    go->transform_ = go->AddComponent<Transform>();
    if (parent) {
        go->sceneHandle_ = parent->gameObject()->sceneHandle_;
        go->isTemplate_ = parent->gameObject()->isTemplate_;
        go->transform_->parent_ = parent;
        parent->children_.push_back(go->transform_);
    } else {
        go->sceneHandle_ = sceneHandle;
        go->isTemplate_ = sceneHandle == kTemplates;
        if (SceneRecord* s = scene(sceneHandle)) s->roots.push_back(go);
    }
    // Activation comes last so hooks see the object already linked into its scene or parent.
    RefreshActive(go);
    return go;
}

int World::CreateScene(std::string name, std::string path, int buildIndex, bool live) {
    auto s = std::make_unique<SceneRecord>();
    s->handle = nextScene_++;
    s->name = std::move(name);
    s->path = std::move(path);
    s->buildIndex = buildIndex;
    s->live = live;
    int h = s->handle;
    scenes_.push_back(std::move(s));
    return h;
}

SceneRecord* World::scene(int handle) {
    for (auto& s : scenes_)
        if (s->handle == handle) return s.get();
    return nullptr;
}

const SceneRecord* World::scene(int handle) const {
    for (auto& s : scenes_)
        if (s->handle == handle) return s.get();
    return nullptr;
}

int World::dontDestroyOnLoadScene() {
    // Scene handles count up from 1, so 0 can mean that this scene has not been made yet.
    if (!ddol_) ddol_ = CreateScene("DontDestroyOnLoad", "", -1, true);
    return ddol_;
}

std::vector<int> World::liveScenes() const {
    std::vector<int> out;
    for (auto& s : scenes_)
        if (s->live && s->handle != ddol_) out.push_back(s->handle);
    // Added last so it follows the other scenes whatever its place in scenes_.
    if (ddol_) out.push_back(ddol_);
    return out;
}

bool World::SceneIsLive(int handle) const {
    const SceneRecord* s = scene(handle);
    return s && s->live;
}

void World::SetSceneLive(int handle) {
    SceneRecord* s = scene(handle);
    if (!s || s->live) return;
    s->live = true;
    auto roots = s->roots;
    for (GameObject* go : roots) RefreshActive(go);
}

void World::DestroyScene(int handle) {
    SceneRecord* s = scene(handle);
    if (!s) return;
    // Taking the list first keeps each root's removal cheap; the passes catch objects that
    // OnDestroy hooks create in this scene while it goes, which would otherwise outlive it unowned.
    // Hooks that make a new object every time would never let it end.
    constexpr int kMaxDestroyPasses = 16;
    for (int pass = 0; pass < kMaxDestroyPasses && !s->roots.empty(); ++pass) {
        auto roots = std::move(s->roots);
        s->roots.clear();
        for (GameObject* go : roots) DestroyObjectNow(go);
    }
    ENGINE_CHECK(s->roots.empty(), "scene \"" + s->name + "\" still had " + std::to_string(s->roots.size()) +
                                       " objects after " + std::to_string(kMaxDestroyPasses) +
                                       " passes (OnDestroy keeps making objects); they are left without a scene");
    // Zero matches no scene, so a lookup of the active scene gives null until another is set.
    if (active_ == handle) active_ = 0;
    std::erase_if(scenes_, [handle](const std::unique_ptr<SceneRecord>& r) { return r->handle == handle; });
}

void World::SetSceneHandle(GameObject* go, int handle) {
    go->sceneHandle_ = handle;
    go->isTemplate_ = handle == kTemplates;
    // The whole subtree changes together, as RefreshActive and RemoveRoot read the handle from the
    // object itself.
    for (Transform* c : go->transform_->children_) SetSceneHandle(c->gameObject(), handle);
}

void World::RemoveRoot(GameObject* go) {
    if (SceneRecord* s = scene(go->sceneHandle_)) std::erase(s->roots, go);
}

void World::MoveToScene(GameObject* root, int handle) {
    if (root->transform_->parent_) return;
    // RemoveRoot finds the old scene through sceneHandle_, so it must run before the handle is
    // overwritten.
    RemoveRoot(root);
    SetSceneHandle(root, handle);
    if (SceneRecord* s = scene(handle)) s->roots.push_back(root);
    RefreshActive(root);
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (go->transform_->parent_) {
        Debug::LogWarning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    if (go->isTemplate_) return;
    MoveToScene(go, dontDestroyOnLoadScene());
}

void World::OnParentChanged(GameObject* go, Transform* oldParent) {
    Transform* p = go->transform_->parent_;
    // No old parent means the object was a root, and its entry must go while sceneHandle_ still
    // names the old scene.
    if (!oldParent) RemoveRoot(go);
    if (p) {
        SetSceneHandle(go, p->gameObject()->sceneHandle_);
    } else {
        // A detached object becomes a root of the scene it was in.
        if (SceneRecord* s = scene(go->sceneHandle_)) s->roots.push_back(go);
    }
    RefreshActive(go);
}

void World::RefreshActive(GameObject* go) {
    Transform* p = go->transform_->parent_;
    // A root depends on its scene being live, a child on its parent. For example, a child with
    // activeSelf_ true under an inactive parent stays inactive.
    bool parentActive = p ? p->gameObject()->activeInHierarchy_ : SceneIsLive(go->sceneHandle_);
    bool now = go->activeSelf_ && parentActive && !go->isTemplate_ && !go->destroyPending_;
    if (now != go->activeInHierarchy_) {
        // Set before Lifecycle is told, so hooks read the new state.
        go->activeInHierarchy_ = now;
        if (now) {
            lifecycle_.ObjectActivated(go);
        } else {
            lifecycle_.ObjectDeactivated(go);
        }
    }
    auto children = go->transform_->children_;
    for (Transform* c : children) RefreshActive(c->gameObject());
}

void World::Destroy(Object* obj, double due) {
    if (!obj) return;
    // Storing the id and not the pointer lets the object go away earlier; the flush then finds
    // null and skips it.
    pending_.push_back({obj->GetInstanceID(), due});
}

void World::DestroyNow(Object* obj) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        DestroyObjectNow(go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        DestroyComponentNow(c);
    }
}

void World::FlushDestroys(double now) {
    if (pending_.empty()) return;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    // At now 5.0 an entry due at 5.0 goes and one due at 5.5 stays.
    for (auto& p : pending_) (p.due <= now + 1e-9 ? due : later).push_back(p);
    // Put back before the hooks run, so a Destroy they call is kept for a later flush.
    pending_ = std::move(later);
    for (auto& p : due) DestroyNow(detail::FindObject(p.id));
}

void World::DestroyComponentNow(Component* c) {
    if (c->destroyPending_) return;
    if (dynamic_cast<Transform*>(c)) {
        Debug::LogError("Can't destroy Transform component of '" + c->gameObject()->name + "'. Destroy the GameObject instead.");
        return;
    }
    GameObject* go = c->gameObject_;
    lifecycle_.ComponentDestroying(c);
    auto& comps = go->components_;
    // Searched for only after the hooks, which may have changed the component list.
    auto it = std::find_if(comps.begin(), comps.end(), [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    if (it != comps.end()) {
        comps.erase(it);
        ++go->revision_;
    }
}

void World::DestroyObjectNow(GameObject* go) {
    if (go->destroyPending_) return;
    // Set first so a hook that destroys the same object again returns at once, and RefreshActive
    // can't turn it back on.
    go->destroyPending_ = true;
    auto children = go->transform_->children_;
    for (Transform* c : children) DestroyObjectNow(c->gameObject());
    // The components present are all disabled before the first one gets ComponentDestroying. The
    // size is read on each turn because hooks may add components.
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        lifecycle_.DisableComponent(c);
    }
    for (size_t i = 0; i < go->components_.size(); ++i) lifecycle_.ComponentDestroying(go->components_[i].get());
    go->activeInHierarchy_ = false;
    if (Transform* p = go->transform_->parent_) {
        p->RemoveChild(go->transform_);
        go->transform_->parent_ = nullptr;
    } else {
        RemoveRoot(go);
    }
    const size_t index = go->storageIndex_;
    if (index < objects_.size() && objects_[index].get() == go) {
        // Taken out of objects_ before its destructor runs. The last object fills the gap:
        // removing index 1 of 4 moves index 3 to 1 and updates its storageIndex_.
        std::unique_ptr<GameObject> doomed = std::move(objects_[index]);
        if (index + 1 != objects_.size()) {
            objects_[index] = std::move(objects_.back());
            objects_[index]->storageIndex_ = index;
        }
        objects_.pop_back();
        doomed.reset();
    }
}

void World::DestroyAll() {
    std::vector<int> handles;
    for (auto& s : scenes_) handles.push_back(s->handle);
    for (int h : handles) {
        // Looked up by handle each time because a hook may have removed the scene.
        SceneRecord* s = scene(h);
        if (!s) continue;
        auto roots = s->roots;
        for (GameObject* go : roots) DestroyObjectNow(go);
    }
    pending_.clear();
    // Frees whatever the root walks did not reach, such as objects without a scene.
    objects_.clear();
}

namespace {
void Visit(GameObject* go, const std::function<void(GameObject*)>& f, bool includeInactive) {
    // Children of an inactive object are inactive too, so the whole branch is skipped.
    if (!includeInactive && !go->activeInHierarchy()) return;
    f(go);
    auto& children = go->transform()->children();
    // By index with the size read each time, as the callback may add children.
    for (size_t i = 0; i < children.size(); ++i) Visit(children[i]->gameObject(), f, includeInactive);
}
}  // namespace

void World::ForEachObject(const std::function<void(GameObject*)>& f, bool includeInactive) const {
    for (int h : liveScenes()) {
        const SceneRecord* s = scene(h);
        if (!s) continue;
        auto roots = s->roots;
        for (GameObject* go : roots) Visit(go, f, includeInactive);
    }
}

}  // namespace engine
