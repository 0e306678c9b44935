/*
 * Runs one level from its start to a single outcome. Start loads the progress, listens for the
 * hub's game over call and announces the level; OnGameOver works out why the hero died and passes
 * the reason to Lose, while Win computes the total, saves and shows the result. Both change the
 * outcome only while it is Running, so a death after a win has no effect. Retry and NextLevel then
 * load a scene.
 */
#include "Scripts/RunnerLevel.h"

#include <cmath>

#include "Scripts/Features/GravityCharge.h"
#include "Scripts/GameLogic.h"
#include "Scripts/GameplayUI.h"
#include "Scripts/PlayerTrigger.h"
#include "Scripts/PuppetLocomotion.h"
#include "Scripts/RunnerProgress.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace zorvan {

Ref<RunnerLevel> RunnerLevel::inst;

void RunnerLevel::Awake() { inst = this; }

void RunnerLevel::Start() {
    // Has to come before a win: SaveWinAt adds to the counter in memory, and one that was not
    // loaded would put 2 over a larger saved value.
    RunnerProgress::EnsureLoaded();
    const Scene scene = SceneManager::GetActiveScene();
    if (GameLogic* hub = GameLogic::Instance()) {
        hub->gameOverCall.Subscribe(this, &RunnerLevel::OnGameOver);
    } else {
        Debug::LogError("RunnerLevel on \"" + gameObject()->name + "\": no GameLogic hub; the level cannot tell when the hero dies");
    }
    GameLogic::OnLevelLoaded(scene.buildIndex);
    Debug::Log("Runner level " + std::to_string(RunnerProgress::levelCounter) + " " + scene.name);
}

void RunnerLevel::OnDestroy() {
    if (GameLogic* hub = GameLogic::Instance()) hub->gameOverCall.Unsubscribe(this, &RunnerLevel::OnGameOver);
}

// OnGameOver reads this stored value instead of asking again, so a death that also ends the ride
// is still judged by the state before it.
void RunnerLevel::LateUpdate() { ridingLastFrame_ = PlayerTrigger::IsRuningOnSpecialPlatform(); }

void RunnerLevel::OnGameOver() {
    if (outcome != RunnerOutcome::Running) return;
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    // A missing hero, motion or charge counts as 0.
    const float charge = hero && hero->motion && hero->motion->gravCharge ? hero->motion->gravCharge->currentCharge : 0.0f;
    // The order decides when several causes hold. At height -7 with no charge the hero fell off;
    // at height 0, riding with no charge, it ran out of energy; at height 0 and not riding, it was
    // knocked out.
    if (hero && hero->transform()->position().y < -6.0f) {
        Lose(kFellOff);
    } else if (ridingLastFrame_ && charge <= 0.0f) {
        Lose(kOutOfEnergy);
    } else {
        Lose(kKnockedOut);
    }
}

// A caller that gives its own reason before the hero dies keeps it, since OnGameOver then returns
// early.
void RunnerLevel::Lose(const std::string& reason) {
    if (outcome != RunnerOutcome::Running) return;
    outcome = RunnerOutcome::Lost;
    loseReason = reason;
    Debug::Log("Runner level lost: " + loseReason);
}

void RunnerLevel::Win(float multiplier, int multiplierIndex) {
    if (outcome != RunnerOutcome::Running) return;
    outcome = RunnerOutcome::Won;
    const int score = Score();
    // The multiplier can only raise the score. With 10 points of pickups, 110 times 1.25 is 137.5
    // and rounds to 138, while a multiplier of 0.5 counts as 1 and leaves 110.
    const int total = static_cast<int>(std::lround(static_cast<float>(score) * std::max(1.0f, multiplier)));
    Debug::Log("Runner level won: score " + std::to_string(score) + ", total " + std::to_string(total));
    GameLogic::OnHapticFeedback(HapticFeedbackType::Victory);
    // Saved before the HUD shows the win, so the progress does not depend on a button being
    // pressed.
    RunnerProgress::SaveWinAt(SceneManager::GetActiveScene().buildIndex);
    if (GameplayUI* hud = GameplayUI::inst.get()) hud->ShowWin(score, multiplier, total, multiplierIndex);
}

// Uses the active scene rather than RunnerProgress::sceneIndex, which already names the next level
// after a win.
void RunnerLevel::Retry() { SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex); }

void RunnerLevel::ReviveHero() {
    if (PlayerTrigger* hero = PlayerTrigger::instance.get()) hero->Revive();
    if (GameplayUI* hud = GameplayUI::inst.get()) hud->ShowGameplay();
}

void RunnerLevel::NextLevel() {
    // The win saved the next level already; this only opens it.
    SceneManager::LoadScene(RunnerProgress::sceneIndex);
}

void RunnerLevel::Register() {
    RegisterType<RunnerLevel, Behaviour>("RunnerLevel", [](TypeBuilder<RunnerLevel>& t) {
        t.field("baseScore", &RunnerLevel::baseScore)
            .hidden("runScore", &RunnerLevel::runScore)
            .hidden("outcome", &RunnerLevel::outcome)
            .hidden("loseReason", &RunnerLevel::loseReason)
            .op("Retry", &RunnerLevel::Retry)
            .op("NextLevel", &RunnerLevel::NextLevel)
            .op("ReviveHero", &RunnerLevel::ReviveHero)
            .statics([] { inst.reset(); });
    });
}

}  // namespace zorvan

