/*
 * Handles the portal trigger events and the optional timed destruction for the hazard types
 * derived from it. OnTriggerEnter filters the touch, calls the virtual InteractWithPortal for the
 * crossing itself, then stores the exit in lastPortal; OnTriggerExit clears that memory.
 */
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle.h"

#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/Portal.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace zorvan {

namespace {
bool Executing() { return GameController::inst && GameController::inst->state == GameState::execute; }
}  // namespace

void Zorvan_Obstacle::Awake() {
    if (autoDestroyTime > 0.0f) Destroy(gameObject(), autoDestroyTime);
}

void Zorvan_Obstacle::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("Portal")) return;
    if (!Executing()) return;
    if (!allowTeleport) return;
    Portal* entry = other->GetComponent<Portal>();
    if (!entry) return;
    // With portals A and B linked, entering A stores B, so the touch with B after the move is
    // ignored here.
    if (entry == lastPortal.get()) return;
    if (!entry->linkedPortal) return;
    InteractWithPortal(entry);
    lastPortal = entry->linkedPortal;
}

void Zorvan_Obstacle::OnTriggerExit(Collider* other) {
    if (!other->CompareTag("Portal") || !Executing() || !allowTeleport) return;
    Portal* portal = other->GetComponent<Portal>();
    // Leaving A keeps the memory, since B is stored; leaving B drops it, and the hazard may then
    // enter B again.
    if (portal && portal == lastPortal.get() && portal->linkedPortal) lastPortal.reset();
}

void Zorvan_Obstacle::InteractWithPortal(Portal* portal) { portal->PortalEffect(); }

Portal* Zorvan_Obstacle::lastPortalForTests() const { return lastPortal.get(); }

void Zorvan_Obstacle::Register() {
    RegisterType<Zorvan_Obstacle, Behaviour>("Zorvan_Obstacle", [](TypeBuilder<Zorvan_Obstacle>& t) {
        t.hidden("lastPortal", &Zorvan_Obstacle::lastPortal)
            .field("allowTeleport", &Zorvan_Obstacle::allowTeleport)
            .field("autoDestroyTime", &Zorvan_Obstacle::autoDestroyTime);
    });
}

}  // namespace zorvan
