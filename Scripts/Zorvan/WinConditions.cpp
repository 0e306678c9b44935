/*
 * Publishes a level's rule flags through a static reference, which Awake sets and the registered
 * statics callback clears.
 */
#include "Scripts/Zorvan/WinConditions.h"

#include "engine/core/reflection/TypeBuilder.h"

namespace zorvan {

engine::Ref<WinConditions> WinConditions::Instance;

// There is no test for an earlier instance: a component that wakes later takes over the reference,
// and the earlier one is left in place rather than destroyed.
void WinConditions::Awake() { Instance = this; }

void WinConditions::Register() {
    engine::RegisterType<WinConditions, engine::Behaviour>("WinConditions", [](engine::TypeBuilder<WinConditions>& t) {
        t.field("playerSurvive", &WinConditions::playerSurvive)
            .field("hostageSurvive", &WinConditions::hostageSurvive)
            .field("hostageEscape", &WinConditions::hostageEscape)
            .field("playerEscape", &WinConditions::playerEscape)
            .field("eliminateEnemies", &WinConditions::eliminateEnemies)
            .field("preventEnemyEscape", &WinConditions::preventEnemyEscape)
            .statics([] { Instance.reset(); });
    });
}

}  // namespace zorvan
