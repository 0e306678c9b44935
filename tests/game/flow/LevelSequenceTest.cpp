// The win and lose sequences as the player lives them: their timings, the portals, the scene
// advance, restarts racing them, and the analytics reports around them.
#include <algorithm>
#include <cmath>

#include "tests/game/flow/FlowWorld.h"

namespace zorvan::test::flow {
namespace {

// One hazard that takes several characters down in the same Update, as a falling crate would.
class Blast : public engine::Behaviour {
public:
    // Defeated in list order. The references are tested before use, so a target destroyed in the
    // meantime is skipped.
    std::vector<engine::Ref<Zorvan_Character>> targets;
    bool armed = false;
    void Update() override {
        if (!armed) return;
        // Disarmed before the loop, so one arming gives one round of defeats, all within a single
        // Update.
        armed = false;
        for (auto& t : targets)
            if (t) t->Defeat(false, transform()->position(), 0.0f);
    }
};

// Returns the first event that matches both texts, or null. The tests use the null result to prove
// that a report has not gone out yet.
const engine::AnalyticsService::QueuedEvent* FindEvent(FlowWorld& f, const std::string& status, const std::string& id) {
    for (auto& e : f.w.rt().module<engine::AnalyticsService>()->sessionEvents())
        if (e.status == status && e.identifier == id) return &e;
    return nullptr;
}

// Switches both portals on by hand, so that finding them inactive later proves the game hid them.
// Had they been off from the start, those checks would pass without testing anything.
void ShowPortals() {
    FlowWorld::portal1()->gameObject()->SetActive(true);
    FlowWorld::portal2()->gameObject()->SetActive(true);
}

TEST(LevelSequence, WinShowsAfterOneSecondAndAdvancesTwoAndAHalfSecondsAfterTheDecision) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    EventProbe* probe = EventProbe::Attach(f.w);
    ShowPortals();
    f.gc()->ExecuteGame();
    // No frame runs between this reading and the defeats, so the decision falls exactly on t0.
    // That is why the Complete report can be held to 1e-9, while the delayed steps get a tolerance
    // of one frame.
    const double t0 = f.now(), frame = f.frame();
    FlowWorld::DefeatEnemies();
    ASSERT_EQ(f.gc()->state, GameState::won);
    const auto* complete = FindEvent(f, "complete", "level0001");
    ASSERT_NE(complete, nullptr) << "Complete goes out with the decision";
    EXPECT_NEAR(complete->time, t0, 1e-9);

    // The waits are cut to straddle each deadline. 0.45 s and then 0.55 s less two frames end two
    // frames before 1.0 s, and the next four frames end two frames after it. The cheer, due at 0.5
    // s, falls inside the second wait.
    f.w.Seconds(0.45);
    EXPECT_FALSE(f.hero()->animator->GetCurrentAnimatorStateInfo(0).IsName("Cheer")) << "the hero cheered early";
    f.w.Seconds(0.55 - 2 * frame);
    EXPECT_TRUE(f.hero()->animator->GetCurrentAnimatorStateInfo(0).IsName("Cheer")) << "the hero cheers half a second in";
    EXPECT_TRUE(probe->wins.empty()) << "the win event came early";
    EXPECT_TRUE(f.portal1()->gameObject()->activeSelf());
    f.w.Frames(4);
    ASSERT_EQ(probe->wins.size(), 1u);
    EXPECT_NEAR(probe->wins[0], t0 + 1.0, frame + 1e-6);
    EXPECT_TRUE(probe->portalsShownAtWin[0]) << "the portals are hidden after the event, not before";
    EXPECT_FALSE(f.portal1()->gameObject()->activeSelf());
    EXPECT_FALSE(f.portal2()->gameObject()->activeSelf());
    EXPECT_TRUE(probe->sceneChanges.empty());

