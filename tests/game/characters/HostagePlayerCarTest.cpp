// Hostages, the player avatar and the getaway car through real frames, with the level's rules.
#include <gtest/gtest.h>

#include "Scripts/Zorvan/GetAwayCar.h"
#include "Scripts/Zorvan/WinConditions.h"
#include "engine/animation/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Vibration.h"
#include "tests/game/hazards/PlayLevel.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::play;

namespace {

// With a length scale of 40 the ground reaches from x = -20 to 20 for a platform one unit long at
// scale 1, which leaves room for a hero waiting at -12 as well as for the car at 4.
Json Ground() { return Place("Prefabs/Level/Platform.json", "Ground", {0, -0.25f, 0}, {{"scale", {40, 0.5, 6}}}); }

// Turned to +x, the character runs at 2 units per second towards the car or the brute. The fields
// are set through Zorvan_Character, so hostages, enemies and the player can all be made to run in
// the same way.
Json Runner(const std::string& templatePath, const std::string& name, float x) {
    return Place(templatePath, name, {x, 0, 0},
                 {{"rotation", {0, 90, 0}},
                  {"overrides", Json::array({{{"component", "Zorvan_Character"}, {"fields", {{"behavior", "RunForward"}, {"speed", 2}}}}})}});
}

// The car stands at x = 4, in the path of the runners, who start at x = 0 or further left. whoRuns
// is the one setting that varies: the kind of character the car waits for.
Json Car(const std::string& whoRuns) {
    return Place("Prefabs/GetAwayCar.json", "GetAwayCar", {4, 0, 0},
                 {{"overrides", Json::array({{{"component", "GetAwayCar"}, {"fields", {{"whoRuns", whoRuns}}}}})}});
}

// Reads the state the car's animator is in now. A newly requested state may not show until the
// animator has been updated, so the tests run a frame between a boarding and a positive answer.
bool DrivingOff(Level& level) { return level.Get<Animator>("GetAwayCar")->GetCurrentAnimatorStateInfo(0).IsName("Action"); }

TEST(GetAwayCar, TheLastOfTwoHostagesBoardingSendsTheCarOffAndWins) {
    // Second starts 3 units behind First and arrives about 1.5 s later, which leaves time to look
    // at the level with one hostage aboard. The hero stands far behind both, away from the car.
    Level level(LevelScene(Json::array({Ground(), Car("hostages"), Place("Prefabs/Play/Player.json", "Hero", {-12, 0, 0}),
                                        Runner("Prefabs/Play/Hostage.json", "First", 0), Runner("Prefabs/Play/Hostage.json", "Second", -3)}),
                           {{"hostageEscape", true}}));
    ASSERT_TRUE(level.loaded());
    // The game objects are kept, not looked up again later, because boarding makes them inactive.
    GameObject* first = level.Find("First");
    GameObject* second = level.Find("Second");
    auto* car = level.Get<GetAwayCar>("GetAwayCar");
    level.Play();
    // One frame after Play the controller's list has to hold both hostages. The car must refer to
    // that very list and not to a copy, or the two could disagree after a boarding.
    level.Frames(1);
    ASSERT_EQ(level.gc()->allHostages.size(), 2u);
    EXPECT_TRUE(car->allHostages.SameListAs(level.gc()->allHostages)) << "the car shares the controller's list";

    ASSERT_TRUE(level.RunUntil([&] { return !first->activeSelf(); }, 3.0));
    EXPECT_TRUE(second->activeSelf());
    EXPECT_EQ(level.gc()->allHostages.size(), 1u);
    EXPECT_FALSE(DrivingOff(level)) << "it waits for the second";
    EXPECT_EQ(level.gc()->state, GameState::execute);

    // The list and the state are read with no further frame after the boarding is seen, so the win
    // cannot depend on a later update.
    ASSERT_TRUE(level.RunUntil([&] { return !second->activeSelf(); }, 3.0));
    EXPECT_TRUE(level.gc()->allHostages.empty());
    EXPECT_EQ(level.gc()->state, GameState::won) << "the rules were evaluated at once";
    level.Frames(1);
    EXPECT_TRUE(DrivingOff(level));
    // Boarding hides a hostage without defeating it, so an escaped hostage still counts as alive.
    EXPECT_TRUE(level.Get<Zorvan_Hostage>("Second")->isAlive);
}

// Whoever the car waits for vanishes into it; the level's rules then see them escaped.
TEST(GetAwayCar, WhoeverTheCarIsForEscapesAndTheRulesSeeIt) {
    struct Case {
        const char* whoRuns;
        const char* runnerTemplate;
        Json rules;
        // Stands for two results that belong together: the runner vanishes into the car, and the
        // car drives off.
        bool boards;
        GameState state;
        const char* loseDescription;
    };
    // In the third case an enemy runs into the player's car: it must stay visible, the car must
    // stay, and preventEnemyEscape must not see an escape.
    const std::vector<Case> cases = {
        {"enemies", "Prefabs/Play/Enemy.json", {{"preventEnemyEscape", true}}, true, GameState::lost, "The criminal has escaped"},
        {"player", "Prefabs/Play/Player.json", {{"playerEscape", true}}, true, GameState::won, ""},
        {"player", "Prefabs/Play/Enemy.json", {{"preventEnemyEscape", true}}, false, GameState::execute, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.whoRuns) + " car, " + c.runnerTemplate + " runs in");
        Json objects = Json::array({Ground(), Car(c.whoRuns), Runner(c.runnerTemplate, "Runner", 0)});
        // Gives the level a hero when the runner is not the player itself, so each case has
        // exactly one. The conversion to std::string makes this compare text and not pointers.
        if (std::string(c.runnerTemplate) != "Prefabs/Play/Player.json") objects.push_back(Place("Prefabs/Play/Player.json", "Hero", {-12, 0, 0}));
        Level level(LevelScene(objects, c.rules));
        ASSERT_TRUE(level.loaded());
        GameObject* runner = level.Find("Runner");
        // Fetched by the base type, since the runner is an enemy in some cases and the player in
        // another.
        auto* character = runner->GetComponent<Zorvan_Character>();
        level.Play();
        // At speed 2 the runner can cover 6 units in 3 s, more than the 4 to the car.
        level.Seconds(3.0);
        // Needed above all for the case without boarding, which would also pass if the runner had
        // got stuck on the way.
        EXPECT_GT(runner->transform()->position().x, 2.0f) << "it reached the car";
        EXPECT_EQ(!runner->activeSelf(), c.boards);
        EXPECT_TRUE(character->isAlive);
        EXPECT_EQ(level.gc()->state, c.state);
        EXPECT_EQ(level.gc()->loseDescription, c.loseDescription);
        level.Frames(1);
        EXPECT_EQ(DrivingOff(level), c.boards);
    }
}

