/*
 * Runs a level through planning, execution and a win or a loss, on one object that outlives scene
 * loads. A change of active scene leads to PrepareForLevel, which gathers the new level's actors
 * and returns to planning; ExecuteGame then opens the window in which CheckWinCondition may
 * decide. Nothing here polls: the rules are evaluated when CheckWinCondition or EnemyDefeated is
 * called. A decision takes the state out of execute, and a coroutine then raises the event, hides
 * the portals and, after a win, loads the next scene.
 */
#include "Scripts/Zorvan/GameController.h"

#include <limits>

#include "Scripts/Zorvan/AudioController.h"
#include "Scripts/Zorvan/LoadingSceneStartup.h"
#include "Scripts/Zorvan/PlayerController.h"
#include "Scripts/Zorvan/Portal.h"
#include "Scripts/Zorvan/PortalHolderInstance.h"
#include "Scripts/Zorvan/SaveGame.h"
#include "Scripts/Zorvan/SceneController.h"
#include "Scripts/Zorvan/WinConditions.h"
#include "Scripts/Zorvan/Zorvan_Enemy.h"
#include "Scripts/Zorvan/Zorvan_Hostage.h"
#include "Scripts/Zorvan/Zorvan_Player.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/PrefsStore.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace zorvan {

Ref<GameController> GameController::inst;
int GameController::levelCounter = 1;
int GameController::sceneIndex = 1;

namespace {
enum AnalyticsKind { kStart = 0, kFail = 1, kComplete = 2 };

template <class T>
List<Ref<T>> CollectActive() {
    std::vector<Ref<T>> refs;
    for (T* c : Object::FindObjectsOfType<T>()) refs.emplace_back(c);
    return List<Ref<T>>(std::move(refs));
}
}  // namespace

void GameController::Awake() {
    // A second controller must not replace the running one: it destroys its object and returns
    // before subscribing, so scene changes keep a single handler.
    if (inst) {
        Destroy(gameObject());
        return;
    }
    inst = this;
    DontDestroyOnLoad(gameObject());
    Application::set_targetFrameRate(60);
    SceneManager::activeSceneChanged().Subscribe(this, &GameController::ChangedActiveScene);
    levelCounter = PlayerPrefs::GetInt(SaveGame::kLevelCounterKey, 1);
    sceneIndex = PlayerPrefs::GetInt(SaveGame::kSceneIndexKey, 1);
    // Opened straight in a level, the controller prepares at once instead of waiting for the next
    // scene change.
    if (SceneManager::GetActiveScene().buildIndex != 0) {
        PrepareForLevel();
    } else {
        // Names the level the loading scene will really open, also for a stored index of no level.
        Debug::Log("Loading " + SceneLoader::NameOfPath(SceneUtility::GetScenePathByBuildIndex(LoadingSceneStartup::LevelToOpen(sceneIndex))) +
                   "; This was loading scene.");
    }
}

void GameController::ChangedActiveScene(Scene, Scene) { PrepareForLevel(); }

void GameController::PrepareForLevel() {
    if (SceneManager::GetActiveScene().buildIndex == 0) {
        Debug::Log("Prepare was called probably from ChangedActiveScene on Start, no worries.");
        return;
    }
    // The controller outlives the scenes, so its references into the previous level are replaced
    // here. The lists are snapshots: this class does not add actors that are spawned later.
    allEnemies = CollectActive<Zorvan_Enemy>();
    allHostages = CollectActive<Zorvan_Hostage>();
    state = GameState::planning;
    player = Zorvan_Player::inst;
    playerController = PlayerController::inst;
    // Lets a missing-component error be logged again. The rules and the avatar share this flag, so
    // a level lacking both reports just the rules.
    reportedMissingRules_ = false;
    AnalyticsSdk::LevelEvent(kStart, levelCounter);
}

void GameController::PlanningPhase() { state = GameState::planning; }

void GameController::ExecuteGame() {
    state = GameState::execute;
    if (PortalHolderInstance::instance) {
        PortalHolderInstance::instance->ActivatePortalsColliders();
    } else {
        Debug::LogError("ExecuteGame: there is no portal holder; the portals cannot be re-armed");
    }
}

