#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zorvan {

enum class RunnerOutcome { Running, Won, Lost };

// One runner level's flow: announces the level to the hub, keeps the run's score, decides the
// outcome (won at the top of the finish column, lost when the hero dies), and moves on through
// the runner's levels with the buttons of the HUD.
class RunnerLevel : public engine::Behaviour {
public:
    static engine::Ref<RunnerLevel> inst;

    int baseScore = 100;  // what reaching the finish is worth before pickups and the multiplier
    int runScore = 0;
    RunnerOutcome outcome = RunnerOutcome::Running;
    std::string loseReason;

    static constexpr const char* kFellOff = "The hero fell off the track";
    static constexpr const char* kOutOfEnergy = "The hero ran out of energy";
    static constexpr const char* kKnockedOut = "The hero was knocked out";
    static constexpr const char* kCaught = "The hero was caught";

    void AddRunScore(int value) { runScore += value; }
    int Score() const { return baseScore + runScore; }

    // The hero stood on top of the finish column.
    void Win(float multiplier, int multiplierIndex);
    // Ends a running level as lost for a reason of the level's own (the first decision stands).
    void Lose(const std::string& reason);

    // Buttons of the HUD.
    void Retry();
    void NextLevel();
    // The revive offer: the hero stands up and the gameplay panel is back.
    void ReviveHero();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;

    static void Register();

private:
    void OnGameOver();
    bool ridingLastFrame_ = false;
};

}  // namespace zorvan

#include "engine/core/reflection/EnumNames.h"
ENGINE_ENUM_NAMES(zorvan::RunnerOutcome, Running, Won, Lost);
