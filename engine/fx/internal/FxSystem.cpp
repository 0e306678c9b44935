#include "engine/fx/internal/FxSystem.h"

#include <algorithm>
#include <type_traits>
#include <typeinfo>

#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/Runtime.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"

namespace engine {

namespace {

// The lists here hold final classes, so "is it still one" is one comparison of type_info pointers on
// the usual path; a dynamic_cast from Object climbs the class tree, for every system every frame.
template <class T>
T* Exactly(Object* o) {
    static_assert(std::is_final_v<T>);
    return o && typeid(*o) == typeid(T) ? static_cast<T*>(o) : nullptr;
}

template <class T>
std::vector<T*> Resolve(const std::vector<ObjectId>& ids) {
    std::vector<T*> out;
    out.reserve(ids.size());
    for (ObjectId id : ids)
        if (auto* t = Exactly<T>(detail::FindObject(id))) out.push_back(t);
    return out;
}

void AddId(std::vector<ObjectId>& list, ObjectId id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

}  // namespace

// Mixed with a constant so effects draw a different stream from the game's Random.
FxSystem::FxSystem(uint64_t seed) : seeds_(seed ^ 0xF0F0A5A5C3C3ull) {}

FxSystem* FxSystem::Find() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->module<FxSystem>() : nullptr;
}

uint64_t FxSystem::NextSeed() { return (uint64_t(seeds_.NextU32()) << 32) | seeds_.NextU32(); }

void FxSystem::Add(ParticleSystem* ps) { AddId(systems_, ps->GetInstanceID()); }
void FxSystem::Remove(ParticleSystem* ps) { std::erase(systems_, ps->GetInstanceID()); }
void FxSystem::Add(TrailRenderer* t) { AddId(trails_, t->GetInstanceID()); }
void FxSystem::Remove(TrailRenderer* t) { std::erase(trails_, t->GetInstanceID()); }

void FxSystem::OnLateFrame(float dt) {
    // Every system moves before any message goes out, so a handler sees the whole frame's state.
    const std::vector<ParticleSystem*> systems = Resolve<ParticleSystem>(systems_);
    for (ParticleSystem* ps : systems) CallGuarded(ps, "ParticleSystem", [&] { ps->Step(dt); });
    for (ObjectId id : std::vector<ObjectId>(systems_)) {
        auto* ps = Exactly<ParticleSystem>(detail::FindObject(id));
        if (!ps) continue;
        ps->DeliverMessages();
        if (auto* still = Exactly<ParticleSystem>(detail::FindObject(id))) {
            still->RemoveDead();
            still->triggerListsValid_ = false;
        }
    }
    const double now = Runtime::current().clock().time;
    for (TrailRenderer* t : Resolve<TrailRenderer>(trails_)) CallGuarded(t, "TrailRenderer", [&] { t->Tick(now); });
}

void FxSystem::OnShutdown() {
    systems_.clear();
    trails_.clear();
}

std::shared_ptr<AudioClip> FxSystem::CachedClip(const std::string& path) const {
    auto it = clips_.find(path);
    return it == clips_.end() ? nullptr : it->second;
}

const std::string* FxSystem::ClipFailure(const std::string& path) const {
    auto it = clipFailures_.find(path);
    return it == clipFailures_.end() ? nullptr : &it->second;
}

}  // namespace engine
