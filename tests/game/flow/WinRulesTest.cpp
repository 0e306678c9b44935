// The level's win and lose rules: which flags and actor states decide what, in which order, and
// when the rules are looked at at all.
#include <functional>
#include <optional>

#include "tests/game/flow/FlowWorld.h"

namespace zorvan::test::flow {
namespace {

// The actors of Scenes/Rules.json: the hero, two hostages and two villains.
struct Cast {
    Zorvan_Player* hero;
    Zorvan_Hostage *hostageA, *hostageB;
    Zorvan_Enemy *enemyA, *enemyB;
};

// The braces fill Cast by position, so the order here must follow the order of its fields. The
// pointers are lookups by name, and the test checks each one before it uses them.
Cast CastOfRules() {
    return {FlowWorld::hero(), FlowWorld::Named<Zorvan_Hostage>("HostageA"), FlowWorld::Named<Zorvan_Hostage>("HostageB"),
            FlowWorld::Named<Zorvan_Enemy>("EnemyA"), FlowWorld::Named<Zorvan_Enemy>("EnemyB")};
}

// Dead without going through Defeat, which would evaluate the rules itself.
void Dead(Zorvan_Character* c) { c->isAlive = false; }
// Switching the object off leaves isAlive as it was, so Gone and Dead can be combined freely: gone
// but alive is an escape, gone and dead is not.
void Gone(Zorvan_Character* c) { c->gameObject()->SetActive(false); }

// These two share the outcome field with real loss reasons, so neither may equal a reason the game
// can give.
constexpr const char* kWon = "won";
constexpr const char* kUndecided = "undecided";

struct RuleCase {
    const char* name;
    Flags flags;
    std::function<void(Cast&)> arrange;
    const char* outcome;  // kWon, kUndecided, or the exact reason of the loss
};

// The rules run in a fixed order: player survival, hostage survival, the goals still to be
// reached, and last the villain's escape. A broken survival rule loses at once, an unmet goal ends
// the evaluation undecided, and getting through to the end wins. That is why no flags at all means
// a win.
TEST(WinRules, FlagsAndActorsDecideInTheRuleOrder) {
    Flags none, ps, hs, he, pe, ee, pee;
    ps.playerSurvive = hs.hostageSurvive = he.hostageEscape = pe.playerEscape = ee.eliminateEnemies = pee.preventEnemyEscape = true;
    // Sets a flag in the result if it is set in at least one part, so with({ps, ee}) has
    // playerSurvive and eliminateEnemies. A flag added to Flags needs a line here too, or combined
    // cases would silently lose it.
    auto with = [](std::initializer_list<Flags> parts) {
        Flags f;
        for (const Flags& p : parts) {
            f.playerSurvive |= p.playerSurvive;
            f.hostageSurvive |= p.hostageSurvive;
            f.hostageEscape |= p.hostageEscape;
            f.playerEscape |= p.playerEscape;
            f.eliminateEnemies |= p.eliminateEnemies;
            f.preventEnemyEscape |= p.preventEnemyEscape;
        }
        return f;
    };
    auto nothing = [](Cast&) {};
    // Several cases differ in one fact to pin the order. With ee and pee set and EnemyB gone, a
    // dead EnemyA gives the escape loss, but a standing EnemyA leaves the level undecided, because
    // elimination is looked at first.
    const std::vector<RuleCase> cases = {
        {"no flag: the first evaluation wins", none, nothing, kWon},
        {"player alive", ps, nothing, kWon},
        {"player dead", ps, [](Cast& c) { Dead(c.hero); }, "Player was defeated"},
        {"player alive but gone does not lose", ps, [](Cast& c) { Gone(c.hero); }, kWon},
        {"player rule before the others: dead player, every villain down", with({ps, ee}),
         [](Cast& c) { Dead(c.hero), Dead(c.enemyA), Dead(c.enemyB); }, "Player was defeated"},
        {"player rule before the hostage rule", with({ps, hs}), [](Cast& c) { Dead(c.hero), Dead(c.hostageA); },
         "Player was defeated"},
        {"second hostage dead", hs, [](Cast& c) { Dead(c.hostageB); }, "The hostage was killed"},
        {"hostages alive", hs, nothing, kWon},
        {"hostage rule with no hostages left", hs, [](Cast&) { FlowWorld::gc()->allHostages.Clear(); }, kWon},
        {"dead hostage loses before the escape rule", with({hs, he}), [](Cast& c) { Dead(c.hostageA); },
         "The hostage was killed"},
        {"dead hostage still present keeps the escape rule open", he, [](Cast& c) { Dead(c.hostageA); }, kUndecided},
        {"one hostage still here", he, [](Cast& c) { Gone(c.hostageA); }, kUndecided},
        {"every hostage gone", he, [](Cast& c) { Gone(c.hostageA), Gone(c.hostageB); }, kWon},
        {"every hostage escaped and removed", he, [](Cast&) { FlowWorld::gc()->allHostages.Clear(); }, kWon},
        {"player still on stage", pe, nothing, kUndecided},
        {"player escaped", pe, [](Cast& c) { Gone(c.hero); }, kWon},
        {"a dead player never escapes", pe, [](Cast& c) { Dead(c.hero), Gone(c.hero); }, kUndecided},
        {"a villain standing", ee, [](Cast& c) { Dead(c.enemyA); }, kUndecided},
        {"every villain down", ee, [](Cast& c) { Dead(c.enemyA), Dead(c.enemyB); }, kWon},
        {"a villain that ran away does not block elimination", ee, [](Cast& c) { Dead(c.enemyA), Gone(c.enemyB); }, kWon},
        {"no villains at all", ee, [](Cast&) { FlowWorld::gc()->allEnemies.Clear(); }, kWon},
        {"a villain that ran away loses", with({ee, pee}), [](Cast& c) { Dead(c.enemyA), Gone(c.enemyB); },
         "The criminal has escaped"},
        {"a dead villain out of sight has not escaped", pee, [](Cast& c) { Dead(c.enemyA), Gone(c.enemyA); }, kWon},
        {"a standing villain stops the evaluation before the escape rule", with({ee, pee}), [](Cast& c) { Gone(c.enemyB); },
         kUndecided},
        {"a hostage still here stops it before the escape rule", with({he, pee}), [](Cast& c) { Gone(c.enemyA); }, kUndecided},
        {"a dead hostage loses before a runaway villain", with({hs, pee}), [](Cast& c) { Dead(c.hostageB), Gone(c.enemyA); },
         "The hostage was killed"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new world, since a level that was won or lost ignores later
        // evaluations.
        FlowWorld f;
        f.Open("Scenes/Rules.json");
        Cast cast = CastOfRules();
        ASSERT_TRUE(cast.hero && cast.hostageA && cast.hostageB && cast.enemyA && cast.enemyB);
        // Checked before arrange runs, because some cases empty these lists on purpose.
        ASSERT_EQ(f.gc()->allEnemies.size(), 2u) << "the switched-off villain was counted";
        ASSERT_EQ(f.gc()->allHostages.size(), 2u) << "the switched-off hostage was counted";
        // The flags go in once the scene is open, as they are written to the rules component of
        // the loaded level.
        c.flags.ApplyTo(WinConditions::Instance.get());
        c.arrange(cast);
        // Evaluations count only in the execute state, so without this call every case would stay
        // undecided.
        f.gc()->ExecuteGame();
        EXPECT_EQ(f.gc()->state, GameState::execute) << "Play alone decided the level";

        // No frame passes between this call and the checks, so the decision has to be made inside
        // the call itself.
        f.gc()->CheckWinCondition();
        // As a std::string the comparisons below go by text and not by pointer.
        const std::string outcome = c.outcome;
        if (outcome == kWon) {
            EXPECT_EQ(f.gc()->state, GameState::won);
            EXPECT_EQ(f.gc()->loseDescription, "");
        } else if (outcome == kUndecided) {
            EXPECT_EQ(f.gc()->state, GameState::execute);
        } else {
            EXPECT_EQ(f.gc()->state, GameState::lost);
            EXPECT_EQ(f.gc()->loseDescription, outcome);
        }
    }
}

// A losing position looked at outside execute: nothing changes, now or later.
TEST(WinRules, EvaluationsOutsideExecuteChangeNothing) {
    for (GameState s : {GameState::planning, GameState::won, GameState::lost}) {
        SCOPED_TRACE(static_cast<int>(s));
        FlowWorld f;
        f.Open("Scenes/LevelA.json");
        // The state is assigned, not played to, so no win or loss event has gone out and the zero
        // counts below are meaningful.
        f.gc()->state = s;
        f.hero()->isAlive = false;
        // Both ways of asking for an evaluation are tried, since each must respect the state.
        f.gc()->CheckWinCondition();
        f.gc()->EnemyDefeated();
        EXPECT_EQ(f.gc()->state, s);
        EXPECT_EQ(f.gc()->loseDescription, "");
        // Leaves time for a delayed reaction, such as an analytics event or a scene change, which
        // the checks right after the calls would miss.
        f.w.Seconds(3.0);
        EXPECT_EQ(f.gc()->state, s);
        EXPECT_EQ(f.AnalyticsCount("fail level0001"), 0u);
        EXPECT_EQ(f.AnalyticsCount("complete level0001"), 0u);
        EXPECT_EQ(f.ActiveName(), "LevelA");
    }
}

TEST(WinRules, DefeatDuringPlanningIsNotDecidedByPlayLater) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    // Each defeat asks for an evaluation, and these requests are dropped because the level is
    // still in planning.
    FlowWorld::DefeatEnemies();  // every villain down before Play
    EXPECT_EQ(f.gc()->state, GameState::planning);
    f.gc()->ExecuteGame();
    // Two seconds of frames show that the rules are not polled: they wait for someone to ask.
    f.w.Seconds(2.0);
    EXPECT_EQ(f.gc()->state, GameState::execute) << "Play or the frames after it evaluated the rules";
    // The position has not changed since planning, so this win shows that only the request was
    // lacking.
    f.gc()->CheckWinCondition();
    EXPECT_EQ(f.gc()->state, GameState::won);
}

// EnemyDefeated has a gate of its own in front of the rules: it passes the request on only when no
// listed villain is alive, and an empty list counts as none alive.
TEST(WinRules, EnemyDefeatedEvaluatesOnlyWhenNoVillainStands) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        GameState expected;
    };
    const std::vector<Case> cases = {
        {"a villain alive", [] {}, GameState::execute},
        {"every villain down", [] { FlowWorld::Named<Zorvan_Enemy>("Villain")->isAlive = false; }, GameState::won},
        {"no villains listed", [] { FlowWorld::gc()->allEnemies.Clear(); }, GameState::won},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld f;
        f.Open("Scenes/LevelA.json");
        // With elimination switched off, a living villain no longer holds the rules back. If the
        // first case still stays in execute, it is the gate in EnemyDefeated that stopped it.
        WinConditions::Instance->eliminateEnemies = false;  // the rules alone would win at once
        // The arrange functions take no argument and reach the actors through FlowWorld's static
        // lookups, so they can run only after Open.
        c.arrange();
        f.gc()->ExecuteGame();
        f.gc()->EnemyDefeated();
        EXPECT_EQ(f.gc()->state, c.expected);
    }
}

