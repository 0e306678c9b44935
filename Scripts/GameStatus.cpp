#include "Scripts/GameStatus.h"

#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/Zorvan_Enemy.h"
#include "Scripts/Zorvan/Zorvan_Hostage.h"
#include "engine/core/reflection/EnumNames.h"
#include "engine/scene/SceneManager.h"

namespace zorvan {

std::string GameStatusLine() {
    GameController* gc = GameController::inst.get();
    if (!gc) return "no level controller";
    std::string state = "?";
    for (auto& [name, value] : engine::EnumNames<GameState>::entries())
        if (value == gc->state) state = std::string(name);
    int enemies = 0, hostages = 0;
    for (auto& e : gc->allEnemies)
        if (e && e->isAlive) ++enemies;
    for (auto& h : gc->allHostages)
        if (h && h->isAlive) ++hostages;
    std::string line = "level " + std::to_string(GameController::levelCounter) + " " + engine::SceneManager::GetActiveScene().name +
                       ", " + state + ", enemies alive " + std::to_string(enemies);
    if (!gc->allHostages.empty()) line += ", hostages " + std::to_string(hostages);
    if (!gc->loseDescription.empty() && gc->state == GameState::lost) line += " (" + gc->loseDescription + ")";
    return line;
}

}  // namespace zorvan
