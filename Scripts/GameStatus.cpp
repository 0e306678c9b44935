/*
 * Reports on and stores progress for two games that keep separate state. Both readers look for a
 * RunnerLevel first and fall back to the puzzle's GameController, so the runner wins if both
 * exist. One builds a line of text and the other fills a LevelStanding from the same sources.
 * SaveProgressAt writes stored preferences and leaves the live level counters alone.
 */
#include "Scripts/GameStatus.h"

#include "Scripts/PlayerTrigger.h"
#include "Scripts/RunnerLevel.h"
#include "Scripts/RunnerProgress.h"
#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/SaveGame.h"
#include "engine/platform/PrefsStore.h"
#include "Scripts/Zorvan/Zorvan_Enemy.h"
#include "Scripts/Zorvan/Zorvan_Hostage.h"
#include "engine/core/reflection/EnumNames.h"
#include "engine/scene/SceneManager.h"

namespace zorvan {

namespace {
std::string RunnerStatusLine(const RunnerLevel& level) {
    std::string line = "runner level " + std::to_string(RunnerProgress::levelCounter) + " " + engine::SceneManager::GetActiveScene().name;
    for (auto& [name, value] : engine::EnumNames<RunnerOutcome>::entries())
        if (value == level.outcome) line += ", " + std::string(name);
    if (level.outcome == RunnerOutcome::Lost) line += " (" + level.loseReason + ")";
    // The cast drops the fraction, so a distance value of 0.456 shows as 45%.
    if (PlayerTrigger* hero = PlayerTrigger::instance.get()) line += ", progress " + std::to_string(static_cast<int>(hero->_currentDistanceValue * 100)) + "%";
    return line;
}
}  // namespace

std::string GameStatusLine() {
    if (RunnerLevel* runner = RunnerLevel::inst.get()) return RunnerStatusLine(*runner);
    GameController* gc = GameController::inst.get();
    if (!gc) return "no level controller";
    // Stays as the question mark if the state has no entry in the name table.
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
    // Depends on the list, not on the survivors: a level whose hostages are all dead still shows
    // 0, and one without hostages omits the part.
    if (!gc->allHostages.empty()) line += ", hostages " + std::to_string(hostages);
    if (!gc->loseDescription.empty() && gc->state == GameState::lost) line += " (" + gc->loseDescription + ")";
    return line;
}

LevelStanding CurrentLevelStanding() {
    LevelStanding s;
    if (RunnerLevel* runner = RunnerLevel::inst.get()) {
        s.inLevel = true;
        s.counter = RunnerProgress::levelCounter;
        // Any outcome other than Running counts as decided, while won needs exactly Won, so a loss
        // reads as decided but not won.
        s.decided = runner->outcome != RunnerOutcome::Running;
        s.won = runner->outcome == RunnerOutcome::Won;
        s.reason = runner->loseReason;
        return s;
    }
    GameController* gc = GameController::inst.get();
    // With neither controller present the defaults go back, and inLevel false tells the caller to
    // ignore the rest.
    if (!gc) return s;
    s.inLevel = true;
    s.counter = GameController::levelCounter;
    s.decided = gc->state == GameState::won || gc->state == GameState::lost;
    s.won = gc->state == GameState::won;
    s.reason = gc->loseDescription;
    return s;
}

void SaveProgressAt(bool runner, int buildIndex) {
    if (runner) {
        engine::PlayerPrefs::SetInt(RunnerProgress::kSceneIndexKey, buildIndex);
        // The build index serves as both scene index and counter: for 7, both keys hold 7.
        engine::PlayerPrefs::SetInt(RunnerProgress::kLevelCounterKey, buildIndex);
    } else {
        engine::PlayerPrefs::SetInt(SaveGame::kSceneIndexKey, buildIndex);
        engine::PlayerPrefs::SetInt(SaveGame::kLevelCounterKey, buildIndex);
    }
}

}  // namespace zorvan