    // Starting from 1.0 s plus two frames, this ends at 2.5 s less two frames, just before the
    // advance is due.
    f.w.Seconds(1.5 - 4 * frame);
    EXPECT_TRUE(probe->sceneChanges.empty()) << "the next scene was requested early";
    EXPECT_EQ(f.ActiveName(), "LevelA");
    // Six frames reach 2.5 s plus four frames, enough for the advance itself and for the next
    // level to open and be prepared before it is inspected.
    f.w.Frames(6);
    const auto saves = LogTimes(f.w.log, "level counter and index saved : ");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_NEAR(saves[0], t0 + 2.5, frame + 1e-6);
    // The first number is the raised level counter, the second the build index of LevelB. Both are
    // 2 here, as the loading scene is index 0 and LevelA is 1.
    EXPECT_EQ(f.w.log.Count("level counter and index saved : 2 2"), 1u);
    ASSERT_EQ(probe->sceneChanges.size(), 1u);
    EXPECT_NEAR(probe->sceneChanges[0], t0 + 2.5, frame + 1e-6);
    EXPECT_EQ(f.ActiveName(), "LevelB");
    EXPECT_EQ(GameController::levelCounter, 2);
    EXPECT_EQ(f.store().Get("LevelCounter"), 2);
    EXPECT_EQ(f.store().Get("SceneIndex"), 2);
    EXPECT_EQ(f.gc()->state, GameState::planning);
    EXPECT_EQ(f.gc()->allEnemies.size(), 2u) << "the next level's villains";
    EXPECT_EQ(f.gc()->allHostages.size(), 1u);
    // The controller outlives the scene change, so its references must have moved on to the new
    // level's characters.
    EXPECT_EQ(f.gc()->player.get(), f.hero());
    EXPECT_EQ(f.AnalyticsCount("start level0002"), 1u);
    EXPECT_EQ(probe->wins.size(), 1u);
}

// The hero steps into a deadly zone during execute: physics defeats him and the level is lost.
TEST(LevelSequence, LossShowsAndReportsOneSecondAfterTheDecision) {
    FlowWorld f;
    f.Open("Scenes/Crowd.json");
    EventProbe* probe = EventProbe::Attach(f.w);
    // Set after the level is open, because the rules belong to the level's own WinConditions
    // object, and before execution starts.
    WinConditions::Instance->playerSurvive = true;
    ShowPortals();
    f.gc()->ExecuteGame();
    // The lookup by name includes inactive objects, so the zone can be found before it is switched
    // on.
    f.Named<engine::Transform>("DeadlyZone")->gameObject()->SetActive(true);
    // Physics picks the frame of the defeat, so the loop steps one frame at a time and stops at
    // the decision. This keeps t0 close to it, and the limit of ten frames prevents an endless
    // wait.
    for (int i = 0; i < 10 && f.gc()->state == GameState::execute; ++i) f.w.Frames(1);
    ASSERT_EQ(f.gc()->state, GameState::lost);
    const double t0 = f.now(), frame = f.frame();
    EXPECT_FALSE(f.hero()->isAlive);
    EXPECT_EQ(f.gc()->loseDescription, "Player was defeated");
    EXPECT_EQ(FindEvent(f, "fail", "level0001"), nullptr) << "Fail goes out with the lose event, not the decision";

    // Ends two frames before the lose event is due; the four frames that follow carry the clock
    // two frames past it.
    f.w.Seconds(1.0 - 2 * frame);
    EXPECT_TRUE(probe->losses.empty());
    EXPECT_TRUE(f.portal2()->gameObject()->activeSelf());
    f.w.Frames(4);
    ASSERT_EQ(probe->losses.size(), 1u);
    EXPECT_NEAR(probe->losses[0], t0 + 1.0, frame + 1e-6);
    const auto* fail = FindEvent(f, "fail", "level0001");
    ASSERT_NE(fail, nullptr);
    // Report and event must share a frame, so their times are compared almost exactly instead of
    // within a frame.
    EXPECT_NEAR(fail->time, probe->losses[0], 1e-9);
    EXPECT_FALSE(f.portal1()->gameObject()->activeSelf());
    EXPECT_FALSE(f.portal2()->gameObject()->activeSelf());

    // About five seconds after the decision in total, twice the 2.5 s after which a win would have
    // advanced, so an advance wrongly started by a loss would show up here.
    f.w.Seconds(4.0);  // a loss waits for the retry
    EXPECT_EQ(f.ActiveName(), "Crowd");
    EXPECT_EQ(GameController::levelCounter, 1);
    EXPECT_TRUE(probe->sceneChanges.empty());
    EXPECT_TRUE(probe->wins.empty());
    EXPECT_TRUE(LogTimes(f.w.log, "level counter and index saved").empty());
    EXPECT_FALSE(f.store().Has("LevelCounter"));
}

TEST(LevelSequence, SeveralDefeatsInOneFrameMakeOneDecision) {
    struct Case {
        const char* name;
        Flags flags;
        std::vector<const char*> victims;
        std::vector<std::string> reasons;  // empty: the level is won
    };
    // Every flag starts false, so `none` sets no rule at all. `survive` can be broken by either of
    // two deaths. `mixed` leaves the hostage out of the rules, so only the hero's death can
    // explain its loss.
    Flags none, survive;
    survive.playerSurvive = survive.hostageSurvive = true;
    Flags mixed;
    mixed.playerSurvive = mixed.eliminateEnemies = true;
    const std::vector<Case> cases = {
        {"three villains with no rule, each evaluation would win", none, {"EnemyA", "EnemyB", "EnemyC"}, {}},
        {"hero and hostage, each evaluation would lose", survive, {"Hero", "Hostage"},
         {"Player was defeated", "The hostage was killed"}},
        {"everyone at once", mixed, {"EnemyA", "Hero", "EnemyB", "Hostage", "EnemyC"}, {"Player was defeated"}},
    };
    // Each case opens a world of its own, because defeats, reports and the rules set here would
    // otherwise carry over into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld f;
        f.Open("Scenes/Crowd.json");
        EventProbe* probe = EventProbe::Attach(f.w);
        c.flags.ApplyTo(WinConditions::Instance.get());
        auto* blast = f.w.Create("Blast")->AddComponent<Blast>();
        for (const char* v : c.victims) blast->targets.emplace_back(f.Named<Zorvan_Character>(v));
        f.gc()->ExecuteGame();
        // Armed only after execution has begun, so that the defeats count towards a decision. They
        // all land in the Update of the next frame.
        blast->armed = true;
        f.w.Frames(1);
        // The first defeat may already decide the level, yet the later targets must fall as well.
        // Without this check, a case could pass with a single victim.
        for (auto& t : blast->targets) EXPECT_FALSE(t->isAlive) << t->gameObject()->name << " survived the blast";

        f.w.Seconds(2.0);  // past both events, before any scene advance
        const size_t completes = f.AnalyticsCount("complete level0001"), fails = f.AnalyticsCount("fail level0001");
        // The sum catches both kinds of fault: the same result reported twice, and a win reported
        // next to a loss.
        EXPECT_EQ(completes + fails, 1u);
        EXPECT_EQ(probe->wins.size() + probe->losses.size(), 1u);
        if (c.reasons.empty()) {
            EXPECT_EQ(completes, 1u);
            EXPECT_EQ(probe->wins.size(), 1u);
        } else {
            EXPECT_EQ(fails, 1u);
            EXPECT_EQ(probe->losses.size(), 1u);
            // When hero and hostage fall together, either reason is accepted; the test fixes the
            // number of decisions, not which death supplies the text.
            EXPECT_NE(std::find(c.reasons.begin(), c.reasons.end(), f.gc()->loseDescription), c.reasons.end())
                << f.gc()->loseDescription;
        }
    }
}