// The shipped brute's reach is tagged ShootThrough; the avatar reacts to an object tagged Enemy.
// The brute switches its reach off in its own callback, and the engine then drops what is left of
// that contact, so the hero is created first: its side of the contact is heard first. The brute's
// own danger zone is switched off here, so that only the reach's tag decides.
void RunIntoTheBrute(bool heroFirst, const char* reachTag, bool danger) {
    // The overrides address child objects by path: one sets the tag of the reach, the other makes
    // the danger zone inactive. The brute stays otherwise as shipped, so its strike follows as
    // usual.
    Json brute = Place("Prefabs/Characters/EnemyMelee.json", "Brute", {2, 0, 0},
                       {{"rotation", {0, -90, 0}},
                        {"overrides", Json::array({{{"path", "MeleeZone"}, {"tag", reachTag}}, {{"path", "DangerZone"}, {"active", false}}})}});
    Json runner = Runner("Prefabs/Play/Player.json", "Hero", -1);
    // The order in the array is the order of creation, and so decides whose side of the contact is
    // heard first.
    Level level(LevelScene(heroFirst ? Json::array({Ground(), runner, brute}) : Json::array({Ground(), brute, runner})));
    // A fatal assertion in this helper ends the helper and not the calling test, so a caller's
    // loop goes on with its next tag.
    ASSERT_TRUE(level.loaded());
    auto* hero = level.Get<RecordingPlayer>("Hero");
    auto* reach = level.Get<Zorvan_Enemy>("Brute")->meleeTrigger.get();
    level.Play();
    // The brute switches its reach off on contact, which makes this the earliest moment a test can
    // notice that the two have met.
    ASSERT_TRUE(level.RunUntil([&] { return !reach->enabled(); }, 3.0)) << "the hero reached the brute";
    // Checked before more time passes, while the blow is still to come: the next line confirms
    // that no defeat has arrived.
    EXPECT_EQ(hero->animator->GetCurrentAnimatorStateInfo(0).IsName("Danger"), danger);
    EXPECT_TRUE(hero->defeats.empty());
    // Half a second is longer than the brute's 0.3 s pause between contact and blow.
    level.Seconds(0.5);
    ASSERT_EQ(hero->defeats.size(), 1u) << "the brute strikes anyway";
    EXPECT_FALSE(hero->isAlive);
}

