/*
 * Points a skinned mesh at another skeleton by matching bones on their objects' names. Rebind, run
 * by the Space key, carries original's bone entries over to target, looks only at active
 * transforms under root and drops entries without a match. UpdateMeshRenderer takes the entries of
 * a given renderer, searches under this object and keeps the unmatched ones. Both build the new
 * list apart and assign it in one step.
 */
#include "Scripts/Features/SkinnedMeshUpdater.h"

#include <functional>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/view/Renderer.h"

using namespace engine;

namespace zorvan {

void SkinnedMeshUpdater::Update() {
    if (Input::GetKeyDown(KeyCode::Space)) Rebind();
}

void SkinnedMeshUpdater::Rebind() {
    if (!original || !target || !root) {
        Debug::LogError("SkinnedMeshUpdater on \"" + gameObject()->name + "\": original, target and root must all be set");
        return;
    }
    // Active transforms only, root first; of two namesakes the first met keeps the name.
    std::unordered_map<std::string, Transform*> byName;
    std::function<void(Transform*)> collect = [&](Transform* t) {
        // An inactive transform ends its branch, so nothing below it is found. With an inactive
        // root the map stays empty and target is left with no bones.
        if (!t->gameObject()->activeInHierarchy()) return;
        // emplace comes first in the test because it must run for each transform; the flag behind
        // it only holds the warning to one per component.
        if (!byName.emplace(t->gameObject()->name, t).second && !saidDuplicate_) {
            saidDuplicate_ = true;
            Debug::LogWarning("SkinnedMeshUpdater on \"" + gameObject()->name + "\": two bones named \"" + t->gameObject()->name +
                              "\" under root; the first one is used");
        }
        for (Transform* child : t->children()) collect(child);
    };
    collect(root.get());
    std::vector<SkinnedBone> bones;
    for (const SkinnedBone& piece : original->bones) {
        if (!piece.bone) continue;
        auto found = byName.find(piece.bone->gameObject()->name);
        if (found == byName.end()) continue;
        // The whole entry is copied and only its bone replaced, so the rest of its data stays as
        // in original.
        SkinnedBone moved = piece;
        moved.bone = found->second;
        bones.push_back(moved);
    }
    target->bones = std::move(bones);
}

namespace {
// The first transform of that name under `t`, `t` first, inactive ones included.
Transform* FindNamed(Transform* t, const std::string& name) {
    if (t->gameObject()->name == name) return t;
    for (Transform* child : t->children())
        if (Transform* found = FindNamed(child, name)) return found;
    return nullptr;
}
}  // namespace

void SkinnedMeshUpdater::UpdateMeshRenderer(SkinnedMeshRenderer* newMeshRenderer) {
    auto* own = GetComponentInChildren<SkinnedMeshRenderer>();
    if (!newMeshRenderer || !own) {
        Debug::LogError("SkinnedMeshUpdater on \"" + gameObject()->name + "\": UpdateMeshRenderer needs " +
                        (own ? "a renderer to take the body from" : "a SkinnedMeshRenderer on this object or under it"));
        return;
    }
    // Every piece is kept; one whose bone has no namesake here is left without a bone.
    std::vector<SkinnedBone> bones = newMeshRenderer->bones;
    // Each piece searches the tree anew, depth first from this object; of two namesakes the first
    // met is used, without a warning.
    for (SkinnedBone& piece : bones) piece.bone = piece.bone ? FindNamed(transform(), piece.bone->gameObject()->name) : nullptr;
    own->bones = std::move(bones);
}

void SkinnedMeshUpdater::Register() {
    RegisterType<SkinnedMeshUpdater, Behaviour>("SkinnedMeshUpdater", [](TypeBuilder<SkinnedMeshUpdater>& t) {
        t.field("original", &SkinnedMeshUpdater::original)
            .field("target", &SkinnedMeshUpdater::target)
            .field("root", &SkinnedMeshUpdater::root)
            .op("UpdateMeshRenderer", &SkinnedMeshUpdater::UpdateMeshRenderer);
    });
}

}  // namespace zorvan
