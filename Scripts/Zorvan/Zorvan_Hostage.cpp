/*
 * Ties the hostage to the level controller's win event. Start subscribes React, and React cheers
 * and then drops its own subscription, so a later WinEvent does not run it again. Each frame the
 * base ground check runs while the hostage is alive, and the help bubble goes away once the level
 * is executing.
 */
#include "Scripts/Zorvan/Zorvan_Hostage.h"

#include "Scripts/Zorvan/GameController.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

void Zorvan_Hostage::Start() { Subscribe(GameController::inst.get()); }

void Zorvan_Hostage::Subscribe(GameController* gameCtrl) {
    // The controller outlives this level; the event drops this subscriber once the hostage is destroyed.
    if (gameCtrl) gameCtrl->WinEvent.Subscribe(this, &Zorvan_Hostage::React);
}

void Zorvan_Hostage::Update() {
    if (isAlive) CheckGrounded();
    // Testing activeSelf first means SetActive(false) is not repeated on every frame of the
    // execute state.
    if (helpBubble && helpBubble->activeSelf() && GameController::inst && GameController::inst->state == GameState::execute)
        helpBubble->SetActive(false);
}

void Zorvan_Hostage::React() {
    Victory();
    if (GameController::inst) GameController::inst->WinEvent.Unsubscribe(this, &Zorvan_Hostage::React);
}

void Zorvan_Hostage::Register() {
    RegisterType<Zorvan_Hostage, Zorvan_Character>("Zorvan_Hostage", [](TypeBuilder<Zorvan_Hostage>& t) {
        t.field("helpBubble", &Zorvan_Hostage::helpBubble).op("React", &Zorvan_Hostage::React);
    });
}

}  // namespace zorvan