TEST(PlayerAvatar, TouchingAnEnemysTriggerPlaysDangerBeforeTheBlow) {
    // The tag makes the whole difference: with Enemy the hero shows Danger, with ShootThrough it
    // does not, and the blow follows in both runs.
    for (const char* reachTag : {"Enemy", "ShootThrough"}) {
        SCOPED_TRACE(std::string("reach tagged ") + reachTag);
        RunIntoTheBrute(true, reachTag, std::string(reachTag) == "Enemy");
    }
}

// The brute's callback switches its reach off; the hero must still hear the same contact, or
// "Danger" would depend on which of the two was created first.
TEST(PlayerAvatar, DangerDoesNotDependOnWhichSideOfTheContactIsHeardFirst) {
    // The same run as the Enemy case above with the creation order reversed, and the same result
    // is expected.
    RunIntoTheBrute(false, "Enemy", true);
}

// The shipped villains make the hero show "Danger" when they reach it, melee or not, and the hero
// still takes the brute's blow.
TEST(PlayerAvatar, AShippedVillainReachingTheHeroMakesItShowDanger) {
    // The brute kills the hero and the gunman does not, but Danger is expected from both.
    struct Case {
        const char* villain;
        bool strikes;
    };
    for (const Case& c : {Case{"Prefabs/Characters/EnemyMelee.json", true}, Case{"Prefabs/Characters/EnemyRanged.json", false}}) {
        SCOPED_TRACE(c.villain);
        // The gunman holds his fire, so the hero runs into him.
        const Json holdFire = Json::array({{{"component", "Zorvan_Enemy"}, {"fields", {{"rangedAttackTimer", 100}}}}});
        Level level(LevelScene(Json::array({Ground(), Runner("Prefabs/Characters/Player.json", "Hero", -1),
                                            Place(c.villain, "Villain", {2, 0, 0}, {{"rotation", {0, -90, 0}}, {"overrides", holdFire}})})));
        ASSERT_TRUE(level.loaded());
        auto* hero = level.Get<Zorvan_Player>("Hero");
        level.Play();
        // Remembers that Danger was seen at some point, since the hero may have left that state by
        // the time the run ends.
        bool danger = false;
        // The result is left unchecked on purpose: with the gunman the hero survives, so the
        // condition stays false and the run lasts its full 4 s. The checks after it judge both
        // cases.
        level.RunUntil(
            [&] {
                // Danger counts while the hero lives, so a state seen after the blow cannot
                // satisfy the test.
                if (hero->isAlive && hero->animator->GetCurrentAnimatorStateInfo(0).IsName("Danger")) danger = true;
                return danger && !hero->isAlive;
            },
            4.0);
        EXPECT_TRUE(danger) << "the hero never showed Danger while alive";
        EXPECT_EQ(!hero->isAlive, c.strikes);
    }
}

