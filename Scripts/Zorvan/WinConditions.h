#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zorvan {

// Which rules a level uses; the level controller evaluates them in a fixed order.
class WinConditions : public engine::Behaviour {
public:
    bool playerSurvive = false;
    bool hostageSurvive = false;
    bool hostageEscape = false;
    bool playerEscape = false;
    bool eliminateEnemies = false;
    bool preventEnemyEscape = false;

    // The most recently created instance.
    static engine::Ref<WinConditions> Instance;

    void Awake() override;
    static void Register();
};

}  // namespace zorvan
