/*
 * Extends a particle stream through a portal by casting a ray along it on each frame of the
 * execute state. Hitting a linked portal other than lastPortal makes InteractWithPortal place a
 * copy of the whole object at the twin; hasInteractedWithPortal then holds back further copies
 * until the ray hits nothing. FitLifetime ties the particles' reach to the same raycastDistance
 * the ray uses, so what is seen and what is tested agree.
 */
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Particles.h"

#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/Portal.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace zorvan {

bool Zorvan_Obstacle_Particles::FitLifetime(ParticleSystem* ps, float distance, const std::string& who) {
    if (!ps) {
        Debug::LogError("Zorvan_Obstacle_Particles on '" + who + "' has no particle system; the stream has no reach");
        return false;
    }
    // Guards the division below, which turns reach into time: 3 units at speed 6 give a lifetime
    // of 0.5 s.
    if (ps->main.startSpeed == 0.0f) {
        Debug::LogError("Zorvan_Obstacle_Particles on '" + who + "' has a start speed of 0; its lifetime is left as it is");
        return false;
    }
    ps->main.startLifetime = distance / ps->main.startSpeed;
    return true;
}

void Zorvan_Obstacle_Particles::Awake() {
    // Replaces the base creation step: a stream is never destroyed by autoDestroyTime.
    FitLifetime(GetComponent<ParticleSystem>(), raycastDistance, gameObject()->name);
}

void Zorvan_Obstacle_Particles::Update() {
    if (!GameController::inst || GameController::inst->state != GameState::execute) return;
    ParticleSystem* ps = GetComponent<ParticleSystem>();
    const float startSpeed = ps ? ps->main.startSpeed : 0.0f;
    // The sign of the start speed counts: a negative one points the ray backwards, the way the
    // particles fly.
    Vector3 direction = (transform()->forward() * startSpeed).normalized();
    RaycastHit hit;
    if (Physics::Raycast(transform()->position(), direction, &hit, raycastDistance)) {
        Portal* portal = hit.collider->GetComponent<Portal>();
        if (portal && portal != lastPortal.get() && !hasInteractedWithPortal && portal->linkedPortal) {
            InteractWithPortal(portal);
            hasInteractedWithPortal = true;
            lastPortal = portal->linkedPortal;
        }
        // Any hit, on a portal or not, keeps the current copy; it goes when the ray is clear.
        return;
    }
    hasInteractedWithPortal = false;
    if (instantiatedParticles) {
        Destroy(instantiatedParticles->gameObject());
        instantiatedParticles.reset();
    }
}

void Zorvan_Obstacle_Particles::InteractWithPortal(Portal* portal) {
    Transform* twin = portal->linkedPortal->transform();
    GameObject* copy = Instantiate(gameObject(), twin->position(), twin->rotation());
    instantiatedParticles = copy->GetComponent<ParticleSystem>();
    // The copy stands at the twin but is parented to the entry portal with its world pose kept, so
    // moving the entry portal carries it along.
    copy->transform()->SetParent(portal->transform(), true);
    if (instantiatedParticles && FitLifetime(instantiatedParticles.get(), raycastDistance, copy->name))
        instantiatedParticles->Play();
}

void Zorvan_Obstacle_Particles::OnDestroy() {
    // The copy lives under the entry portal, which is kept across levels; it ends with its source.
    if (instantiatedParticles) Destroy(instantiatedParticles->gameObject());
}

ParticleSystem* Zorvan_Obstacle_Particles::copyForTests() const { return instantiatedParticles.get(); }

void Zorvan_Obstacle_Particles::Register() {
    RegisterType<Zorvan_Obstacle_Particles, Zorvan_Obstacle>(
        "Zorvan_Obstacle_Particles", [](TypeBuilder<Zorvan_Obstacle_Particles>& t) {
            t.field("raycastDistance", &Zorvan_Obstacle_Particles::raycastDistance)
                .hidden("hasInteractedWithPortal", &Zorvan_Obstacle_Particles::hasInteractedWithPortal)
                .hidden("instantiatedParticles", &Zorvan_Obstacle_Particles::instantiatedParticles);
        });
}

}  // namespace zorvan
