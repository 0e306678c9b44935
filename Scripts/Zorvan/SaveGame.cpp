/*
 * Stores the level counter and a scene index in PlayerPrefs. A win, a pause and a quit all end in
 * Write and differ only in the index they pass. Save also remembers the scene it ran in and the
 * index it stored, so that a later interrupt in that same scene repeats this index instead of
 * going back to the finished level.
 */
#include "Scripts/Zorvan/SaveGame.h"

#include "Scripts/Zorvan/GameController.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/platform/PrefsStore.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace zorvan {

int SaveGame::savedFromScene_ = 0;
int SaveGame::savedIndex_ = 0;

void SaveGame::Write(int index) {
    // The counter is read at the time of writing, so a caller that wants a new value stored must
    // change levelCounter first.
    PlayerPrefs::SetInt(kLevelCounterKey, GameController::levelCounter);
    PlayerPrefs::SetInt(kSceneIndexKey, index);
    PlayerPrefs::Save();
    Debug::Log("level counter and index saved : " + std::to_string(GameController::levelCounter) + " " +
               std::to_string(PlayerPrefs::GetInt(kSceneIndexKey, 1)));
}

void SaveGame::Save() {
    Scene active = SceneManager::GetActiveScene();
    int next = active.buildIndex + 1;
    // Past the last scene the index wraps to 1, not 0, because 0 is the loading scene: with 5
    // scenes, a win in scene 4 gives 5, which becomes 1.
    if (next == SceneManager::sceneCountInBuildSettings()) next = 1;
    savedFromScene_ = active.handle;
    savedIndex_ = next;
    Write(next);
}

int SaveGame::SceneIndexForInterrupt() {
    Scene active = SceneManager::GetActiveScene();
    // savedFromScene_ is 0 until the first Save, so a handle of 0 must not count as a match.
    if (active.handle != 0 && active.handle == savedFromScene_) return savedIndex_;  // won here; the next level is saved
    if (active.buildIndex <= 0) return GameController::sceneIndex;                  // loading scene: keep what is stored
    return active.buildIndex;
}

void SaveGame::SaveOnInterrupt() { Write(SceneIndexForInterrupt()); }

void SaveGame::OnApplicationPause(bool paused) {
    if (paused) SaveOnInterrupt();
}

void SaveGame::OnApplicationQuit() { SaveOnInterrupt(); }

void SaveGame::Register() {
    RegisterType<SaveGame, Behaviour>("SaveGame", [](TypeBuilder<SaveGame>& t) {
        t.statics([] {
            savedFromScene_ = 0;
            savedIndex_ = 0;
        });
    });
}

}  // namespace zorvan
