// The level interface: the label, Play, the win and fail popups, their buttons, and the scene
// checks that catch a popup built without its parts.
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/fx/ParticleSystem.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentError.h"
#include "engine/scene/SceneReader.h"
#include "tests/game/flow/FlowWorld.h"

namespace zorvan::test::flow {
namespace {

// LevelUI.json lays its buttons out in screen pixels.
const Vector2 kPlay{270, 80}, kRestart{460, 910}, kRetry{270, 340};

// A snapshot of the interface that one EXPECT_EQ can check whole: the defaulted equality compares
// all four flags. The tests fill it by position, so the order play, restart, win, fail must stay
// as it is.
struct Shown {
    bool play, restart, win, fail;
    bool operator==(const Shown&) const = default;
};
// Lets a failed comparison print the flags by name; bools print as 0 and 1, so the planning layout
// reads {play 1, restart 1, win 0, fail 0}.
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "{play " << s.play << ", restart " << s.restart << ", win " << s.win << ", fail " << s.fail << "}";
}
// Asks for the controller on each call instead of keeping a pointer, so it can be used again after
// a level reload. It reads each object's own active flag and dereferences all four, so none of
// them may be destroyed.
Shown Showing() {
    Zorvan_UIController* ui = FlowWorld::ui();
    return {ui->playButton->activeSelf(), ui->restartButton->activeSelf(), ui->winPop->activeSelf(), ui->failPop->activeSelf()};
}
// Both buttons up and both popups hidden. A level started through ExecuteGame() instead of the
// button still shows this until a popup arrives.
const Shown kPlanning{true, true, false, false};

TEST(LevelUi, LabelShowsTheCounterUnpadded) {
    const std::vector<std::pair<int, const char*>> cases = {{1, "Level 1"}, {7, "Level 7"}, {12, "Level 12"}, {1000, "Level 1000"}};
    for (auto [counter, label] : cases) {
        SCOPED_TRACE(counter);
        FlowWorld f;
        engine::PlayerPrefs::SetInt("LevelCounter", counter);
        engine::PlayerPrefs::Save();
        // The counter is written and saved before this restart, so the boot that follows has to
        // take it from the stored preferences.
        f.w.Restart();
        f.Boot();
        EXPECT_EQ(f.ui()->levelLabel->text, label);
        EXPECT_EQ(Showing(), kPlanning);
    }
}

TEST(LevelUi, PlayHidesItselfAndRunsTheLevel) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    EXPECT_EQ(f.gc()->state, GameState::planning);
    f.TapPx(kPlay);
    EXPECT_EQ(f.gc()->state, GameState::execute);
    // Play takes only itself away; Restart stays usable while the level runs.
    EXPECT_EQ(Showing(), (Shown{false, true, false, false}));
    EXPECT_FALSE(f.portal1()->gameObject()->activeSelf()) << "the tap on Play reached the portals";
    f.w.Seconds(1.0);
    EXPECT_EQ(f.gc()->state, GameState::execute) << "Play alone decided the level";
    EXPECT_EQ(f.ui()->levelLabel->text, "Level 1");
}

// Play pressed through code, so the win popup's own hiding of Play is visible.
TEST(LevelUi, WinPopupComesAfterOneSecondAndKeepsRestart) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    f.gc()->ExecuteGame();
    FlowWorld::DefeatEnemies();
    // 0.95 and then 0.1 seconds put the checks at 0.95 and 1.05, on either side of the one-second
    // delay.
    f.w.Seconds(0.95);
    EXPECT_EQ(Showing(), kPlanning) << "the interface changed before the win event";
    f.w.Seconds(0.1);
    // Play was still up at the check before, so it is the popup that hides it here.
    EXPECT_EQ(Showing(), (Shown{false, true, true, false}));
    EXPECT_EQ(f.ui()->confettiParentL->particleCount(), 15);
    EXPECT_EQ(f.ui()->confettiParentR->particleCount(), 15);
    EXPECT_EQ(f.ui()->levelLabel->text, "Level 1");
}

