/*
 * Keeps the list of enabled Animators and advances them each frame, caches parsed controllers, and
 * holds the registry of root-motion movers. An Animator stores its own index into the list, so
 * removal needs no search: it blanks the slot, and the list is closed up only after the frame's
 * loop. Entries are object ids looked up at each use, so an Animator destroyed in the meantime is
 * skipped rather than dereferenced.
 */
#include "engine/animation/internal/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/GameObject.h"
#include "engine/core/internal/ObjectTable.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeRegistry.h"
#include "engine/scene/AssetDatabase.h"

namespace engine {

namespace {
struct MoverEntry {
    std::string typeName;
    RootMotionMover mover;
};
// Process-wide like the type registry: it names types, it holds no game state.
std::vector<MoverEntry>& Movers() {
    static std::vector<MoverEntry> movers;
    return movers;
}
}  // namespace

void SetRootMotionMover(const std::string& typeName, RootMotionMover mover) {
    auto& movers = Movers();
    // Erasing first makes a repeated name a replacement. The new entry goes to the back, which
    // matters because FindRootMotionBody takes the first match.
    std::erase_if(movers, [&](const MoverEntry& m) { return m.typeName == typeName; });
    if (mover) movers.push_back({typeName, std::move(mover)});
}

// Registration order outranks component order when an object has several matching bodies. The
// mover returned points into the registry's vector, so it must not be kept across a call to
// SetRootMotionMover.
RootMotionBody FindRootMotionBody(const Component* onObject) {
    if (!onObject || !onObject->gameObject()) return {};
    for (const MoverEntry& m : Movers()) {
        const TypeInfo* wanted = TypeRegistry::Get().Find(m.typeName);
        if (!wanted) continue;
        for (auto& c : onObject->gameObject()->components()) {
            if (c->destroyed()) continue;
            const TypeInfo* t = TypeRegistry::Get().Of(c.get());
            if (t && t->IsA(*wanted)) return {c.get(), &m.mover};
        }
    }
    return {};
}

AnimationSystem* AnimationSystem::Find() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->module<AnimationSystem>() : nullptr;
}

std::shared_ptr<const AnimatorController> AnimationSystem::Controller(const std::string& path, ContentErrors& errors) {
    if (auto it = controllers_.find(path); it != controllers_.end()) return it->second;
    if (auto it = failed_.find(path); it != failed_.end()) {
        errors.insert(errors.end(), it->second.begin(), it->second.end());
        return nullptr;
    }
    ContentErrors mine;
    std::shared_ptr<const AnimatorController> c;
    if (!assets_) {
        mine.push_back({path, 0, 0, "", "the runtime has no assets folder to read the controller from"});
    } else {
        c = ReadAnimatorController(*assets_, path, mine);
    }
    if (!c) {
        errors.insert(errors.end(), mine.begin(), mine.end());
        // Remembering the failure spares another read of the file. The errors are copied to the
        // caller first, since the move empties mine.
        failed_[path] = std::move(mine);
        return nullptr;
    }
    controllers_[path] = c;
    return c;
}

void AnimationSystem::Add(Animator* a) {
    if (a->systemSlot_ >= 0) return;
    a->systemSlot_ = static_cast<int>(animators_.size());
    animators_.push_back(a->GetInstanceID());
}

void AnimationSystem::Remove(Animator* a) {
    const int slot = a->systemSlot_;
    a->systemSlot_ = -1;
    if (slot < 0 || static_cast<size_t>(slot) >= animators_.size()) return;
    // A slot that holds another id is left alone, so a stale index cannot blank someone else's
    // entry.
    if (animators_[static_cast<size_t>(slot)] != a->GetInstanceID()) return;
    animators_[static_cast<size_t>(slot)] = ObjectId{};
    ++holes_;
}

// Closes the holes without changing the enable order: [A, empty, C] becomes [A, C], and C's stored
// slot goes from 2 to 1.
void AnimationSystem::Compact() {
    if (holes_ == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < animators_.size(); ++r) {
        if (!animators_[r]) continue;
        animators_[w] = animators_[r];
        if (auto* a = static_cast<Animator*>(detail::FindObject(animators_[w]))) a->systemSlot_ = static_cast<int>(w);
        ++w;
    }
    animators_.resize(w);
    holes_ = 0;
}

void AnimationSystem::OnAnimate(float dt) {
    // Animators enabled by this frame's events wait for the next frame.
    const size_t n = animators_.size();
    // Callbacks may add or remove Animators here. Indexing survives a reallocation of the list,
    // and removal leaves a hole, so no entry shifts under i.
    for (size_t i = 0; i < n; ++i) {
        const ObjectId id = animators_[i];
        if (!id) continue;
        auto* a = static_cast<Animator*>(detail::FindObject(id));
        if (!a || a->destroyed() || !a->isActiveAndEnabled()) continue;
        CallGuarded(a, "animation", [a, dt] { a->Animate(dt); });
    }
    Compact();
}

void AnimationSystem::OnShutdown() {
    // Add ignores an Animator whose slot is not negative, so without this reset it could not join
    // another system.
    for (ObjectId id : animators_)
        if (auto* a = static_cast<Animator*>(detail::FindObject(id))) a->systemSlot_ = -1;
    animators_.clear();
    holes_ = 0;
}

}  // namespace engine
