/*
 * Starts a shipped level inside the test process by writing its build index to the saved progress
 * and loading the loading scene. When the active scene becomes that level, a subscription starts
 * the input script; Play then steps frames and watches the game controller's state for a win or
 * loss. A failed start leaves its reason in the error string, and Play then returns false without
 * running a frame.
 */
#include "tests/game/levels/ShippedLevelPlay.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/SaveGame.h"
#include "engine/core/Clock.h"
#include "engine/input/InputScript.h"
#include "engine/platform/PrefsStore.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"

namespace zorvan::test::levels {

using namespace engine;

std::string ShippedAssets() { return std::string(ZORVAN_SOURCE_DIR) + "/Assets"; }

std::vector<std::string> ShippedLevels() {
    std::ifstream in(ShippedAssets() + "/build.json");
    nlohmann::json j = nlohmann::json::parse(in);
    std::vector<std::string> names;
    for (size_t i = 1; i < j["scenes"].size(); ++i) names.push_back(SceneLoader::NameOfPath(j["scenes"][i].get<std::string>()));
    return names;
}

ShippedLevelPlay::ShippedLevelPlay(const std::string& level, const std::string& inputs)
    : world_(std::make_unique<TestWorld>(ShippedAssets())), level_(level) {
    auto& loader = *world_->rt().module<SceneLoader>();
    buildIndex_ = loader.BuildIndexOf(level);
    // Index 0 is the loading scene, so a level's index is at least 1.
    if (buildIndex_ < 1) {
        error = "no level " + level + " in the build list";
        return;
    }
    InputScript script;
    const auto file = world_->rt().module<AssetDatabase>()->Resolve("Solutions/" + level + "." + inputs + ".txt");
    if (!file || !LoadInputScript(*file, script, error)) {
        if (error.empty()) error = "no " + inputs + " for " + level;
        return;
    }
    // Both keys must be stored before the loading scene runs. Won in order, level 7 is reached
    // with counter 7, so one number serves for both.
    PlayerPrefs::SetInt(SaveGame::kSceneIndexKey, buildIndex_);
    PlayerPrefs::SetInt(SaveGame::kLevelCounterKey, buildIndex_);
    // The callback outlives this constructor, so it shares ownership of the script.
    auto shared = std::make_shared<InputScript>(std::move(script));
    loader.activeSceneChanged.Subscribe(nullptr, std::function<void(Scene, Scene)>([this, shared](Scene, Scene next) {
        // Other scene changes are ignored, and opening the level again does not restart its input.
        if (next.buildIndex != buildIndex_ || opened_) return;
        opened_ = true;
        world_->rt().module<InputScriptPlayer>()->Play(*shared);
    }));
    if (!world_->Load("Scenes/Loading.json")) error = "the loading scene did not load";
}

ShippedLevelPlay::~ShippedLevelPlay() = default;

double ShippedLevelPlay::now() const { return world_->rt().clock().time; }

bool ShippedLevelPlay::decided() const {
    GameController* gc = GameController::inst.get();
    return opened_ && gc && (gc->state == GameState::won || gc->state == GameState::lost);
}

bool ShippedLevelPlay::won() const { return decided() && GameController::inst->state == GameState::won; }

bool ShippedLevelPlay::Play(double after, const std::function<void()>& onFrame, double maxSeconds) {
    if (!error.empty()) return false;
    const double end = now() + maxSeconds;
    double decidedAt = -1.0;
    while (now() < end) {
        world_->Frames(1);
        // Tested before the callback, so `onFrame` never sees another scene. Leaving counts as
        // success only if the outcome was seen first.
        if (opened_ && SceneManager::GetActiveScene().buildIndex != buildIndex_) return decidedAt >= 0.0;  // left
        if (onFrame) onFrame();
        if (decidedAt < 0.0 && decided()) decidedAt = now();
        // Decided at 10.0 with `after` 2, this returns on the first frame at 12.0 or later,
        // provided `maxSeconds` has not run out.
        if (decidedAt >= 0.0 && now() - decidedAt >= after) return true;
    }
    return false;
}

}  // namespace zorvan::test::levels