// Restarts pressed on the restart button while a sequence runs.
TEST(LevelSequence, RestartRacesWithTheSequences) {
    struct Case {
        const char* name;
        bool win;
        double restartAfter;  // seconds after the decision
        size_t events;        // win or lose events raised
        const char* sceneAfter;
        int counterAfter;
    };
    // The 1.0 s mark divides the wins. A restart before it drops the win event and the advance,
    // while one after it leaves the advance at 2.5 s in force, even though the level has been
    // reloaded. A loss behaves differently: its event still arrives after an early restart.
    const std::vector<Case> cases = {
        {"restart 0.5 s after a win: no win event, no advance", true, 0.5, 0, "LevelA", 1},
        {"restart just before the win event", true, 0.9, 0, "LevelA", 1},
        {"restart 1.2 s after a win: the advance still comes", true, 1.2, 1, "LevelB", 2},
        {"restart 2.3 s after a win: the advance still comes", true, 2.3, 1, "LevelB", 2},
        {"restart 0.5 s after a loss: the lose event still comes", false, 0.5, 1, "LevelA", 1},
    };
    // Given in screen pixels, so it goes to TapPx directly and not through the camera like points
    // of the play plane.
    const Vector2 restartButton{460, 910};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld f;
        f.Open("Scenes/LevelA.json");
        EventProbe* probe = EventProbe::Attach(f.w);
        ShowPortals();
        f.gc()->ExecuteGame();
        const double t0 = f.now();
        if (c.win) {
            FlowWorld::DefeatEnemies();
        } else {
            FlowWorld::Defeat(f.hero());
        }
        // A tap takes two frames, one for the press and one for the release. Stopping two frames
        // short puts the release at restartAfter: for 0.9 s the wait ends at 0.9 s less two frames
        // and the tap uses up the rest.
        f.w.Seconds(c.restartAfter - 2 * f.frame());
        f.TapPx(restartButton);
        EXPECT_EQ(f.ActiveName(), "LevelA");
        EXPECT_EQ(f.gc()->state, GameState::planning) << "the reloaded level was not prepared";
        EXPECT_FALSE(f.portal1()->gameObject()->activeSelf());

        // Runs to a fixed 3.0 s after the decision, whenever the restart came. After a restart at
        // 1.2 s, that is 1.8 s more. Every case is thus judged past the advance at 2.5 s.
        f.w.Seconds(t0 + 3.0 - f.now());
        EXPECT_EQ((c.win ? probe->wins : probe->losses).size(), c.events);
        EXPECT_EQ(f.ActiveName(), c.sceneAfter);
        EXPECT_EQ(GameController::levelCounter, c.counterAfter);
        // The save belongs to the advance, so it is expected once where the counter reached 2 and
        // not at all elsewhere.
        EXPECT_EQ(LogTimes(f.w.log, "level counter and index saved").size(), c.counterAfter == 2 ? 1u : 0u);
        if (!c.win) {
            EXPECT_EQ(f.AnalyticsCount("fail level0001"), 1u);
            // Looked up only now, so this is the interface of the reloaded level and not the one
            // that was there at the defeat.
            ASSERT_NE(f.ui(), nullptr);
            EXPECT_TRUE(f.ui()->failPop->activeSelf()) << "the reloaded level's interface shows the loss";
            EXPECT_FALSE(f.portal1()->gameObject()->activeSelf());
        }
    }
}

