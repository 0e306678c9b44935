/*
 * Start begins the level load with activation held back, and the ShowIntro routine releases it
 * once the intro time has run out. The operation sits in load_ because the routine needs it
 * seconds after Start has returned. The intro therefore sets a minimum stay, which a slow load
 * extends.
 */
#include "Scripts/Zorvan/LoadingSceneStartup.h"

#include "Scripts/Zorvan/GameController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace zorvan {

// Index 0 is refused as well as negative or too large ones: with 5 scenes, 4 gives 4, while 0 and
// 5 both give 1.
int LoadingSceneStartup::LevelToOpen(int storedIndex) {
    return storedIndex >= 1 && storedIndex < SceneManager::sceneCountInBuildSettings() ? storedIndex : 1;
}

void LoadingSceneStartup::Start() {
    if (intro) intro->SetActive(false);
    const int index = LevelToOpen(GameController::sceneIndex);
    if (index != GameController::sceneIndex) {
        // Start from the first level rather than hang here.
        Debug::LogWarning("Saved scene index " + std::to_string(GameController::sceneIndex) +
                          " is not a level of this build; opening level 1");
    }
    load_ = SceneManager::LoadSceneAsync(index);
    load_->allowSceneActivation = false;
    StartCoroutine(ShowIntro());
}

Routine LoadingSceneStartup::ShowIntro() {
    if (intro) intro->SetActive(true);
    co_await WaitForSeconds(introSeconds);
    if (intro) intro->SetActive(false);
    // Marked to outlive the scene change, so this must come before activation is allowed.
    if (analyticsObject) {
        analyticsObject->SetActive(true);
        DontDestroyOnLoad(analyticsObject.get());
    }
    if (load_) load_->allowSceneActivation = true;
}

void LoadingSceneStartup::Register() {
    RegisterType<LoadingSceneStartup, Behaviour>("LoadingSceneStartup", [](TypeBuilder<LoadingSceneStartup>& t) {
        t.field("intro", &LoadingSceneStartup::intro)
            .field("analyticsObject", &LoadingSceneStartup::analyticsObject)
            .field("introSeconds", &LoadingSceneStartup::introSeconds);
    });
}

}  // namespace zorvan
