/*
 * Opens the scene a command starts from. For a level, OpenStartScene only loads scene 0 and
 * reports the level's index; the caller then uses StepUntilALevelOpens to run frames until a level
 * is active.
 */
#include "app/StartScene.h"

#include "Scripts/GameStatus.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"

namespace zorvan::app {

using namespace engine;

namespace {
// How long a level may take to open through the loading scene (its intro takes 4 s).
constexpr double kOpenTimeoutSeconds = 60.0;
}  // namespace

bool OpenStartScene(Runtime& rt, const std::string& scene, bool runner, ContentErrors& errors, std::string& message, int* level) {
    SceneLoader& loader = *rt.module<SceneLoader>();
    int index = scene.empty() ? -1 : loader.BuildIndexOf(scene);
    // A short name gets a second try as a path: "Level3" becomes "Scenes/Level3.json".
    if (index < 0 && !scene.empty()) index = loader.BuildIndexOf("Scenes/" + scene + ".json");
    if (level) *level = index > 0 ? index : -1;
    if (index <= 0) return loader.LoadForStart(scene, errors, message);
    // Must come before scene 0 loads, because the loading scene opens the level that the store
    // names.
    SaveProgressAt(runner, index);
    if (loader.LoadNow(0, &errors)) return true;
    message = FormatErrors(errors);
    return false;
}

bool StepUntilALevelOpens(Runtime& rt, const std::string& scene, std::string& message) {
    const SceneLoader& loader = *rt.module<SceneLoader>();
    // A quit also ends the wait with true, so true alone does not prove that a level is open.
    while (loader.ActiveScene().buildIndex < 1 && !rt.quitRequested) {
        if (rt.clock().time >= kOpenTimeoutSeconds) {
            message = "'" + scene + "' did not open within " + std::to_string(static_cast<int>(kOpenTimeoutSeconds)) + " s";
            return false;
        }
        rt.Step();
    }
    return true;
}

}  // namespace zorvan::app