// A shot at a villain from the front passes its reach and its danger zone and strikes the body.
TEST(PlayerAvatar, ShotsPassAVillainsReachAndDangerZone) {
    for (const char* villain : {"Prefabs/Characters/EnemyMelee.json", "Prefabs/Characters/EnemyRanged.json"}) {
        SCOPED_TRACE(villain);
        // The aim point lies inside the villain's x position at the shot's own height of 1.2, so
        // the shot flies level towards +x and meets the villain from the front. The 4 units take
        // 0.4 s at speed 10, well within the 1.5 s allowed below.
        Level level(LevelScene(Json::array({
            Ground(),
            Place(villain, "Villain", {2, 0, 0}, {{"rotation", {0, -90, 0}}}),
            {{"name", "Aim"}, {"id", "aim"}, {"position", {2, 1.2, 0}}},
            Place("Prefabs/Hazards/Shot.json", "Shot", {-2, 1.2f, 0},
                  {{"active", false},
                   {"overrides", Json::array({{{"component", "Zorvan_Obstacle_Projectile"},
                                               {"fields", {{"target", {{"ref", "aim"}}}, {"speed", 10}, {"autoDestroyTime", 0}}}}})}}),
        })));
        ASSERT_TRUE(level.loaded());
        auto* enemy = level.Get<Zorvan_Enemy>("Villain");
        level.Play();
        // The shot is placed inactive and set going after Play, so its flight starts with the
        // level already running.
        level.Find("Shot")->SetActive(true);
        ASSERT_TRUE(level.RunUntil([&] { return !enemy->isAlive; }, 1.5)) << "the shot stopped before the body";
        // The shot is removed once it has struck, so looking it up by name finds nothing.
        EXPECT_EQ(level.Find("Shot"), nullptr);
    }
}

// The avatar's defeat asks for the rules twice: once in the base defeat, once after it. The
// vibration of the defeat, which comes between the two, loosens the rules to tell them apart.
TEST(PlayerAvatar, ADefeatedAvatarAsksForTheRulesTwice) {
    Level level(LevelScene(Json::array({Ground(), Place("Prefabs/Play/Player.json", "Hero", {-2, 0, 0}),
                                        Place("Prefabs/Play/Enemy.json", "Foe", {2, 0, 0})}),
                           {{"eliminateEnemies", true}}));
    ASSERT_TRUE(level.loaded());
    level.Play();
    level.Frames(2);
    // Asking for the rules by hand first shows that they leave the level open while the foe
    // stands, so a later win must come from the change made in the callback.
    level.gc()->CheckWinCondition();
    ASSERT_EQ(level.gc()->state, GameState::execute) << "the foe stands";
    std::vector<GameState> statesAtVibration;
    // The callback refers to the level and the vector by reference, so both have to live until the
    // defeat has been handled; they last to the end of the test.
    Runtime::current().module<HapticsDevice>()->onVibrate.Subscribe(nullptr, std::function<void(int)>([&](int) {
        statesAtVibration.push_back(level.gc()->state);
        // With this rule gone none is left to hold the level back, so the next evaluation wins. A
        // single evaluation before the vibration would leave the state at execute.
        WinConditions::Instance->eliminateEnemies = false;
    }));
    level.Get<RecordingPlayer>("Hero")->Defeat(false, Vector3::zero, 0.0f);
    // Exactly one vibration is expected. As a fatal check it also protects the element access
    // below.
    ASSERT_EQ(statesAtVibration.size(), 1u);
    EXPECT_EQ(statesAtVibration[0], GameState::execute) << "the first check left the level undecided";
    EXPECT_EQ(level.gc()->state, GameState::won) << "the second check saw the loosened rules";
}

