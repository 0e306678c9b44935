/*
 * Keeps the progress in static values and mirrors them to PlayerPrefs: loading fills them, a win
 * advances and stores them.
 */
#include "Scripts/RunnerProgress.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/PrefsStore.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace zorvan {

int RunnerProgress::levelCounter = 1;
int RunnerProgress::sceneIndex = 1;
bool RunnerProgress::loaded = false;

void RunnerProgress::Load() {
    // A player with nothing stored starts at 1 for both values.
    levelCounter = PlayerPrefs::GetInt(kLevelCounterKey, 1);
    sceneIndex = PlayerPrefs::GetInt(kSceneIndexKey, 1);
    loaded = true;
}

void RunnerProgress::EnsureLoaded() {
    if (!loaded) Load();
}

int RunnerProgress::NextLevelIndex(int buildIndex) {
    const int next = buildIndex + 1;
    // With 5 scenes, 3 leads to 4, and 4 leads back to 1, so index 0 is not returned after a last
    // level.
    return next >= SceneManager::sceneCountInBuildSettings() ? 1 : next;
}

void RunnerProgress::SaveWinAt(int buildIndex) {
    levelCounter += 1;
    sceneIndex = NextLevelIndex(buildIndex);
    PlayerPrefs::SetInt(kLevelCounterKey, levelCounter);
    PlayerPrefs::SetInt(kSceneIndexKey, sceneIndex);
    PlayerPrefs::Save();
    Debug::Log("runner progress saved: level " + std::to_string(levelCounter) + ", scene " + std::to_string(sceneIndex));
}

// Clears the memory only. The stored values stay, and EnsureLoaded will read them again.
void RunnerProgress::Reset() {
    levelCounter = 1;
    sceneIndex = 1;
    loaded = false;
}

}  // namespace zorvan