TEST(LevelUi, FailPopupShowsTheReasonAndOnlyTheRetryButton) {
    struct Case {
        const char* scene;
        // Called only after the scene is open, because the objects it looks up by name belong to
        // that scene.
        std::function<void()> lose;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"Scenes/LevelA.json", [] { FlowWorld::Defeat(FlowWorld::hero()); }, "Player was defeated"},
        {"Scenes/LevelB.json", [] { FlowWorld::Defeat(FlowWorld::Named<Zorvan_Hostage>("Hostage")); }, "The hostage was killed"},
        {"Scenes/LevelB.json",
         [] {
             // VillainB is switched off without being defeated, so when VillainA falls there is
             // still an enemy who got away. With preventEnemyEscape set, that counts as a loss
             // instead of a win.
             WinConditions::Instance->preventEnemyEscape = true;
             FlowWorld::Named<Zorvan_Enemy>("VillainB")->gameObject()->SetActive(false);
             FlowWorld::Defeat(FlowWorld::Named<Zorvan_Enemy>("VillainA"));
         },
         "The criminal has escaped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        FlowWorld f;
        f.Open(c.scene);
        // Kept by value before the loss, to show that the retry opens the same level again.
        const std::string level = f.ActiveName();
        f.gc()->ExecuteGame();
        c.lose();
        // The state changes at once; only the popup waits for the second to pass.
        ASSERT_EQ(f.gc()->state, GameState::lost);
        f.w.Seconds(0.95);
        EXPECT_EQ(Showing(), kPlanning);
        f.w.Seconds(0.1);
        // Unlike the win popup, the fail popup hides Restart too, which leaves its own retry
        // button as the way on.
        EXPECT_EQ(Showing(), (Shown{false, false, false, true}));
        EXPECT_EQ(UITextInstance::instance->textField->text, c.reason);
        ASSERT_NE(f.ui()->failRetryButton.get(), nullptr);
        // The button sits inside the popup, so its own flag is not enough: activeInHierarchy also
        // needs the popup above it to be active.
        EXPECT_TRUE(f.ui()->failRetryButton->activeInHierarchy());

        f.TapPx(kRetry);
        f.w.Frames(1);
        EXPECT_EQ(f.ActiveName(), level);
        EXPECT_EQ(f.gc()->state, GameState::planning);
        EXPECT_EQ(Showing(), kPlanning) << "the retried level starts with a fresh interface";
        // A loss followed by a retry does not move the player's progress on.
        EXPECT_EQ(GameController::levelCounter, 1);
    }
}

TEST(LevelUi, RestartButtonReloadsTheLevelDuringPlanning) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    // A tap on the play plane shows the first portal, so that finding it hidden after the restart
    // proves something.
    f.Tap({-1, 1, 0});
    ASSERT_TRUE(f.portal1()->gameObject()->activeSelf());
    // Kept only to compare addresses after the reload; it must not be dereferenced once the old
    // level is gone.
    Zorvan_UIController* before = f.ui();
    // Attached before the tap so that it hears the scene change, which is counted before another
    // frame runs. The reload itself is checked one frame later.
    EventProbe* probe = EventProbe::Attach(f.w);
    f.TapPx(kRestart);
    EXPECT_EQ(probe->sceneChanges.size(), 1u);
    f.w.Frames(1);
    EXPECT_NE(f.ui(), before);
    EXPECT_EQ(f.gc()->state, GameState::planning);
    // The new level's controller must point at the new level's objects, and its enemy list must
    // hold that one villain and not the old one as well.
    EXPECT_EQ(f.gc()->player.get(), f.hero()) << "the controller kept the unloaded level's avatar";
    EXPECT_EQ(f.gc()->playerController.get(), f.input());
    EXPECT_EQ(f.gc()->allEnemies.size(), 1u);
    EXPECT_EQ(f.gc()->allEnemies[0].get(), f.Named<Zorvan_Enemy>("Villain"));
    EXPECT_FALSE(f.portal1()->gameObject()->activeSelf()) << "a restart hides the portals";
    // One start for the first opening and one for the restart.
    EXPECT_EQ(f.AnalyticsCount("start level0001"), 2u);
}

// ShowGameplayPhase() puts the planning layout back over a shown fail popup, but changes nothing
// when the win popup no longer exists.
TEST(LevelUi, GameplayPhaseNeedsTheWinPopup) {
    for (bool destroyWinPopup : {false, true}) {
        SCOPED_TRACE(destroyWinPopup ? "win popup destroyed" : "win popup present");
        FlowWorld f;
        f.Open("Scenes/LevelA.json");
        Zorvan_UIController* ui = f.ui();
        ui->ShowFail();  // a loss on screen
        ASSERT_EQ(Showing(), (Shown{false, false, false, true}));
        if (destroyWinPopup) {
            engine::Object::Destroy(ui->winPop.get());
            // The destruction is given a frame to take effect; after it the controller's reference
            // to the popup tests as false.
            f.w.Frames(1);
            ASSERT_FALSE(ui->winPop);
        }
        ui->ShowGameplayPhase();
        // Built by hand because Showing() would dereference the win popup, which is gone in the
        // second round. Its slot is fixed at false in both rounds.
        const Shown now{ui->playButton->activeSelf(), ui->restartButton->activeSelf(), false, ui->failPop->activeSelf()};
        EXPECT_EQ(now, destroyWinPopup ? (Shown{false, false, false, true}) : kPlanning);
    }
}

