#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/fx/ParticleSystem.h"

namespace engine {
class GameObject;
}

namespace zorvan {

// On a particle source: where its particles hit the spill area, the spill spawner leaves a mark
// in the source's colour, on every second collision message.
class TableParticleCollisionDecals : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> spillArea;
    engine::Ref<engine::ParticleSystem> ps;
    engine::Ref<engine::ParticleSystem> spillSpawner;
    std::vector<engine::ParticleCollisionEvent> collisionEvents;

    float collisionMessages() const { return iFloat; }

    void Start() override;
    void OnParticleCollision(engine::GameObject* other) override;
    void OnParticleTrigger() override;

    static void Register();

private:
    std::vector<engine::Particle> enter;
    float iFloat = 0.0f;
};

}  // namespace zorvan
