/*
 * Takes in whoever whoRuns names when they enter its trigger, by deactivating their object, then
 * plays the departure and asks GameController for a decision. The inactive object is what the
 * controller's escape rules look for, so it has to be switched off before DriveOff.
 */
#include "Scripts/Zorvan/GetAwayCar.h"

#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/Zorvan_Enemy.h"
#include "Scripts/Zorvan/Zorvan_Hostage.h"
#include "Scripts/Zorvan/Zorvan_Player.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace zorvan {

// Takes what the controller holds at this moment, so PrepareForLevel must have run for this level
// before.
void GetAwayCar::Start() {
    if (!GameController::inst) return;
    allEnemies = GameController::inst->allEnemies;
    allHostages = GameController::inst->allHostages;
    player = GameController::inst->player;
}

void GetAwayCar::DriveOff() {
    anim->Play("Action");
    if (GameController::inst) GameController::inst->CheckWinCondition();
}

void GetAwayCar::OnTriggerEnter(Collider* other) {
    GameObject* go = other->gameObject();
    switch (whoRuns) {
        case WhoRuns::hostages:
            if (!go->CompareTag("Hostage")) return;
            go->SetActive(false);
            if (auto* h = go->GetComponent<Zorvan_Hostage>()) allHostages.Remove(Ref<Zorvan_Hostage>(h));
            // The car waits for the whole list: with three hostages, the first two just vanish and
            // the third sends it off.
            if (allHostages.empty()) DriveOff();
            return;
        case WhoRuns::enemies:
            if (!go->CompareTag("Enemy")) return;
            go->SetActive(false);
            // Unlike hostages, the first enemy to arrive sends the car off.
            DriveOff();
            return;
        case WhoRuns::player:
            if (!go->CompareTag("Player")) return;
            go->SetActive(false);
            DriveOff();
            return;
    }
}

void GetAwayCar::Register() {
    RegisterType<GetAwayCar, Behaviour>("GetAwayCar", [](TypeBuilder<GetAwayCar>& t) {
        t.field("whoRuns", &GetAwayCar::whoRuns).field("anim", &GetAwayCar::anim).hidden("player", &GetAwayCar::player);
    });
}

}  // namespace zorvan
