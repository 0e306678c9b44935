/*
 * Defines the object that owns a set of components, along with the typed searches over it. Each
 * search rests on GetComponent or GetComponents, which test one object; the parent, children and
 * whole-world versions repeat that test along the hierarchy or over live objects. The template
 * bodies stand at the end because they need GameObject complete. Pointers handed out are borrowed:
 * the object keeps ownership.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

class GameObject final : public Object {
public:
    // Creates an object in the active scene (or under `parent`).
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    ~GameObject() override;

    // Freely writable and not checked for duplicates; Find returns the first object that matches.
    std::string name;

    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);  // must be a tag of the project settings
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    int layer() const { return layer_; }
    void set_layer(int layer);  // 0..31
    // Counts changes of its layer and of its list of components: what is worked out from either
    // can be kept until the count moves.
    uint64_t revision() const { return revision_; }

    bool activeSelf() const { return activeSelf_; }
    // The effective state; an object with activeSelf true can still be inactive here.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Transform* transform() const { return transform_; }
    int sceneHandle() const { return sceneHandle_; }
    bool isTemplate() const { return isTemplate_; }

    // Null (with a warning) when the type allows one per object and the object has it already.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        // Taken before the move, since Attach consumes the pointer. After a refusal it would point
        // to a destroyed component, so null is returned instead.
        T* raw = c.get();
        return Attach(std::move(c)) ? raw : nullptr;
    }
    Component* AddComponent(std::unique_ptr<Component> c) {
        Component* raw = c.get();
        return Attach(std::move(c)) ? raw : nullptr;
    }

    // Matches by dynamic_cast, so T may be a base class; the first match in order of attachment
    // wins. Components marked for destruction are skipped although they are still in the list.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // Appends without clearing `out`, which lets the hierarchy and world searches gather many
    // objects into one vector.
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (!c->destroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    // The raw list, including components already marked for destruction; check destroyed() when
    // walking it.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class World;
    friend class Lifecycle;
    friend class Transform;
    friend class Cloner;
    // Private, so outside code has to go through Create.
    explicit GameObject(std::string name);
    bool Attach(std::unique_ptr<Component> c);

    std::vector<std::unique_ptr<Component>> components_;
    // Raised by set_layer and Attach, even when set_layer is given the layer it already has.
    uint64_t revision_ = 0;
    // Not owning; the Transform itself lives in components_.
    Transform* transform_ = nullptr;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    // The object's own switch, changed by SetActive; activeInHierarchy_ holds the result.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true once the object is placed in a loaded scene
    bool isTemplate_ = false;         // template assets are never active, found or updated
    bool destroyPending_ = false;
    int sceneHandle_ = 0;
    size_t storageIndex_ = 0;
};

// ---- templates that need GameObject complete ----

namespace detail {
void ForEachLiveObject(const std::function<void(GameObject*)>& f, bool includeInactive);
}

template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    detail::ForEachLiveObject([&](GameObject* go) { go->GetComponents(out); }, includeInactive);
    return out;
}

// Keeps the first match, but the walk still visits the remaining objects.
template <class T>
T* Object::FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    detail::ForEachLiveObject(
        [&](GameObject* go) {
            if (!found) found = go->GetComponent<T>();
        },
        includeInactive);
    return found;
}

// Begins with the object itself and climbs to the root. An inactive object is passed over, not a
// stopping point, so an active ancestor can still answer. Templates are never active, so they are
// let through explicitly.
template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (Transform* t = transform_; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!includeInactive && !go->activeInHierarchy() && !go->isTemplate()) continue;
        if (T* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
}

// Depth first, the object before its children: with children A and B, everything under A is tried
// before B. An inactive object ends its whole branch unless includeInactive is set.
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (T* c = GetComponent<T>()) return c;
    for (Transform* child : transform_->children()) {
        if (T* c = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return c;
    }
    return nullptr;
}

// Same order and same pruning as GetComponentInChildren, but collects every match into `out`.
template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
    GetComponents(out);
    for (Transform* child : transform_->children()) child->gameObject()->GetComponentsInChildren(out, includeInactive);
}

// The Component versions forward to the owning object, so they must not be used before the
// component is attached, for instance in its constructor.
template <class T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const { return gameObject_->GetComponentInParent<T>(includeInactive); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const { return gameObject_->GetComponentInChildren<T>(includeInactive); }
template <class T>
std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    gameObject_->GetComponentsInChildren(out, includeInactive);
    return out;
}

}  // namespace engine
