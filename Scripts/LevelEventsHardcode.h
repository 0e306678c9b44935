#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
}

namespace zorvan {

// The level's one scripted event: the hero's cell door closes behind a caught hero.
class LevelEventsHardcode : public engine::Behaviour {
public:
    static engine::Ref<LevelEventsHardcode> inst;
    engine::Ref<engine::Animator> playerCellDoor;

    void CloseCellDoor();
    // A second after the door: the caught hero has lost the level.
    void PlayerLost();

    void Awake() override;

    static void Register();
};

}  // namespace zorvan