TEST(LevelSequence, AnalyticsReportStartCompleteAndFailWithTheCounter) {
    FlowWorld f;
    f.Boot();
    // The whole list is compared, so an extra or repeated report from the loading scene would fail
    // here too.
    EXPECT_EQ(f.Analytics(), (std::vector<std::string>{"start level0001"}));
    f.WinLevel();
    ASSERT_EQ(f.ActiveName(), "LevelB");
    EXPECT_EQ(f.Analytics(), (std::vector<std::string>{"start level0001", "complete level0001", "start level0002"}));

    f.gc()->ExecuteGame();
    FlowWorld::Defeat(f.hero());
    f.w.Seconds(0.5);
    EXPECT_EQ(f.AnalyticsCount("fail level0002"), 0u);
    // 0.5 s and 0.6 s make 1.1 s, just past the lose event that sends the report, so Fail goes out
    // before the restart below.
    f.w.Seconds(0.6);
    f.gc()->RestartGame();
    f.w.Frames(2);
    // The restart adds a second start with the same number, because a loss leaves the counter at
    // 2.
    EXPECT_EQ(f.Analytics(), (std::vector<std::string>{"start level0001", "complete level0001", "start level0002",
                                                      "fail level0002", "start level0002"}));
}

TEST(LevelSequence, AnalyticsIdentifierIsTheCounterInAtLeastFourDigits) {
    // Short counters are padded with zeros, so 7 becomes 0007. Four digits is a minimum and not a
    // limit: 12345 must keep all five.
    const std::vector<std::pair<int, const char*>> cases = {
        {7, "start level0007"}, {42, "start level0042"}, {9999, "start level9999"}, {12345, "start level12345"}};
    for (auto [counter, expected] : cases) {
        SCOPED_TRACE(counter);
        FlowWorld f;
        engine::PlayerPrefs::SetInt("LevelCounter", counter);
        // Saved before the restart, so that the new run finds the counter in the store, as a
        // returning player's game would.
        engine::PlayerPrefs::Save();
        f.w.Restart();
        f.Open("Scenes/LevelA.json");
        EXPECT_EQ(f.Analytics(), (std::vector<std::string>{expected}));
    }
}

// A level that carries its own copy of the controller: the copy removes itself and the run keeps
// one subscription, one preparation and one report per level.
TEST(LevelSequence, SecondControllerInALaterSceneRemovesItself) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    GameController* first = f.gc();
    // Taken while there is one controller. The same count after the second scene shows that the
    // copy left no subscription behind.
    const size_t sceneSubscribers = engine::SceneManager::activeSceneChanged().subscriberCount();
    ASSERT_TRUE(f.w.Load("Scenes/SecondController.json"));
    f.w.Frames(2);
    EXPECT_EQ(f.gc(), first);
    EXPECT_EQ(engine::GameObject::Find("StrayController"), nullptr);
    EXPECT_EQ(engine::Object::FindObjectsOfType<GameController>(true).size(), 1u);
    EXPECT_EQ(engine::SceneManager::activeSceneChanged().subscriberCount(), sceneSubscribers);
    // Nothing has been won, so the counter is still 1 and both levels report the same identifier.
    // A surviving copy would have pushed the count above two.
    EXPECT_EQ(f.AnalyticsCount("start level0001"), 2u) << "one start for each of the two levels";

    EventProbe* probe = EventProbe::Attach(f.w);
    f.gc()->ExecuteGame();
    FlowWorld::DefeatEnemies();
    // Past the win event at 1.0 s but short of the advance at 2.5 s. No save from the advance has
    // happened yet, so the single save counted below must come from the pause.
    f.w.Seconds(1.2);
    EXPECT_EQ(probe->wins.size(), 1u);
    EXPECT_EQ(f.AnalyticsCount("complete level0001"), 1u);
    engine::Application::NotifyPause(true);
    EXPECT_EQ(LogTimes(f.w.log, "level counter and index saved").size(), 1u) << "one saver answers the pause";
}

