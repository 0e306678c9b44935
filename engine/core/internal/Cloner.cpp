/*
 * Copies an object tree in two passes. CopyObject first creates every object and the components it
 * can, noting which copy belongs to which original; CopyTree then copies the reflected fields and
 * redirects references through that mapping. A single pass would not do, since a field may point
 * to something later in the tree. Clone and CloneLocal build in the staging scene and move the
 * finished root to its parent or to the active scene.
 */
#include "engine/core/internal/Cloner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/SerializationContext.h"
#include "engine/core/reflection/TypeRegistry.h"

namespace engine {

namespace {

class MapContext final : public CloneContext {
public:
    explicit MapContext(const Cloner::Mapping& m) : map_(m) {}
    Object* Remap(Object* original) const override {
        if (!original) return nullptr;
        auto it = map_.find(original);
        return it == map_.end() ? original : it->second;
    }

private:
    // Held by reference, so the mapping must outlive this context.
    const Cloner::Mapping& map_;
};

struct Pair {
    Component* src;
    Component* dst;
};

GameObject* CopyObject(GameObject* src, Transform* parent, int sceneHandle, Cloner::Mapping& map, std::vector<Pair>& pairs,
                       const std::string& name) {
    World& w = Runtime::current().world();
    GameObject* dst = w.CreateObject(name, parent, sceneHandle);
    dst->set_layer(src->layer());
    if (src->tag() != dst->tag()) dst->set_tag(src->tag());
    dst->SetActive(src->activeSelf());
    Transform* st = src->transform();
    Transform* dt = dst->transform();
    dt->set_localPosition(st->localPosition());
    dt->set_localRotation(st->localRotation());
    dt->set_localScale(st->localScale());
    map[src] = dst;
    map[st] = dt;
    for (auto& c : src->components()) {
        // The new object already has its transform, whose values were set above; components being
        // destroyed are left out.
        if (c.get() == st || c->destroyed()) continue;
        const TypeInfo* t = TypeRegistry::Get().Of(c.get());
        if (!t || !t->factory) {
            const Component& original = *c;
            Debug::LogError("Instantiate: component " + std::string(t ? t->name : DemangledTypeName(typeid(original))) + " on '" +
                            src->name + "' cannot be copied (not registered)");
            // Without a mapping entry, references to this component in the copy keep pointing to
            // the original.
            continue;
        }
        Component* copy = dst->AddComponent(t->factory());
        if (!copy) continue;
        // The cast relies on the factory making the same type that was looked up for the original.
        if (auto* sb = dynamic_cast<Behaviour*>(c.get())) static_cast<Behaviour*>(copy)->set_enabled(sb->enabled());
        map[c.get()] = copy;
        pairs.push_back({c.get(), copy});
    }
    for (Transform* child : st->children()) {
        // Children keep their names; just the root may get the "(Clone)" suffix.
        GameObject* cg = child->gameObject();
        CopyObject(cg, dt, sceneHandle, map, pairs, cg->name);
    }
    return dst;
}

}  // namespace

GameObject* Cloner::CopyTree(GameObject* original, int sceneHandle, Mapping* mappingOut, bool appendCloneSuffix) {
    Mapping local;
    // Entries already in a caller's mapping take part in the remapping too.
    Mapping& map = mappingOut ? *mappingOut : local;
    std::vector<Pair> pairs;
    GameObject* root = CopyObject(original, nullptr, sceneHandle, map, pairs,
                                  appendCloneSuffix ? original->name + "(Clone)" : original->name);
    MapContext ctx(map);
    for (auto& p : pairs) {
        // Needs no null check: a pair is recorded only after its type was found.
        const TypeInfo* t = TypeRegistry::Get().Of(p.src);
        for (const FieldInfo* f : t->AllFields()) f->Copy(p.dst, p.src, ctx);
    }
    return root;
}

GameObject* Cloner::Clone(GameObject* original, Transform* parent, Vector3 position, Quaternion rotation, bool worldPose) {
    World& w = Runtime::current().world();
    GameObject* root = CopyTree(original, World::kStaging);
    Transform* t = root->transform();
    // Must precede SetParent, which then preserves this world pose. Without worldPose the
    // original's local values serve as the world pose, because the staged root has no parent.
    if (worldPose) t->SetPositionAndRotation(position, rotation);
    if (parent) {
        t->SetParent(parent, true);
    } else {
        w.MoveToScene(root, w.activeScene());
    }
    return root;
}

GameObject* Cloner::CloneLocal(GameObject* original, Transform* parent) {
    World& w = Runtime::current().world();
    GameObject* root = CopyTree(original, World::kStaging);
    if (parent) {
        // Keeps the local values: a root at local (1,0,0) under an unrotated, unscaled parent at
        // (5,0,0) ends up at (6,0,0) in the world.
        root->transform()->SetParent(parent, false);
    } else {
        w.MoveToScene(root, w.activeScene());
    }
    return root;
}

}  // namespace engine
