/*
 * Turns live objects into the JSON of a scene or template file. Each write makes a fresh Writer
 * and goes over the object tree twice: Number gives out ids, then Object builds the JSON and looks
 * them up. Fields are written through the reflection data with the Writer as their context, which
 * is how references become ids or template paths. References that cannot be expressed end up in
 * the list that SceneWriter keeps for its caller.
 */
#include "engine/scene/SceneWriter.h"

#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/reflection/FieldTraits.h"
#include "engine/core/reflection/SerializationContext.h"
#include "engine/core/reflection/TypeRegistry.h"
#include "engine/scene/AssetDatabase.h"

namespace engine {

namespace {

class Writer final : public WriteContext {
public:
    Writer(const AssetDatabase* assets, std::vector<std::string>& unresolved) : assets_(assets), unresolved_(unresolved) {}

    // Ids first, so a reference may point forward in the file.
    void Number(GameObject* go) {
        // Both counters run across the whole file, parents before children: a root with one child
        // gives "o0" and "o1".
        ids_[go] = "o" + std::to_string(objects_++);
        for (auto& c : go->components()) {
            if (c.get() == go->transform()) {
                ids_[c.get()] = ids_[go];  // a Transform reference is its object's
                continue;
            }
            ids_[c.get()] = "c" + std::to_string(components_++);
        }
        for (Transform* child : go->transform()->children()) Number(child->gameObject());
    }

    // A null target is a valid value and is not listed as unresolved.
    nlohmann::json RefToJson(const Object* target) override {
        if (!target) return nullptr;
        // Written objects come first, so a link within the tree stays a "ref" even if the target
        // also belongs to a loaded template.
        if (auto it = ids_.find(target); it != ids_.end()) return {{"ref", it->second}};
        if (assets_) {
            const GameObject* go = dynamic_cast<const GameObject*>(target);
            // Templates are looked up by object, so a component is traced to its owner and the
            // result names only the template file.
            if (!go)
                if (auto* c = dynamic_cast<const Component*>(target)) go = c->gameObject();
            std::string path = go ? assets_->TemplatePathOf(go) : std::string();
            if (!path.empty()) return {{"template", path}};
        }
        unresolved_.push_back(DescribeTarget(target));
        return nullptr;
    }

    // Number must have visited `go` first, or the lookup would add an empty id.
    nlohmann::json Object(GameObject* go) {
        nlohmann::json o;
        o["id"] = ids_[go];
        o["name"] = go->name;
        // Tag, layer and active state are written only when they differ from "Untagged", 0 and
        // true; the position, rotation and scale are always written.
        if (go->tag() != "Untagged") o["tag"] = go->tag();
        if (go->layer() != 0) o["layer"] = go->layer();
        if (!go->activeSelf()) o["active"] = false;
        Transform* t = go->transform();
        WriteContext& self = *this;
        o["position"] = FieldTraits<Vector3>::Write(t->localPosition(), self);
        o["rotation"] = FieldTraits<Quaternion>::Write(t->localRotation(), self);
        o["scale"] = FieldTraits<Vector3>::Write(t->localScale(), self);
        nlohmann::json comps = nlohmann::json::array();
        for (auto& c : go->components()) {
            // The Transform has no entry of its own, as its values are already in the object's
            // position, rotation and scale.
            if (c.get() == t || c->destroyed()) continue;
            const TypeInfo* info = TypeRegistry::Get().Of(c.get());
            if (!info || !info->factory) continue;  // runtime-only parts are not scene content
            nlohmann::json cj;
            cj["type"] = info->name;
            cj["id"] = ids_[c.get()];
            // Only a Behaviour can be switched off, and a missing key stands for enabled.
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->enabled()) cj["enabled"] = false;
            for (const FieldInfo* f : info->AllFields())
                if (f->serialized) cj[f->name] = f->Write(c.get(), *this);
            comps.push_back(std::move(cj));
        }
        if (!comps.empty()) o["components"] = std::move(comps);
        nlohmann::json kids = nlohmann::json::array();
        for (Transform* child : t->children()) kids.push_back(Object(child->gameObject()));
        if (!kids.empty()) o["children"] = std::move(kids);
        return o;
    }

private:
    // Text for the unresolved list, such as "object 'Door'" or "Light on 'Lamp'".
    static std::string DescribeTarget(const engine::Object* target) {
        if (auto* go = dynamic_cast<const GameObject*>(target)) return "object '" + go->name + "'";
        if (auto* c = dynamic_cast<const Component*>(target)) {
            const TypeInfo* info = TypeRegistry::Get().Of(c);
            return (info ? info->name : std::string("component")) + " on '" + c->gameObject()->name + "'";
        }
        return "an object";
    }

    const AssetDatabase* assets_;
    // Belongs to the SceneWriter, so the entries outlive this Writer.
    std::vector<std::string>& unresolved_;
    std::unordered_map<const engine::Object*, std::string> ids_;
    int objects_ = 0;
    int components_ = 0;
};

}  // namespace

nlohmann::json SceneWriter::WriteScene(const std::vector<GameObject*>& roots) {
    // The list describes the latest write only.
    unresolved_.clear();
    Writer w(assets_, unresolved_);
    // All roots are numbered before one is written, so the first root can refer to something under
    // the last.
    for (GameObject* r : roots) w.Number(r);
    nlohmann::json objects = nlohmann::json::array();
    for (GameObject* r : roots) objects.push_back(w.Object(r));
    return {{"objects", std::move(objects)}};
}

// `root` must not be null. Ids start again at "o0" with each call.
nlohmann::json SceneWriter::WriteTemplate(GameObject* root) {
    unresolved_.clear();
    Writer w(assets_, unresolved_);
    w.Number(root);
    return {{"root", w.Object(root)}};
}

}  // namespace engine
