/*
 * Reads the stored progress, brings an index outside the build's levels back to 1 and loads that
 * scene.
 */
#include "Scripts/RunnerLoadingStartup.h"

#include "Scripts/RunnerProgress.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace zorvan {

void RunnerLoadingStartup::Start() {
    RunnerProgress::Load();
    int index = RunnerProgress::sceneIndex;
    const int count = SceneManager::sceneCountInBuildSettings();
    // With 5 scenes in the build, 1 to 4 are accepted; 0 and 5 both lead to level 1.
    if (index < 1 || index >= count) {
        // Progress from a longer list of levels: start again at the first rather than stay here.
        Debug::LogWarning("Saved runner level index " + std::to_string(index) + " is not a level of this build; opening level 1");
        index = 1;
        // Corrects only the value in memory: the level counter stays, and the store is next
        // written by a win.
        RunnerProgress::sceneIndex = 1;
    }
    SceneManager::LoadScene(index);
}

void RunnerLoadingStartup::Register() {
    RegisterType<RunnerLoadingStartup, Behaviour>("RunnerLoadingStartup", [](TypeBuilder<RunnerLoadingStartup>& t) {
        t.statics([] { RunnerProgress::Reset(); });
    });
}

}  // namespace zorvan
