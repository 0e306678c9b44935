#pragma once
#include "engine/core/Component.h"

namespace zorvan {

// Writes the player's progress. Save() follows a win; a pause or quit saves too, storing a scene
// index that never skips or loses a level (see SaveOnInterrupt).
class SaveGame : public engine::Behaviour {
public:
    static constexpr const char* kLevelCounterKey = "LevelCounter";
    static constexpr const char* kSceneIndexKey = "SceneIndex";

    static void Save();

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // The scene index a pause or quit stores: in the loading scene the saved index unchanged; in a
    // level, the level being played, unless a win already saved the next one from this level.
    static int SceneIndexForInterrupt();
    static void SaveOnInterrupt();

    static void Register();

private:
    static void Write(int sceneIndex);
    static int savedFromScene_;  // scene handle that the last Save() ran in
    static int savedIndex_;
};

}  // namespace zorvan