// Works as a chain of vetoes: each enabled rule loses the level, returns to leave it undecided, or
// lets the next one run, and reaching the end is a win. With every rule off, the first call during
// execute therefore wins. Deaths are tested before the escape rules, whose early return would
// otherwise hide a loss.
void GameController::CheckWinCondition() {
    if (state != GameState::execute) return;
    WinConditions* w = WinConditions::Instance.get();
    if (!w) {
        // Without rules nothing can be decided; say so once per level instead of failing.
        if (!reportedMissingRules_) Debug::LogError("CheckWinCondition: the level has no WinConditions component; nothing is decided");
        reportedMissingRules_ = true;
        return;
    }
    Zorvan_Player* p = player.get();
    if (!p) {
        // The player rules and the win's cheer need the avatar; without one the level stays undecided.
        if (!reportedMissingRules_) Debug::LogError("CheckWinCondition: the level has no player avatar; nothing is decided");
        reportedMissingRules_ = true;
        return;
    }
    if (w->playerSurvive && !p->isAlive) {
        StartLostGame("Player was defeated");
        return;
    }
    if (w->hostageSurvive) {
        for (auto& h : allHostages) {
            if (h && !h->isAlive) {
                StartLostGame("The hostage was killed");
                return;
            }
        }
    }
    // An inactive object means the hostage got away, which is how GetAwayCar takes it in; one
    // still active keeps the level open.
    if (w->hostageEscape) {
        for (auto& h : allHostages)
            if (h && h->gameObject()->activeSelf()) return;
    }
    if (w->playerEscape) {
        // Escape means alive and inactive together, so a dead avatar cannot meet this rule even
        // when playerSurvive is off.
        if (!p || !p->isAlive || p->gameObject()->activeSelf()) return;
    }
    if (w->eliminateEnemies) {
        for (auto& e : allEnemies)
            if (e && e->isAlive && e->gameObject()->activeSelf()) return;
    }
    if (w->preventEnemyEscape) {
        for (auto& e : allEnemies) {
            // Alive but inactive means gone. With two enemies dead and a third driven off alive,
            // the elimination loop above passes and this one loses the level.
            if (e && e->isAlive && !e->gameObject()->activeSelf()) {
                StartLostGame("The criminal has escaped");
                return;
            }
        }
    }
    WonGame();
}

void GameController::EnemyDefeated() {
    // Any living enemy ends the call here, so the rules are evaluated after the last death and not
    // after earlier ones.
    for (auto& e : allEnemies)
        if (e && e->isAlive) return;
    CheckWinCondition();
}

void GameController::WonGame() {
    // Leaving execute first makes further calls of CheckWinCondition return at their state test,
    // so one level is not won twice.
    state = GameState::won;
    if (player) {
        player->Invoke("Cheer", 0.5f);
    } else {
        Debug::LogError("WonGame: the level has no player avatar to cheer");
    }
    StartCoroutine(DelayedEvent(&WinEvent));
    AnalyticsSdk::LevelEvent(kComplete, levelCounter);
}

// The event and the hiding of the portals come 1 second after the win, the next scene after 2.5.
// The event is held by pointer across the wait, so it must live that long; WinEvent does, as a
// member of the controller.
Routine GameController::DelayedEvent(GameCtrlEvent* _event) {
    co_await WaitForSeconds(1.0f);
    // A restart during the first second brings the state back to planning, and the old win must
    // then neither raise its event nor load a scene.
    if (state != GameState::won) co_return;
    _event->Raise();
    HidePortals();
    co_await WaitForSeconds(1.5f);
    NextScene();
}

void GameController::StartLostGame(const std::string& description) { StartCoroutine(LostGame(description)); }

// Takes the text by value so that the coroutine's frame owns it; the temporary string behind
// StartLostGame's argument is gone once that call returns.
Routine GameController::LostGame(std::string _descr) {
    state = GameState::lost;
    // Set before the wait, so LoseEvent's subscribers can already read the reason.
    loseDescription = _descr;
    co_await WaitForSeconds(1.0f);
    LoseEvent.Raise();
    HidePortals();
    AnalyticsSdk::LevelEvent(kFail, levelCounter);
}

void GameController::HidePortals() {
    PortalHolderInstance* holder = PortalHolderInstance::instance.get();
    if (!holder) return;
    if (holder->portal1) holder->portal1->gameObject()->SetActive(false);
    if (holder->portal2) holder->portal2->gameObject()->SetActive(false);
}

// Leaves levelCounter unchanged, so a retry is reported under the same number.
void GameController::RestartGame() {
    SceneManager::LoadScene(SceneManager::GetActiveScene().name);
    HidePortals();
    SceneChange.Raise();
}

void GameController::NextScene() {
    const int i = SceneManager::GetActiveScene().buildIndex;
    const int n = SceneManager::sceneCountInBuildSettings();
    // Index 0 is the loading scene, so the last level wraps to 1. With 5 scenes, 2 leads to 3 and
    // 4 leads to 1.
    const int next = (i == n - 1) ? 1 : i + 1;
    SceneManager::LoadSceneAsync(next);
    // The counter only grows and never wraps: at the largest value it stays there.
    if (levelCounter < std::numeric_limits<int>::max()) ++levelCounter;
    // Runs after the increment, so the new count is already in place when the game is saved.
    SaveGame::Save();
    SceneChange.Raise();
}

void GameController::Register() {
    RegisterType<GameController, Behaviour>("GameController", [](TypeBuilder<GameController>& t) {
        t.field("sceneController", &GameController::sceneController)
            .field("audioController", &GameController::audioController)
            .field("state", &GameController::state)
            .field("loseDescription", &GameController::loseDescription)
            .op("PrepareForLevel", &GameController::PrepareForLevel)
            .op("PlanningPhase", &GameController::PlanningPhase)
            .op("ExecuteGame", &GameController::ExecuteGame)
            .op("CheckWinCondition", &GameController::CheckWinCondition)
            .op("EnemyDefeated", &GameController::EnemyDefeated)
            .op("WonGame", &GameController::WonGame)
            .op("RestartGame", &GameController::RestartGame)
            .op("NextScene", &GameController::NextScene)
            .statics([] {
                inst.reset();
                levelCounter = 1;
                sceneIndex = 1;
            });
    });
}

}  // namespace zorvan