TEST(PlayerAvatar, ALostLevelStartsOneLoseSequenceThoughTheAvatarAsksTwice) {
    Level level(LevelScene(Json::array({Ground(), Place("Prefabs/Play/Player.json", "Hero", {-2, 0, 0})}), {{"playerSurvive", true}}));
    ASSERT_TRUE(level.loaded());
    int loseEvents = 0;
    // Subscribed before Play, so no lose event can be missed.
    level.gc()->LoseEvent.Subscribe(nullptr, std::function<void()>([&] { ++loseEvents; }));
    level.Play();
    level.Frames(2);
    level.Get<RecordingPlayer>("Hero")->Defeat(false, Vector3::zero, 0.0f);
    EXPECT_EQ(level.gc()->state, GameState::lost);
    EXPECT_EQ(level.gc()->loseDescription, "Player was defeated");
    // The state is lost at once, but the events are counted after 2 s, which gives a second
    // sequence time to raise its own.
    level.Seconds(2.0);
    EXPECT_EQ(loseEvents, 1);
}

TEST(Hostage, EveryLivingHostageCheersOnceAfterTheWinEvent) {
    // The rules are an empty object, so nothing has to be fulfilled and a single evaluation is
    // enough to win.
    Level level(LevelScene(Json::array({Ground(), Place("Prefabs/Play/Player.json", "Hero", {-6, 0, 0}),
                                        Place("Prefabs/Play/Hostage.json", "First", {0, 0, 0}),
                                        Place("Prefabs/Play/Hostage.json", "Second", {3, 0, 0})}),
                           Json::object()));
    ASSERT_TRUE(level.loaded());
    auto* first = level.Get<RecordingHostage>("First");
    auto* second = level.Get<RecordingHostage>("Second");
    level.Play();
    level.Frames(2);
    level.gc()->CheckWinCondition();
    ASSERT_EQ(level.gc()->state, GameState::won) << "no rules: the first evaluation wins";
    // The two waits stand on either side of the 1 s delay: at 0.9 s nobody may have cheered, at
    // 1.4 s both hostages must have.
    level.Seconds(0.9);
    EXPECT_EQ(first->cheers + second->cheers, 0) << "the win event comes 1 s after the win";
    level.Seconds(0.5);
    for (RecordingHostage* h : {first, second}) {
        SCOPED_TRACE(h->gameObject()->name);
        EXPECT_EQ(h->cheers, 1);
        // As with a cheering enemy, the hostage is taken out of action by its cheer.
        EXPECT_FALSE(h->isActive);
        EXPECT_TRUE(h->animator->GetCurrentAnimatorStateInfo(0).IsName("Cheer"));
    }
    level.gc()->WinEvent.Raise();  // a later win event finds them unsubscribed
    level.Frames(2);
    EXPECT_EQ(first->cheers, 1);
    EXPECT_EQ(second->cheers, 1);
}

TEST(Hostage, TheHelpBubbleShowsOnlyWhilePlanning) {
    Level level(LevelScene(Json::array({Ground(), Place("Prefabs/Characters/Hostage.json", "Hostage", {0, 0, 0})})));
    ASSERT_TRUE(level.loaded());
    GameObject* bubble = level.Get<Zorvan_Hostage>("Hostage")->helpBubble.get();
    ASSERT_NE(bubble, nullptr);
    // A second goes by without Play, so the level is still in planning and the bubble has to last
    // beyond the first frames.
    level.Seconds(1.0);
    EXPECT_TRUE(bubble->activeSelf());
    level.Play();
    // One frame after Play is enough for the bubble to go.
    level.Frames(1);
    EXPECT_FALSE(bubble->activeSelf());
}

}  // namespace
