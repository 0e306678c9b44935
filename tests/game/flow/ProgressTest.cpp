// The player's progress across process restarts: what the store holds after wins, losses, pauses
// and quits, and which level the next start opens with which counter.
#include <functional>
#include <limits>

#include "tests/game/flow/FlowWorld.h"

namespace zorvan::test::flow {
namespace {

// Plants progress as an earlier run would have left it. Save has to come before Restart, because
// the restart drops values that were only set; the restart in turn makes the game read both
// numbers back from the store.
void Seed(FlowWorld& f, int counter, int sceneIndex) {
    engine::PlayerPrefs::SetInt("LevelCounter", counter);
    engine::PlayerPrefs::SetInt("SceneIndex", sceneIndex);
    engine::PlayerPrefs::Save();
    f.w.Restart();
}

// Reads the label through ui() with no null check, so the active scene must already hold the level
// UI.
std::string Label() { return FlowWorld::ui()->levelLabel->text; }

struct ProgressCase {
    const char* name;
    std::vector<std::string> buildList;  // empty: the fixture's loading scene and three levels
    std::function<void(FlowWorld&)> play;  // from a fresh process; may seed the store and boot
    std::optional<int> storedCounter, storedIndex;  // after `play`; none: never written
    const char* nextScene;                         // opened by the next start
    const char* nextLabel;
};

TEST(Progress, SurvivesAProcessRestart) {
    // From a fresh store this moves counter and index from 1 and 1 to 2 and 2. Cases below capture
    // it by reference, which holds because they run before this test function returns.
    auto winFirst = [](FlowWorld& f) {
        f.Boot();
        f.WinLevel();
    };
    // A stored index is a position in the build list: 0 is the loading scene and 1 to 3 are LevelA
    // to LevelC. The counter is separate and goes on growing when the index wraps, so a level can
    // be shown under a higher number than its index.
    const std::vector<ProgressCase> cases = {
        {"a fresh store opens the first level as level 1", {}, [](FlowWorld& f) { f.Boot(); }, std::nullopt, std::nullopt,
         "LevelA", "Level 1"},
        {"a win opens the next level with the grown counter", {}, winFirst, 2, 2, "LevelB", "Level 2"},
        {"two wins in one run", {},
         [&](FlowWorld& f) {
             winFirst(f);
             f.WinLevel();
         },
         3, 3, "LevelC", "Level 3"},
        {"a win in the last level wraps to the first", {},
         [](FlowWorld& f) {
             // Index 3 is the last level, so the win has no index 4 to go to. It wraps to 1 rather
             // than 0, which is the loading scene, while the counter goes from 5 to 6.
             Seed(f, 5, 3);
             f.Boot();
             EXPECT_EQ(f.ActiveName(), "LevelC");
             f.WinLevel();
             EXPECT_EQ(f.w.log.Count("level counter and index saved : 6 1"), 1u);
         },
         6, 1, "LevelA", "Level 6"},
        {"a one-level build list replays it while the counter grows", {"Scenes/Loading.json", "Scenes/LevelA.json"},
         [&](FlowWorld& f) {
             // With one level the index after a win is 1 again, so only the counter and its label
             // can show that the win counted: 1, then 2, then 3.
             winFirst(f);
             EXPECT_EQ(f.ActiveName(), "LevelA");
             EXPECT_EQ(Label(), "Level 2");
             f.WinLevel();
         },
         3, 1, "LevelA", "Level 3"},
        {"a loss and a retry save nothing", {},
         [](FlowWorld& f) {
             // The seed differs from the fresh values 1 and 1, so a loss or retry that reset
             // progress would show up as well as one that advanced it.
             Seed(f, 4, 2);
             f.Boot();
             f.gc()->ExecuteGame();
             FlowWorld::Defeat(f.hero());
             f.w.Seconds(1.5);
             f.gc()->RestartGame();
             f.w.Seconds(1.0);
         },
         4, 2, "LevelB", "Level 4"},
        {"a pause during a level keeps that level", {},
         [](FlowWorld& f) {
             Seed(f, 4, 2);
             f.Boot();
             engine::Application::NotifyPause(true);
             // The pause writes the same 4 and 2 that were seeded, so the store alone could not
             // tell a save from no save. The log line proves that one ran.
             EXPECT_EQ(f.w.log.Count("level counter and index saved : 4 2"), 1u);
         },
         4, 2, "LevelB", "Level 4"},
        {"a quit during a level keeps that level", {},
         [](FlowWorld& f) {
             Seed(f, 4, 2);
             f.Boot();
             engine::Application::NotifyQuit();
         },
         4, 2, "LevelB", "Level 4"},
        {"a pause in the loading scene keeps the stored level", {},
         [](FlowWorld& f) {
             Seed(f, 3, 3);
             // Loaded directly instead of through Boot, which runs on until the level is open. One
             // second in, the four-second intro still holds the loading scene, and a save that
             // took the active scene's index would replace 3 with 0.
             ASSERT_TRUE(f.w.Load("Scenes/Loading.json"));
             f.w.Seconds(1.0);
             ASSERT_EQ(f.ActiveName(), "Loading");
             engine::Application::NotifyPause(true);
         },
         3, 3, "LevelC", "Level 3"},
        {"a pause after the win saved, before the next level opened, keeps the next level", {},
         [](FlowWorld& f) {
             f.Boot();
             f.gc()->ExecuteGame();
             FlowWorld::DefeatEnemies();
             // Steps one frame at a time to stop in the very frame of the save, before the next
             // level can open. The bound of 300 frames keeps a save that never comes from hanging
             // the test.
             for (int i = 0; i < 300 && !f.w.log.Contains("level counter and index saved"); ++i) f.w.Frames(1);
             ASSERT_EQ(f.ActiveName(), "LevelA") << "the next level opened in the frame of the save";
             // LevelA is still active while the store already names LevelB. A pause that saved the
             // active level would put index 1 back and take the win away.
             engine::Application::NotifyPause(true);
         },
         2, 2, "LevelB", "Level 2"},
        {"a win at the largest counter keeps it there instead of wrapping", {},
         [](FlowWorld& f) {
             // One more than this value does not fit in an int. The counter must therefore stay at
             // 2147483647 while the index still moves from 1 to 2.
             Seed(f, std::numeric_limits<int>::max(), 1);
             f.Boot();
             f.WinLevel();
             EXPECT_EQ(f.w.log.Count("level counter and index saved : 2147483647 2"), 1u);
         },
         std::numeric_limits<int>::max(), 2, "LevelB", "Level 2147483647"},
        {"a pause in the level the win opened keeps that level", {},
         [&](FlowWorld& f) {
             winFirst(f);
             engine::Application::NotifyPause(true);
         },
         2, 2, "LevelB", "Level 2"},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the world so that it is destroyed after it: the world is built on the
        // path of this copy.
        std::unique_ptr<AssetsCopy> copy;
        if (!c.buildList.empty()) copy = std::make_unique<AssetsCopy>(c.buildList);
        FlowWorld f(copy ? copy->path() : FlowAssets());
        c.play(f);
        // A failed ASSERT inside play only leaves that lambda, so the loop has to ask for the
        // failure itself before it goes on.
        if (HasFatalFailure()) continue;

        // Drops whatever was set but not saved, so the next two checks see what really reached the
        // store. They come before Boot so that the next start cannot influence them.
        f.w.Restart();
        EXPECT_EQ(f.store().Get("LevelCounter"), c.storedCounter);
        EXPECT_EQ(f.store().Get("SceneIndex"), c.storedIndex);
        f.Boot();
        if (HasFatalFailure()) continue;
        EXPECT_EQ(f.ActiveName(), c.nextScene);
        // Guards the unchecked access in Label.
        ASSERT_NE(f.ui(), nullptr);
        EXPECT_EQ(Label(), c.nextLabel);
    }
}

TEST(Progress, ResumingWritesNothing) {
    FlowWorld f;
    f.Boot();
    engine::Application::NotifyPause(true);
    // Taken after the pause, so that the save it makes is part of the baseline and only a further
    // one would change the count.
    const size_t saves = f.store().saveCount();
    const size_t lines = LogTimes(f.w.log, "level counter and index saved").size();
    ASSERT_EQ(lines, 1u);
    engine::PlayerPrefs::SetInt("LevelCounter", 99);  // would reach the disk with any further save
    engine::Application::NotifyPause(false);
    // Gives a save that is put off to a later frame the chance to show itself.
    f.w.Frames(5);
    EXPECT_EQ(f.store().saveCount(), saves);
    EXPECT_EQ(LogTimes(f.w.log, "level counter and index saved").size(), lines);
    f.w.Restart();
    // The pause saved 1, and the 99 set afterwards lived only in memory, so it is gone after the
    // restart.
    EXPECT_EQ(f.store().Get("LevelCounter"), 1);
}

// The loading scene itself: its log line, the intro shown for four seconds, the held activation.
TEST(Progress, LoadingSceneOpensTheSavedLevelAfterTheIntro) {
    FlowWorld f;
    // Counter and index differ on purpose: index 2 must choose LevelB, while counter 8 must appear
    // in the analytics as level0008.
    Seed(f, 8, 2);
    ASSERT_TRUE(f.w.Load("Scenes/Loading.json"));
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_TRUE(f.w.log.Contains("Loading LevelB; This was loading scene."));
    EXPECT_TRUE(f.w.log.Contains("Prepare was called probably from ChangedActiveScene on Start, no worries."));
    f.w.Frames(1);
    engine::GameObject* intro = engine::GameObject::Find("Intro");
    ASSERT_NE(intro, nullptr);
    // Stops just short of the four seconds; the 0.2 seconds further down carry the clock past
    // them, so the opening is pinned between the two.
    f.w.Seconds(3.9);
    EXPECT_EQ(f.ActiveName(), "Loading") << "the level opened before the intro ended";
    EXPECT_TRUE(intro->activeSelf());
    EXPECT_EQ(f.AnalyticsCount("start level0008"), 0u);
    f.w.Seconds(0.2);
    EXPECT_EQ(f.ActiveName(), "LevelB");
    auto analytics = f.Named<engine::AnalyticsStartup>("Analytics");
    ASSERT_NE(analytics, nullptr) << "the analytics object was not kept";
    EXPECT_TRUE(analytics->gameObject()->activeSelf());
    // Comparing the whole list also rules out a second start event or one for another level.
    EXPECT_EQ(f.Analytics(), (std::vector<std::string>{"start level0008"}));
}

// A stored index that names no level of this build (an older, longer build list, a damaged store)
// opens the first level, and the loading line names the level that really opens.
TEST(Progress, AStoredIndexOutsideTheBuildOpensTheFirstLevelAndTheLogSaysSo) {
    // With levels at 1 to 3, 4 is the first index past the end and 0 is the loading scene, which
    // must not open itself. 99 and -3 lie well outside on either side.
    for (int stored : {99, 4, 0, -3}) {
        SCOPED_TRACE(stored);
        FlowWorld f;
        Seed(f, 5, stored);
        ASSERT_TRUE(f.w.Load("Scenes/Loading.json"));
        EXPECT_TRUE(f.w.log.Contains("Loading LevelA; This was loading scene."));
        EXPECT_FALSE(f.w.log.Contains("Loading ; ")) << "the loading line names no scene";
        EXPECT_FALSE(f.w.log.Contains("Loading Loading; ")) << "the loading line names the loading scene";
        f.w.Seconds(4.2);
        EXPECT_EQ(f.ActiveName(), "LevelA");
    }
}

}  // namespace
}  // namespace zorvan::test::flow
