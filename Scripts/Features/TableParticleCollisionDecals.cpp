/*
 * Leaves marks where particles strike the spill area. Start settles which object is the area and
 * which particle system does the marking, and the collision handler then moves that system to the
 * contact points and emits one particle at each. A separate trigger handler gives entering
 * particles a fixed remaining lifetime.
 */
#include "Scripts/Features/TableParticleCollisionDecals.h"

#include <cmath>

#include "Scripts/Features/ParticleTriggerEventHandler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

void TableParticleCollisionDecals::Start() {
    // A preset area also keeps spillSpawner as it stands, so the two have to be set together.
    if (spillArea) return;
    ParticleTriggerEventHandler* handler = ParticleTriggerEventHandler::inst.get();
    if (!handler) {
        Debug::LogWarning("TableParticleCollisionDecals on \"" + gameObject()->name +
                          "\": no spill area is set and the scene has no ParticleTriggerEventHandler, so it leaves no spills");
        return;
    }
    spillArea = handler->ground;
    spillSpawner = handler->ps;
}

void TableParticleCollisionDecals::OnParticleCollision(GameObject* other) {
    if (!other || !other->CompareTag("SpillArea")) return;
    // The first message gives 1, and fmod(1, 2) is 1, so it stops below; the second gives 2 and
    // leaves marks.
    iFloat += 1.0f;
    ps->GetCollisionEvents(spillArea.get(), collisionEvents);
    // Only every second message leaves spills.
    if (std::fmod(iFloat, 2.0f) != 0.0f) return;
    for (const ParticleCollisionEvent& e : collisionEvents) {
        spillSpawner->transform()->set_position(e.intersection);
        // Set before Emit, because a start colour applies to particles as they are born.
        spillSpawner->main.startColor = ps->main.startColor;
        spillSpawner->Emit(1);
    }
}

void TableParticleCollisionDecals::OnParticleTrigger() {
    ps->GetTriggerParticles(ParticleSystemTriggerEventType::Enter, enter);
    for (Particle& p : enter) p.remainingLifetime = 1.0f;
    // The lifetimes were changed in our own list and reach the system only through this call.
    ps->SetTriggerParticles(ParticleSystemTriggerEventType::Enter, enter);
}

void TableParticleCollisionDecals::Register() {
    RegisterType<TableParticleCollisionDecals, Behaviour>("TableParticleCollisionDecals", [](TypeBuilder<TableParticleCollisionDecals>& t) {
        t.field("spillArea", &TableParticleCollisionDecals::spillArea)
            .field("ps", &TableParticleCollisionDecals::ps)
            .field("spillSpawner", &TableParticleCollisionDecals::spillSpawner)
            .hidden("iFloat", &TableParticleCollisionDecals::iFloat);
    });
}

}  // namespace zorvan