// Disabling the interface lets go of the events for good: enabling it again does not subscribe.
TEST(LevelUi, DisabledInterfaceStopsFollowingTheLevel) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    // One subscriber at the start makes the drop to zero below meaningful.
    ASSERT_EQ(f.gc()->WinEvent.subscriberCount(), 1u);
    f.ui()->set_enabled(false);
    EXPECT_EQ(f.gc()->WinEvent.subscriberCount(), 0u);
    EXPECT_EQ(f.gc()->LoseEvent.subscriberCount(), 0u);
    EXPECT_EQ(f.gc()->SceneChange.subscriberCount(), 0u);
    f.ui()->set_enabled(true);
    f.w.Frames(1);
    EXPECT_EQ(f.gc()->WinEvent.subscriberCount(), 0u);
    f.gc()->ExecuteGame();
    FlowWorld::DefeatEnemies();
    // 1.2 seconds is past the one-second delay, so a popup that was still subscribed would be up
    // by now.
    f.w.Seconds(1.2);
    EXPECT_FALSE(f.ui()->winPop->activeSelf());
}

TEST(LevelUi, SecondInterfaceRemovesItselfAndSubscribesNothing) {
    FlowWorld f;
    f.Open("Scenes/TwoUIs.json");
    f.w.Frames(1);
    EXPECT_EQ(engine::Object::FindObjectsOfType<Zorvan_UIController>(true).size(), 1u);
    EXPECT_EQ(f.ui()->gameObject()->name, "LevelUI");
    EXPECT_EQ(engine::GameObject::Find("LevelUI2"), nullptr);
    // Exactly one subscriber on each event: the second interface added none, and its removal did
    // not take away the first one's.
    EXPECT_EQ(f.gc()->WinEvent.subscriberCount(), 1u);
    EXPECT_EQ(f.gc()->LoseEvent.subscriberCount(), 1u);
    EXPECT_EQ(f.gc()->SceneChange.subscriberCount(), 1u);
    f.gc()->ExecuteGame();
    FlowWorld::DefeatEnemies();
    f.w.Seconds(1.1);
    // The interface that remains still answers the win event.
    EXPECT_TRUE(f.ui()->winPop->activeSelf());
}

