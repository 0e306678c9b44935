// A runner level's own flow: pickups, why a run was lost, what a win shows and stores.
#include <gtest/gtest.h>

#include "Scripts/RunnerLevel.h"
#include "Scripts/RunnerPickup.h"
#include "Scripts/RunnerProgress.h"
#include "engine/core/Runtime.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/internal/AudioPlayLog.h"
#include "engine/platform/PrefsStore.h"
#include "engine/platform/Vibration.h"
#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::runner;
using zorvan::test::TestWorld;

namespace {

// The frame lets the level start before a test reads its outcome or adds score. Tests call this
// after MakeRig, so the hero and the HUD already exist.
RunnerLevel* AddLevel(TestWorld& w) {
    auto* level = w.Create("Level")->AddComponent<RunnerLevel>();
    w.Frames(1);
    return level;
}

// Coins sit at z 10 and orbs at z 20, so the physics makes no contact of its own and a pickup is
// taken only when a test calls OnTriggerEnter.
RunnerPickup* Pickup(TestWorld& w, PrefabType kind, float energy, int score) {
    GameObject* go = w.Create(kind == PrefabType::Energy ? "Orb" : "Coin");
    go->transform()->set_position({0, 1, kind == PrefabType::Energy ? 20.0f : 10.0f});  // out of the hero's reach
    go->AddComponent<SphereCollider>()->set_isTrigger(true);
    auto* p = go->AddComponent<RunnerPickup>();
    p->kind = kind;
    p->energy = energy;
    p->score = score;
    return p;
}

TEST(RunnerPickup, TheHeroTakesItOnceForScoreEnergyAndASound) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    // One clip in each list leaves no choice of sound, so the log can be compared by name.
    r.audio->coinPickup = {AudioClip::Load("Audio/Coin.wav")};
    r.audio->energyPickup = {AudioClip::Load("Audio/Energy.wav")};
    RunnerLevel* level = AddLevel(w);
    RunnerPickup* coin = Pickup(w, PrefabType::Coin, 0.0f, 10);
    RunnerPickup* orb = Pickup(w, PrefabType::Energy, 0.25f, 5);
    GameObject* strangerGo = w.Create("Stranger");
    strangerGo->transform()->set_position({5, 1, 10});
    auto* stranger = strangerGo->AddComponent<SphereCollider>();
    w.Frames(1);
    // The stranger's collider comes first, while the coin is still there to be taken, to show that
    // contact alone is not enough.
    coin->OnTriggerEnter(stranger);
    EXPECT_TRUE(coin->gameObject()->activeSelf()) << "only the hero takes it";
    coin->OnTriggerEnter(r.hero->coll.get());
    orb->OnTriggerEnter(r.hero->coll.get());
    EXPECT_FALSE(coin->gameObject()->activeSelf());
    EXPECT_FALSE(orb->gameObject()->activeSelf());
    // Both pickups add to one run score, 10 + 5, while the charge gets 0.25 from the orb and
    // nothing from the coin.
    EXPECT_EQ(level->runScore, 15);
    EXPECT_FLOAT_EQ(r.charge->currentCharge, 0.25f);
    EXPECT_EQ(r.hud->listOfQuickTexts[0]->text, "+10");
    // The second pickup writes to the next quick text in the list, so the first one's "+10" stays
    // readable.
    EXPECT_EQ(r.hud->listOfQuickTexts[1]->text, "+5");
    const auto& plays = AudioPlayLog::Find()->plays();
    // Stops the test here if the count is wrong, because the lines below index both entries.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "Audio/Coin.wav");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
    EXPECT_EQ(plays[1].clip, "Audio/Energy.wav");
    EXPECT_FLOAT_EQ(plays[1].volume, 0.75f);
    EXPECT_EQ(Runtime::current().module<HapticsDevice>()->requests().size(), 2u);
}

// Each case gets a world of its own, since a run that has ended keeps its outcome and would hide
// the next cause.
TEST(RunnerLevel, ALostRunSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(Rig&, TestWorld&)> kill;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a fall", [](Rig& r, TestWorld& w) {
             r.hero->transform()->set_position({0, -7, 0});
             w.Frames(1);
         }, RunnerLevel::kFellOff},
        {"a platform ridden dry", [](Rig& r, TestWorld& w) {
             // The hero rides the spline with only 0.1 of charge left, so the ride uses it up
             // within the second.
             r.charge->currentCharge = 0.1f;
             r.motion->isOnSpline = true;
             w.Seconds(1.0);
         }, RunnerLevel::kOutOfEnergy},
        {"a blow", [](Rig& r, TestWorld&) { r.hero->Die(r.hero->transform()->position(), true, HapticFeedbackType::Obstacle); },
         RunnerLevel::kKnockedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        RunnerLevel* level = AddLevel(w);
        // Checked before the kill, so that a run already lost for some other reason cannot pass.
        EXPECT_EQ(level->outcome, RunnerOutcome::Running);
        c.kill(r, w);
        EXPECT_EQ(level->outcome, RunnerOutcome::Lost);
        EXPECT_EQ(level->loseReason, c.reason);
    }
}

// The shown score is (100 base + 20 from the run) x 2 = 240. Of the stored keys, only the runner's
// own level counter may be written.
TEST(RunnerLevel, AWinShowsTheCountUpAndStoresOnlyTheRunnersProgress) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    RunnerLevel* level = AddLevel(w);
    level->baseScore = 100;
    level->AddRunScore(20);
    // The counter is static and may hold a value from an earlier test, so the checks compare with
    // this reading and not with a fixed number.
    const int before = RunnerProgress::levelCounter;
    level->Win(2.0f, 1);
    EXPECT_EQ(level->outcome, RunnerOutcome::Won);
    EXPECT_EQ(RunnerProgress::levelCounter, before + 1);
    EXPECT_EQ(PlayerPrefs::GetInt(RunnerProgress::kLevelCounterKey, -1), before + 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("LevelCounter"));
    EXPECT_FALSE(PlayerPrefs::HasKey("SceneIndex"));
    // The popup and the count-up take time, so the final number is read only after 4.5 s.
    w.Seconds(4.5);
    EXPECT_TRUE(r.hud->winPopup->activeSelf());
    EXPECT_EQ(r.hud->finish_score->text, "240") << "120 times two, counted up";
    r.hero->Die(Vector3::zero, false, HapticFeedbackType::None);
    EXPECT_EQ(level->outcome, RunnerOutcome::Won) << "a won run stays won";
    // A second win with a larger multiplier must change nothing, or one run could advance the
    // player by two levels.
    level->Win(3.0f, 2);
    EXPECT_EQ(RunnerProgress::levelCounter, before + 1) << "one win per run";
}

}  // namespace
