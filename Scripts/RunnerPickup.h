#pragma once
#include "Scripts/GameLogic.h"
#include "engine/core/Component.h"

namespace zorvan {

// A coin or an energy orb on the track: taken once by the hero, for score and energy.
class RunnerPickup : public engine::Behaviour {
public:
    PrefabType kind = PrefabType::Coin;  // which effect and sound it gives
    float energy = 0.0f;
    int score = 10;

    void OnTriggerEnter(engine::Collider* other) override;

    static void Register();
};

}  // namespace zorvan