// A minimal interface scene; `retry` and `reason` say whether the fail popup has its retry
// button and whether the scene has the reason text.
std::string InterfaceScene(bool retry, bool reason) {
    // The components shared by Play, Restart and the retry button; the text around each use opens
    // and closes the array.
    const std::string button = R"({"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"})";
    std::string failChildren;
    if (retry) failChildren += R"({"name": "FailRetryButton", "components": [)" + button + "]}";
    if (reason) {
        // The comma is needed only when the retry button came first, since JSON allows none at the
        // start of an array. With both parts left out the children array is simply empty.
        if (!failChildren.empty()) failChildren += ", ";
        failChildren += R"({"name": "Reason", "components": [{"type": "RectTransform"}, {"type": "Text", "id": "reason"},
                              {"type": "UITextInstance", "textField": {"ref": "reason"}}]})";
    }
    // The controller refers to its parts by id, and those ids are declared further down among the
    // children, so the two must be changed together. Both popups start inactive.
    return R"({"objects": [{"name": "UI",
      "components": [{"type": "Canvas"}, {"type": "Zorvan_UIController", "playButton": {"ref": "play"}, "winPop": {"ref": "win"},
                      "failPop": {"ref": "fail"}, "restartButton": {"ref": "restart"}, "levelLabel": {"ref": "label"}}],
      "children": [
        {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "id": "label"}]},
        {"name": "Play", "id": "play", "components": [)" +
           button + R"(]},
        {"name": "Restart", "id": "restart", "components": [)" +
           button + R"(]},
        {"name": "WinPopup", "id": "win", "active": false},
        {"name": "FailPopup", "id": "fail", "active": false, "children": [)" +
           failChildren + "]}]}]}";
}

// A popup without its parts is a content fault the game survives: the level loads, and only the
// check (as `zorvan check` reads a scene) reports the parts, as warnings.
TEST(LevelUi, SceneCheckReportsAFailPopupWithoutItsParts) {
    struct Case {
        const char* name;
        bool retry, reason;
        // One entry for each expected warning, so its size is also the number of faults the check
        // must find.
        std::vector<std::string> reported;  // parts of the warnings
    };
    const std::vector<Case> cases = {
        {"complete", true, true, {}},
        {"no retry button", false, true, {"FailRetryButton"}},
        {"no reason text", true, false, {"UITextInstance"}},
        {"neither", false, false, {"FailRetryButton", "UITextInstance"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssetsCopy copy;
        copy.Write("Scenes/Interface.json", InterfaceScene(c.retry, c.reason));
        TestWorld w(copy.path());
        engine::ContentErrors errors;
        // The ordinary load has to succeed in all four cases, even with both parts absent.
        EXPECT_TRUE(w.rt().module<engine::SceneLoader>()->LoadNowByPath("Scenes/Interface.json", &errors)) << engine::FormatErrors(errors);

        engine::SceneReader reader(*w.rt().module<engine::AssetDatabase>(), w.rt().settings());
        reader.thorough = true;
        // The check reads into a scene of its own, which is destroyed once the faults have been
        // collected in `found`.
        const int staging = w.rt().world().CreateScene("check", "Scenes/Interface.json", -1, false);
        std::vector<engine::GameObject*> roots;
        engine::ContentErrors found;
        reader.ReadScene("Scenes/Interface.json", staging, roots, found);
        w.rt().world().DestroyScene(staging);
        const std::string text = engine::FormatErrors(found);
        // Comparing the count as well as the text catches extra faults: "complete" must give none
        // and "neither" exactly two.
        EXPECT_EQ(found.size(), c.reported.size()) << text;
        for (const std::string& part : c.reported) EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
        for (auto& e : found) {
            EXPECT_TRUE(e.warning) << e.ToString();
            EXPECT_NE(e.file.find("Interface.json"), std::string::npos) << e.ToString();
        }
    }
}

// A level whose fail popup has no retry button loads and plays: one line names the missing child,
// and a loss still shows the popup with its reason.
TEST(LevelUi, AFailPopupWithoutItsRetryButtonLogsOnceAndTheLevelPlays) {
    AssetsCopy copy;
    std::ifstream in(FlowAssets() + "/Prefabs/LevelUI.json");
    nlohmann::json ui = nlohmann::json::parse(in);
    bool removed = false;
    // A std::function because the lambda calls itself, which a plain auto lambda cannot do by
    // name. It searches the tree depth first and skips objects without children.
    std::function<void(nlohmann::json&)> drop = [&](nlohmann::json& o) {
        if (!o.contains("children")) return;
        auto& kids = o["children"];
        for (size_t i = 0; i < kids.size(); ++i) {
            if (kids[i].value("name", "") == "FailRetryButton") {
                kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                // Erasing shifts the later elements, so this list is not scanned further. The
                // callers go on with their own lists, so a child of the same name elsewhere would
                // be removed too.
                return;
            }
            drop(kids[i]);
        }
    };
    drop(ui["root"]);
    // Stops here when the prefab held no such child, since the rest would then run on an unchanged
    // interface.
    ASSERT_TRUE(removed);
    copy.Write("Prefabs/LevelUI.json", ui.dump(2));
    FlowWorld f(copy.path());
    f.Open("Scenes/LevelA.json");
    // Counted here after loading and again after the loss; both give one, so showing the popup
    // adds no second line.
    EXPECT_EQ(LogTimes(f.w.log, "has no child named FailRetryButton").size(), 1u);
    f.gc()->ExecuteGame();
    FlowWorld::Defeat(FlowWorld::hero());
    f.w.Seconds(1.1);
    EXPECT_EQ(f.gc()->state, GameState::lost);
    EXPECT_TRUE(f.ui()->failPop->activeSelf());
    EXPECT_EQ(UITextInstance::instance->textField->text, "Player was defeated");
    EXPECT_EQ(LogTimes(f.w.log, "has no child named FailRetryButton").size(), 1u) << "said once";
}

// The command-line check reads every scene of a project and reports the same faults.
TEST(LevelUi, CheckCommandReportsTheFaultyInterface) {
    AssetsCopy copy;
    copy.Write("Scenes/Interface.json", InterfaceScene(false, false));
    // The quotes keep a path with spaces in one piece, and 2>&1 brings the error stream into the
    // pipe, because popen reads only standard output.
    const std::string cmd = std::string("'") + ZORVAN_BINARY + "' check --assets '" + copy.path() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    // Appends by length, as fread does not end the buffer with a null; a count of zero ends the
    // loop.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    // This is the wait status and not the bare exit code, so it is only compared with zero:
    // warnings alone must make the command fail.
    const int status = pclose(p);
    EXPECT_NE(status, 0) << out;
    // The fixture's other small levels have warnings of their own (no ground); this file has two.
    std::vector<std::string> mine;
    std::istringstream lines(out);
    // rfind with position 0 can match only at the start of the line, so a line that names the file
    // further in is not counted.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Scenes/Interface.json", 0) == 0) mine.push_back(line);
    // An ASSERT, because the next checks index both entries. They also fix the order: the retry
    // button first, then the reason text.
    ASSERT_EQ(mine.size(), 2u) << out;
    EXPECT_NE(mine[0].find("warning: the fail popup 'FailPopup' has no child named \"FailRetryButton\""), std::string::npos) << out;
    EXPECT_NE(mine[1].find("warning: the level UI has no UITextInstance"), std::string::npos) << out;
    EXPECT_NE(out.find(" warnings)\n"), std::string::npos) << "the summary counts the warnings\n" << out;
}

}  // namespace
}  // namespace zorvan::test::flow
