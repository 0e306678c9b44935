#include "Scripts/Features/ParticleTriggerEventHandler.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

namespace {
constexpr float kInsideLifetime = 0.1f;
}

Ref<ParticleTriggerEventHandler> ParticleTriggerEventHandler::inst;

void ParticleTriggerEventHandler::Awake() { inst = this; }

void ParticleTriggerEventHandler::OnParticleTrigger() {
    ps->GetTriggerParticles(ParticleSystemTriggerEventType::Inside, p);
    // Inside is reported every step a particle stays in, so the lifetime is capped rather than
    // set: set anew each step, a spill in the volume would never run out.
    for (Particle& each : p) each.remainingLifetime = std::min(each.remainingLifetime, kInsideLifetime);
    ps->SetTriggerParticles(ParticleSystemTriggerEventType::Inside, p);
}

void ParticleTriggerEventHandler::Register() {
    RegisterType<ParticleTriggerEventHandler, Behaviour>("ParticleTriggerEventHandler", [](TypeBuilder<ParticleTriggerEventHandler>& t) {
        t.field("ps", &ParticleTriggerEventHandler::ps)
            .field("ground", &ParticleTriggerEventHandler::ground)
            .statics([] { inst.reset(); });
    });
}

}  // namespace zorvan
