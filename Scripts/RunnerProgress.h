#pragma once

namespace zorvan {

// The runner's saved progress: a level counter that keeps growing and the build index of the
// next level. Keys of its own, so the portal puzzle's progress is never touched.
struct RunnerProgress {
    static constexpr const char* kLevelCounterKey = "RunnerLevelCounter";
    static constexpr const char* kSceneIndexKey = "RunnerSceneIndex";

    static int levelCounter;
    static int sceneIndex;

    static bool loaded;

    static void Load();
    // A level opened without the loading scene reads the store itself.
    static void EnsureLoaded();
    // After a win in the level at `buildIndex`: the counter grows and the next level is stored.
    static void SaveWinAt(int buildIndex);
    // The level after `buildIndex`, wrapping to the first after the last.
    static int NextLevelIndex(int buildIndex);
    static void Reset();
};

}  // namespace zorvan
