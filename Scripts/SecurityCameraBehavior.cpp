/*
 * Switches a camera between sweeping and alarm as the hero enters and leaves its trigger. Entering
 * colours the light, halts objMove and sends the guards gathered in Start; leaving schedules
 * ReenableMovement, which restores the colour and the sweep.
 */
#include "Scripts/SecurityCameraBehavior.h"

#include "Scripts/AgentSupport.h"
#include "Scripts/Features/ObjectMoveToPoints.h"
#include "Scripts/NavMeshPuppet.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/view/Renderer.h"

using namespace engine;

namespace zorvan {

void SecurityCameraBehavior::Start() {
    // Gathered once, so enemies that appear later are not called. A tagged object without a
    // NavMeshPuppet leaves an empty entry, which AlertGuards skips.
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Enemy")) allGuards.emplace_back(go->GetComponent<NavMeshPuppet>());
}

void SecurityCameraBehavior::SetColor(Color c) {
    for (MeshRenderer* r : {spotlightRend.get(), rayRend.get()})
        if (r && r->material()) r->material()->SetColor("_Color", c);
}

void SecurityCameraBehavior::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("Player") || !agents::HeroStanding()) return;
    SetColor(Color(1, 0, 0, 0));
    if (objMove) objMove->isActive = false;
    // A hero who leaves and returns after 1 s would otherwise have the sweep restart 0.5 s later,
    // while standing in the light.
    CancelInvoke("ReenableMovement");
    AlertGuards(other->transform());
}

void SecurityCameraBehavior::OnTriggerExit(Collider* other) {
    if (other->CompareTag("Player")) Invoke("ReenableMovement", kGraceTime);
}

void SecurityCameraBehavior::AlertGuards(Transform*) {
    for (auto& guard : allGuards) {
        if (!guard) continue;
        // The goal is the camera's own transform, so the guards come here and do not follow the
        // hero.
        guard->destinationTransform = transform();
        guard->isAlert = true;
        guard->timeout = 0.0f;
    }
}

// Invoke and CancelInvoke reach this by name, so their strings must change with it. The guards
// stay alert.
void SecurityCameraBehavior::ReenableMovement() {
    SetColor(Color(1, 1, 1, 0));
    if (objMove) objMove->isActive = true;
}

void SecurityCameraBehavior::Register() {
    RegisterType<SecurityCameraBehavior, Behaviour>("SecurityCameraBehavior", [](TypeBuilder<SecurityCameraBehavior>& t) {
        t.field("spotlightRend", &SecurityCameraBehavior::spotlightRend)
            .field("rayRend", &SecurityCameraBehavior::rayRend)
            .field("objMove", &SecurityCameraBehavior::objMove)
            .hidden("allGuards", &SecurityCameraBehavior::allGuards)
            .op("AlertGuards", &SecurityCameraBehavior::AlertGuards)
            .op("ReenableMovement", &SecurityCameraBehavior::ReenableMovement);
    });
}

}  // namespace zorvan
