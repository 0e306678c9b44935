#pragma once
#include <string>

#include "Scripts/Zorvan/GameState.h"
#include "engine/core/Component.h"
#include "engine/core/List.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/scene/Scene.h"

namespace zorvan {

class PlayerController;
class Zorvan_Enemy;
class Zorvan_Hostage;
class Zorvan_Player;
class SceneController;
class AudioController;

// The single level controller of a run: created in the loading scene, kept across loads. Each time
// a level becomes active it collects the level's actors and enters planning; it decides wins and
// losses from the level's WinConditions and runs the timed win and lose sequences.
class GameController : public engine::Behaviour {
public:
    engine::Ref<PlayerController> playerController;
    engine::List<engine::Ref<Zorvan_Enemy>> allEnemies;
    engine::List<engine::Ref<Zorvan_Hostage>> allHostages;  // shared with the getaway car
    engine::Ref<Zorvan_Player> player;
    GameState state = GameState::planning;
    engine::Ref<SceneController> sceneController;
    engine::Ref<AudioController> audioController;

    static engine::Ref<GameController> inst;
    static int levelCounter;
    static int sceneIndex;

    GameCtrlEvent WinEvent;
    GameCtrlEvent LoseEvent;
    GameCtrlEvent SceneChange;
    std::string loseDescription;

    void Awake() override;

    void ChangedActiveScene(engine::Scene current, engine::Scene next);
    void PrepareForLevel();
    void PlanningPhase();
    void ExecuteGame();
    void CheckWinCondition();
    void EnemyDefeated();
    void WonGame();
    engine::Routine LostGame(std::string _descr);
    engine::Routine DelayedEvent(GameCtrlEvent* _event);
    void RestartGame();
    void NextScene();

    static void Register();

private:
    void StartLostGame(const std::string& description);
    static void HidePortals();
    bool reportedMissingRules_ = false;
};

}  // namespace zorvan
