/*
 * Leads trigger and solid contacts to one vanishing step, with isTrigger choosing which kind
 * counts.
 */
#include "Scripts/Zorvan/DestroyOnTouch.h"

#include "Scripts/Zorvan/GameController.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

namespace {
// A missing controller counts as not executing, so touches during planning or after a decision do
// nothing.
bool Executing() { return GameController::inst && GameController::inst->state == GameState::execute; }
}  // namespace

void DestroyOnTouch::Vanish() {
    // Raised first, so subscribers run while the object is still active.
    destroyed.Raise();
    gameObject()->SetActive(false);
}

void DestroyOnTouch::OnTriggerEnter(Collider*) {
    if (Executing() && isTrigger) Vanish();
}

void DestroyOnTouch::OnCollisionEnter(const Collision&) {
    if (Executing() && !isTrigger) Vanish();
}

void DestroyOnTouch::Register() {
    RegisterType<DestroyOnTouch, Behaviour>("DestroyOnTouch",
                                            [](TypeBuilder<DestroyOnTouch>& t) { t.field("isTrigger", &DestroyOnTouch::isTrigger); });
}

}  // namespace zorvan
