/*
 * Ends the level for a caught hero: CloseCellDoor plays the door animation and schedules
 * PlayerLost, which records the loss and shows the knock-out screen. Other scripts reach the
 * component through the static inst, which Awake sets.
 */
#include "Scripts/LevelEventsHardcode.h"

#include "Scripts/GameplayUI.h"
#include "Scripts/RunnerLevel.h"
#include "engine/animation/Animator.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

Ref<LevelEventsHardcode> LevelEventsHardcode::inst;

void LevelEventsHardcode::Awake() { inst = this; }

void LevelEventsHardcode::CloseCellDoor() {
    if (playerCellDoor) playerCellDoor->Play("Close");
    Invoke("PlayerLost", 1.0f);
}

void LevelEventsHardcode::PlayerLost() {
    RunnerLevel* level = RunnerLevel::inst.get();
    // An outcome settled during the one-second wait stands: only a level still Running can be lost
    // here.
    if (!level || level->outcome != RunnerOutcome::Running) return;
    level->Lose(RunnerLevel::kCaught);
    if (GameplayUI::inst) GameplayUI::inst->ShowKO();
}

void LevelEventsHardcode::Register() {
    RegisterType<LevelEventsHardcode, Behaviour>("LevelEventsHardcode", [](TypeBuilder<LevelEventsHardcode>& t) {
        t.field("playerCellDoor", &LevelEventsHardcode::playerCellDoor)
            .op("CloseCellDoor", &LevelEventsHardcode::CloseCellDoor)
            .op("PlayerLost", &LevelEventsHardcode::PlayerLost)
            .statics([] { inst.reset(); });
    });
}

}  // namespace zorvan
