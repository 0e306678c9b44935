#pragma once
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle.h"

namespace engine {
class ParticleSystem;
}

namespace zorvan {

// A particle stream (a flame, a jet) that reaches a fixed distance. When a portal stands in the
// stream, a copy of the emitter starts at the twin, so the stream continues out of it.
class Zorvan_Obstacle_Particles : public Zorvan_Obstacle {
public:
    float raycastDistance = 1.0f;

    void Awake() override;
    void Update() override;
    void InteractWithPortal(Portal* portal) override;
    void OnDestroy() override;

    engine::ParticleSystem* copyForTests() const;

    static void Register();

private:
    // Particles die after travelling raycastDistance; false (and a log line) when that cannot be set.
    static bool FitLifetime(engine::ParticleSystem* ps, float distance, const std::string& who);
    bool hasInteractedWithPortal = false;
    engine::Ref<engine::ParticleSystem> instantiatedParticles;
};

}  // namespace zorvan