// A hostage's win reaction is subscribed per level; the restarted level's hostage must be the
// only one that reacts, and nothing reaches the destroyed one.
TEST(LevelSequence, HostageRemovedByRestartLeavesNoLiveSubscription) {
    FlowWorld f;
    f.Open("Scenes/LevelB.json");
    Zorvan_Hostage* before = f.Named<Zorvan_Hostage>("Hostage");
    // The reference reads as empty once its object is destroyed, which makes it fit for the check
    // after the restart; the raw pointer must not be used from then on.
    const engine::Ref<Zorvan_Hostage> oldHostage(before);
    f.gc()->RestartGame();
    f.w.Frames(2);
    ASSERT_FALSE(oldHostage) << "the restart kept the old hostage";
    Zorvan_Hostage* hostage = f.Named<Zorvan_Hostage>("Hostage");
    ASSERT_NE(hostage, nullptr);
    // The hostage has to start out active, or the check that the win made it inactive would prove
    // nothing.
    ASSERT_TRUE(hostage->isActive);

    f.gc()->ExecuteGame();
    FlowWorld::DefeatEnemies();
    // Just past the win event at 1.0 s, and well before the advance would replace this hostage
    // with the next level's characters.
    f.w.Seconds(1.1);
    EXPECT_FALSE(hostage->isActive) << "the live hostage did not react to the win";
    f.w.Frames(30);
    EXPECT_TRUE(hostage->animator->GetCurrentAnimatorStateInfo(0).IsName("Cheer"));
    EXPECT_EQ(ErrorCount(f.w.log), 0u);
    // Only the interface stays subscribed: the hostage let go after reacting, the old one is gone.
    EXPECT_EQ(f.gc()->WinEvent.subscriberCount(), 1u);
}

}  // namespace
}  // namespace zorvan::test::flow

namespace zorvan::test::flow {
namespace {

// A level that cannot be read, reached by a win, is reported and the next level opens; the index
// the win stored names the broken level, and every later start still opens a level.
TEST(LevelSequence, AWinIntoALevelThatCannotBeReadOpensTheNextAndTheGameStillStarts) {
    // The position in this list is the build index: LevelA is 1, Broken is 2 and LevelB is 3. The
    // copy is declared before the world, so it is destroyed after it and the files stay in place
    // while the world runs.
    AssetsCopy copy({"Scenes/Loading.json", "Scenes/LevelA.json", "Scenes/Broken.json", "Scenes/LevelB.json"});
    // The text stops in the middle of an object, so it is not valid JSON and reading the scene
    // must fail.
    copy.Write("Scenes/Broken.json", "{\"objects\": [{\"name\": \"Half\", ");
    FlowWorld f(copy.path());
    f.Boot();
    ASSERT_EQ(f.ActiveName(), "LevelA");
    f.WinLevel();
    f.w.Frames(2);
    EXPECT_EQ(f.ActiveName(), "LevelB") << "the win did not go on past the broken level";
    EXPECT_EQ(f.gc()->state, GameState::planning);
    // The counter counts wins and not scenes, so passing over the broken level raises it by one
    // only, from 1 to 2.
    EXPECT_EQ(GameController::levelCounter, 2);
    EXPECT_TRUE(f.w.log.Contains("Scene 'Scenes/Broken.json' could not be loaded; opening 'Scenes/LevelB.json' instead"));
    EXPECT_FALSE(f.w.rt().quitRequested);
    EXPECT_EQ(f.store().Get("SceneIndex"), 2) << "the win saved the level it asked for";

    // The store survives the restart with index 2 in it, so the second start asks for the broken
    // level again and must fall through to LevelB by itself.
    f.w.Restart();  // the next start of the game, with the broken level saved
    f.Boot();
    EXPECT_EQ(f.ActiveName(), "LevelB");
    EXPECT_EQ(f.gc()->state, GameState::planning);
}

}  // namespace
}  // namespace zorvan::test::flow
