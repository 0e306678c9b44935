// A process killed in the middle of saving progress: the store must open afterwards with both keys
// from one and the same save, and with every save that had returned.
#include <gtest/gtest.h>

#include <unistd.h>

#include <random>

#include "engine/platform/PrefsStore.h"
#include "tests/support/engine/KillMidWork.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;

namespace {

// The scene index a counter is saved with, so that a pair from two different saves shows.
int SceneFor(int counter) { return counter % 12 + 1; }

// Saves the next counter and its scene index, over and over, telling the parent of each save that
// returned; never ends by itself.
[[noreturn]] void SaveForever(const std::string& path, int confirmFd) {
    PrefsStore store(path);
    int n = store.Get("LevelCounter").value_or(0);
    for (;;) {
        ++n;
        store.Set("LevelCounter", n);
        store.Set("SceneIndex", SceneFor(n));
        if (!store.Save()) _exit(3);
        if (write(confirmFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
    }
}

TEST(PrefsStoreKill, AKilledSaveLeavesAConsistentPairAndLosesNoFinishedSave) {
    zorvan::test::TempDir data;
    const std::string path = data.File("prefs.sqlite");
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> waitMicros(0, 12000);
    int confirmed = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Every other round the kill comes only once saving is under way: on a slow disk or a busy
        // machine a child can take longer to its first save than any wait here.
        std::string failure;
        const auto last = zorvan::test::KillMidWork([&](int fd) { SaveForever(path, fd); }, waitMicros(rng), round % 2 == 1, confirmed, failure);
        ASSERT_TRUE(last) << failure;
        confirmed = *last;

        PrefsStore store(path);
        ASSERT_TRUE(store.ok());
        const auto counter = store.Get("LevelCounter");
        const auto scene = store.Get("SceneIndex");
        if (!counter) {
            EXPECT_EQ(confirmed, 0) << "a save that returned was lost";
            EXPECT_FALSE(scene) << "half a pair";
            continue;
        }
        ASSERT_TRUE(scene) << "half a pair";
        EXPECT_EQ(*scene, SceneFor(*counter)) << "the keys come from two saves";
        EXPECT_GE(*counter, confirmed) << "a save that returned was lost";
        EXPECT_LE(*counter, confirmed + 1) << "only the save in flight may be there unconfirmed";
        confirmed = *counter;
    }
}

}  // namespace
