/*
 * Implements object creation, tags, layers, activation, attaching components and lookup by name or
 * tag. An object owns its components, and Attach is the single way in for both AddComponent forms.
 * Activation and searches are handed to the current runtime's world, and new components are
 * announced to its lifecycle.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeRegistry.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

// Relies on the Transform being the first element: the rest go in reverse order of attachment,
// then clear() destroys the one left.
GameObject::~GameObject() {
    // Transform last: other components may still read it while they go.
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    World& w = Runtime::current().world();
    return w.CreateObject(std::move(name), parent, w.activeScene());
}

// An undefined tag is logged and the old one stays.
void GameObject::set_tag(std::string tag) {
    if (!Runtime::current().settings().HasTag(tag)) {
        Debug::LogError("Tag: " + tag + " is not defined.");
        return;
    }
    tag_ = std::move(tag);
}

void GameObject::set_layer(int layer) {
    if (layer < 0 || layer > 31) {
        Debug::LogError("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    layer_ = layer;
    ++revision_;
}

void GameObject::SetActive(bool value) {
    // Only the object's own flag is compared; RefreshActive deals with the effective state.
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    Runtime::current().world().RefreshActive(this);
}

// Takes ownership either way: on refusal the component is destroyed when this returns, which is
// why AddComponent then gives null.
bool GameObject::Attach(std::unique_ptr<Component> c) {
    if (!components_.empty()) {
        const TypeInfo* t = TypeRegistry::Get().Of(c.get());
        // Types without registry information are not limited to one per object.
        if (t && !t->allowMultiple) {
            for (auto& existing : components_)
                if (TypeRegistry::Get().Of(existing.get()) == t) {
                    Debug::LogWarning("The component " + t->name + " can't be added to '" + name +
                                      "' because it already has one.");
                    return false;
                }
        }
    }
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    ++revision_;
    // Told last, so the component already has its object and can be found on it when the lifecycle
    // reacts.
    Runtime::current().lifecycle().ComponentAdded(raw);
    return true;
}

GameObject* GameObject::Find(std::string_view n) {
    GameObject* found = nullptr;
    Runtime::current().world().ForEachObject(
        [&](GameObject* go) {
            // The walk cannot stop early, so the first match is kept and later ones are ignored.
            if (!found && go->name == n) found = go;
        },
        false);
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
    GameObject* found = nullptr;
    Runtime::current().world().ForEachObject(
        [&](GameObject* go) {
            if (!found && go->tag_ == t) found = go;
        },
        false);
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
    std::vector<GameObject*> out;
    Runtime::current().world().ForEachObject(
        [&](GameObject* go) {
            if (go->tag_ == t) out.push_back(go);
        },
        false);
    return out;
}

}  // namespace engine
