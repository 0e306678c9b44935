#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ObjectId.h"
#include "engine/core/Random.h"
#include "engine/core/ModuleOrder.h"
#include "engine/core/RuntimeModule.h"

namespace engine {

class ParticleSystem;
class TrailRenderer;
struct AudioClip;

// Runs the effects after LateUpdate, when every transform has its final pose for the frame:
// particle systems (in the order they were enabled) with their collision and trigger messages,
// then trails. Also keeps the audio clips loaded so far.
class FxSystem final : public RuntimeModule {
public:
    explicit FxSystem(uint64_t seed);
    static FxSystem* Find();  // null when the current runtime has no effects facility

    int order() const override { return ModuleOrder::Effects; }
    void OnLateFrame(float dt) override;
    void OnShutdown() override;

    void Add(ParticleSystem* ps);
    void Remove(ParticleSystem* ps);
    void Add(TrailRenderer* t);
    void Remove(TrailRenderer* t);

    // Seeds handed to particle systems as they wake, from the runtime's seed.
    uint64_t NextSeed();

    std::shared_ptr<AudioClip> CachedClip(const std::string& path) const;
    const std::string* ClipFailure(const std::string& path) const;
    void CacheClip(const std::string& path, std::shared_ptr<AudioClip> clip) { clips_[path] = std::move(clip); }
    void RememberClipFailure(const std::string& path, std::string reason) { clipFailures_[path] = std::move(reason); }

private:
    std::vector<ObjectId> systems_;
    std::vector<ObjectId> trails_;
    RandomGenerator seeds_;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips_;
    std::unordered_map<std::string, std::string> clipFailures_;
};

}  // namespace engine