// Scene faults: the level cannot be decided, says why once, and keeps running.
TEST(WinRules, LevelWithoutRulesOrAvatarDecidesNothing) {
    struct Case {
        const char* scene;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"Scenes/NoRules.json", "the level has no WinConditions component"},
        {"Scenes/NoAvatar.json", "the level has no player avatar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        FlowWorld f;
        f.Open(c.scene);
        f.gc()->ExecuteGame();
        FlowWorld::DefeatEnemies();  // the villain's defeat asks for the evaluation
        // A second request after the one from the defeat. Together they make the single log line
        // below a real check that the message is not repeated.
        f.gc()->CheckWinCondition();
        f.w.Seconds(3.0);
        EXPECT_EQ(f.gc()->state, GameState::execute);
        // The counts are unsigned, so their sum is 0 only if both are.
        EXPECT_EQ(f.AnalyticsCount("complete level0001") + f.AnalyticsCount("fail level0001"), 0u);
        EXPECT_EQ(LogTimes(f.w.log, c.logged).size(), 1u) << "expected one clear line containing: " << c.logged;
        // The stem of Scenes/NoRules.json is NoRules, the scene's own name: the level neither
        // moved on nor went back.
        EXPECT_EQ(f.ActiveName(), std::filesystem::path(c.scene).stem().string());
    }
}

}  // namespace
}  // namespace zorvan::test::flow
