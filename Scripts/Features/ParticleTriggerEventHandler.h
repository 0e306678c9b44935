#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/fx/ParticleSystem.h"

namespace engine {
class GameObject;
}

namespace zorvan {

// The scene's default spill area and spill spawner; spills lying inside its trigger volumes
// fade out quickly.
class ParticleTriggerEventHandler : public engine::Behaviour {
public:
    static engine::Ref<ParticleTriggerEventHandler> inst;  // the last one created

    engine::Ref<engine::ParticleSystem> ps;
    engine::Ref<engine::GameObject> ground;

    void Awake() override;
    void OnParticleTrigger() override;

    static void Register();

private:
    std::vector<engine::Particle> p;
};

}  // namespace zorvan
