// The runner hero: its state, progress, energy and score, the death sequence, hit recovery with
// its blink, the boost and the revive.
#include <gtest/gtest.h>

#include "Scripts/HitEnforceGroup.h"
#include "engine/core/Runtime.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/fx/internal/AudioPlayLog.h"
#include "engine/platform/Vibration.h"
#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::runner;
using zorvan::test::TestWorld;

namespace {

// Derives from Behaviour so that it can sit on an object in the scene and subscribe to the hub's
// event as an ordinary component would.
struct Counter final : Behaviour {
    int calls = 0;
    void Count() { ++calls; }
};

// Reads the log without a null check, so a world with its audio log must be running when it is
// called.
size_t Sounds() { return AudioPlayLog::Find()->plays().size(); }

TEST(PlayerTrigger, ASecondDeathChangesNothing) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    auto* overs = w.Create("Listener")->AddComponent<Counter>();
    r.hub->gameOverCall.Subscribe(overs, &Counter::Count);
    auto* haptics = Runtime::current().module<HapticsDevice>();

    r.hero->Die(r.hero->transform()->position(), false, HapticFeedbackType::Obstacle);
    EXPECT_TRUE(PlayerTrigger::IsDead());
    EXPECT_TRUE(PlayerTrigger::IsMovementDisabled());
    EXPECT_EQ(overs->calls, 1);
    EXPECT_EQ(r.balance->state(), PuppetBehaviourState::Unpinned);
    EXPECT_EQ(r.puppet->state(), PuppetState::Dead);
    // The number is kept instead of being fixed at one, because the death voice plays in only some
    // deaths and adds a sound of its own.
    const size_t sounds = Sounds();
    EXPECT_GE(sounds, 1u);
    EXPECT_EQ(haptics->requests().size(), 1u);
    EXPECT_FALSE(r.hero->ParticleSpeed->activeSelf());

    // The second death uses a different push flag and haptic kind, so if any of it got through,
    // the counts below would change.
    r.hero->Die(r.hero->transform()->position(), true, HapticFeedbackType::Die);
    EXPECT_EQ(overs->calls, 1);
    EXPECT_EQ(Sounds(), sounds);
    EXPECT_EQ(haptics->requests().size(), 1u);

    // 0.9 s and then 0.2 s more put the checks on both sides of the one-second delay.
    w.Seconds(0.9);
    EXPECT_FALSE(r.hud->losePopup->activeSelf()) << "the knock-out popup waits a second";
    w.Seconds(0.2);
    EXPECT_TRUE(r.hud->losePopup->activeSelf());
    EXPECT_FALSE(r.hud->joystick->activeSelf());
}

TEST(PlayerTrigger, TheDeathVoiceComesOnceInThreeDeaths) {
    int voices = 0;
    const int runs = 60;
    for (int seed = 1; seed <= runs; ++seed) {
        // Each run gets its own seed, so the draws differ between runs but repeat exactly from one
        // test run to the next.
        TestWorld w(kAssets, static_cast<uint64_t>(seed));
        Rig r = MakeRig(w);
        r.hero->Die(Vector3::zero, false, HapticFeedbackType::None);
        // The comparison adds 1 for each matching play and 0 otherwise.
        for (const AudioPlay& p : AudioPlayLog::Find()->plays()) voices += p.clip == "Audio/Cheer.wav";
        EXPECT_EQ(AudioPlayLog::Find()->CountOf("Audio/HitImpact.wav"), 1u);
    }
    // One in three of 60 runs is about 20 voices, and the bounds accept 11 to 29. This is wide
    // enough for chance but rules out a voice on every death or on none.
    EXPECT_GT(voices, runs / 6);
    EXPECT_LT(voices, runs / 2);
}

TEST(PlayerTrigger, FallingBelowSixUnitsKills) {
    // The limit itself is still survivable: at exactly -6 the hero lives, and 0.01 lower it dies.
    const std::vector<std::pair<float, bool>> cases = {{-6.0f, false}, {-6.01f, true}, {-20.0f, true}};
    for (auto [height, dies] : cases) {
        SCOPED_TRACE(height);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        auto* haptics = Runtime::current().module<HapticsDevice>();
        r.hero->transform()->set_position({0, height, 0});
        w.Frames(1);
        EXPECT_EQ(r.hero->isDead, dies);
        EXPECT_EQ(haptics->requests().size(), dies ? 1u : 0u) << "the Die kind vibrates";
    }
}

TEST(PlayerTrigger, TheFinishLineIsFoundWhereverItLiesInTheScene) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w, {.finishZ = 40.0f});
    ASSERT_TRUE(r.hero->finishLine) << "made after the hero woke, found before its first frame";
    // The finish point lies 3 units before the line at z 40, so 37 is the full distance and the
    // hero at 18.5 is exactly halfway.
    EXPECT_EQ(r.hero->finishPos, Vector3(0, 0, 37));
    r.hero->transform()->set_position({0, 0, 18.5f});
    w.Frames(2);
    EXPECT_NEAR(r.hero->_currentDistanceValue, 0.5f, 1e-5f);
    EXPECT_NEAR(GameplayUI::ProgressBarValue(), 50.0f, 1e-3f);
}

TEST(PlayerTrigger, ProgressAlongZOnlyIsClampedToZeroAndOne) {
    struct Case {
        float startZ, finishZ, heroZ, expected;
    };
    // At z -10 the raw value is -0.1 and becomes 0; at 120 it is 1.2 and becomes 1. In the last
    // row start and finish coincide, so there is no length to divide by, and the result must be 0
    // and not an invalid number.
    const std::vector<Case> cases = {{0, 100, 50, 0.5f}, {0, 100, -10, 0.0f}, {0, 100, 120, 1.0f}, {5, 5, 3, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heroZ);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        r.hero->CalculateFinishOnlyZ = true;
        // Start and finish are overwritten only after the rig is up, so that its own start-up does
        // not replace them.
        r.hero->startPos = {0, 0, c.startZ};
        r.hero->finishPos = {0, 0, c.finishZ};
        // The hero stands 1 unit off to the side, which must not change the result in this mode.
        r.hero->transform()->set_position({1, 0, c.heroZ});
        w.Frames(2);
        EXPECT_NEAR(r.hero->_currentDistanceValue, c.expected, 1e-6f);
        EXPECT_NEAR(GameplayUI::ProgressBarValue(), c.expected * 100.0f, 1e-4f);
    }
}

TEST(PlayerTrigger, ProgressByDistanceGoesNegativeBehindTheStart) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.hero->startPos = {0, 0, 0};
    r.hero->finishPos = {0, 0, 20};
    // The finish is taken at (3, 0, 20), so the start is sqrt(9 + 400), about 20.22, away from it
    // and the hero 15. Progress is 1 - 15 / 20.22, about 0.26, where z alone would give 0.25.
    r.hero->transform()->set_position({3, 0, 5});
    w.Frames(2);
    // The finish point takes the hero's x, so the start lies farther from it than straight ahead.
    EXPECT_NEAR(r.hero->_currentDistanceValue, 1.0f - 15.0f / std::sqrt(409.0f), 1e-5f);
    // Here the hero is 30 from the finish and the start is 20 from it, so progress is 1 - 30 / 20
    // = -0.5. Unlike the z-only mode, this one does not clamp.
    r.hero->transform()->set_position({0, 0, -10});
    w.Frames(2);
    EXPECT_NEAR(r.hero->_currentDistanceValue, -0.5f, 1e-5f);
    EXPECT_NEAR(GameplayUI::ProgressBarValue(), -50.0f, 1e-3f) << "the bar keeps the negative percentage";
    EXPECT_EQ(r.progressBar->fill->fillAmount(), 0.0f) << "and shows it as empty";
}

TEST(PlayerTrigger, EnergyChangesClampAndNeverKill) {
    // The sums are 1.3, -0.1 and 0.3, so the first is cut to 1, the second to 0 and the third is
    // kept.
    const std::vector<std::tuple<float, float, float>> cases = {{0.8f, 0.5f, 1.0f}, {0.3f, -0.4f, 0.0f}, {0.2f, 0.1f, 0.3f}};
    for (auto [from, add, expected] : cases) {
        SCOPED_TRACE(add);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        r.charge->currentCharge = from;
        PlayerTrigger::OnManageEnergy(add);
        EXPECT_NEAR(r.charge->currentCharge, expected, 1e-6f);
        // One frame passes so that a death check made in the hero's update would have had its
        // chance to react to the empty charge.
        w.Frames(1);
        EXPECT_FALSE(r.hero->isDead);
    }
}

TEST(PlayerTrigger, AScoreShowsAsAQuickTextAndAddsNoTotal) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    PlayerTrigger::OnAddScore(25);
    Text* first = r.hud->listOfQuickTexts[0].get();
    EXPECT_EQ(first->text, "+25");
    // The text is shown by activating its parent object, and the index then moves on so that the
    // next score takes another slot.
    EXPECT_TRUE(first->transform()->parent()->gameObject()->activeSelf());
    EXPECT_EQ(r.hud->currentQuickTextIndex, 1);
}

TEST(PlayerTrigger, AHitRecoveryCostsEnergyDropsCoinsAndEndsAfterOneAndAHalfSeconds) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    // Less than the 0.2 a recovery costs, so the charge has to stop at 0 and not go to -0.1.
    r.charge->currentCharge = 0.1f;
    PlayerTrigger::OnHitCollisionRetry();
    EXPECT_TRUE(PlayerTrigger::IsInputDisabled());
    EXPECT_EQ(r.charge->currentCharge, 0.0f);
    EXPECT_FALSE(PlayerTrigger::CanRetryFromHit());
    EXPECT_EQ(r.puppet->mode, PuppetMode::Kinematic);
    EXPECT_EQ(AudioPlayLog::Find()->CountOf("Audio/HitImpact.wav"), 1u);
    int coins = 0;
    // rfind with position 0 tests whether the name starts with DropCoins, so a copy with a suffix
    // counts too. The search includes inactive objects.
    for (Transform* t : Object::FindObjectsOfType<Transform>(true)) coins += t->gameObject()->name.rfind("DropCoins", 0) == 0;
    EXPECT_EQ(coins, 2) << "the hub's template and one copy of it";
    // 1.45 s and then 0.1 s more enclose the end of the recovery at 1.5 s.
    w.Seconds(1.45);
    EXPECT_TRUE(PlayerTrigger::IsInputDisabled());
    w.Seconds(0.1);
    EXPECT_FALSE(PlayerTrigger::IsInputDisabled());
    EXPECT_EQ(r.puppet->mode, PuppetMode::Active);
    EXPECT_FLOAT_EQ(r.motion->moveSpeed, r.hero->movementSpeed);
    EXPECT_FALSE(r.hero->isDead) << "a recovery never kills";
}

TEST(PlayerTrigger, FiveHitsFromAFullChargeLeaveATraceOfEnergyInSinglePrecision) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.charge->currentCharge = 1.0f;
    // In single precision, taking 0.2 from 1 five times leaves a tiny positive rest instead of 0.
    // Any charge above zero allows a retry, so a full charge pays for six hits: the sixth clamps
    // to exactly 0 and ends it. Changing the cost, the type or the comparison can change that
    // number.
    for (int hit = 1; hit <= 5; ++hit) {
        PlayerTrigger::OnHitCollisionRetry();
        // Longer than a recovery, so each hit arrives after the one before has ended.
        w.Seconds(1.6);
    }
    EXPECT_GT(r.charge->currentCharge, 0.0f);
    EXPECT_LT(r.charge->currentCharge, 1e-6f);
    EXPECT_TRUE(PlayerTrigger::CanRetryFromHit()) << "a sixth hit still recovers";
    PlayerTrigger::OnHitCollisionRetry();
    EXPECT_EQ(r.charge->currentCharge, 0.0f);
    EXPECT_FALSE(PlayerTrigger::CanRetryFromHit());
}

TEST(PlayerTrigger, TheBlinkAlternatesSixteenTimesAndEndsFullyVisible) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    ASSERT_EQ(r.hero->listOfRenderers.size(), 1u);
    std::vector<std::pair<double, float>> changes;
    // No transparency has this value, so the first one written is recorded as a change.
    float last = -1.0f;
    PlayerTrigger::OnHitCollisionRetry();
    const double start = Time::timeAsDouble();
    for (int frame = 0; frame < 150; ++frame) {
        w.Frames(1);
        const float v = r.skin->material()->GetFloat("_Transparency");
        // HasFloat keeps out readings taken before the blink has set the property, when GetFloat
        // has nothing real to return.
        if (v != last && r.skin->material()->HasFloat("_Transparency")) changes.emplace_back(Time::timeAsDouble() - start, v);
        last = v;
    }
    ASSERT_EQ(changes.size(), 16u);
    // Even entries are half transparent and odd ones opaque. The sixteenth has index 15, so the
    // blink ends opaque only because the number of toggles is even.
    for (size_t i = 0; i < changes.size(); ++i) EXPECT_FLOAT_EQ(changes[i].second, i % 2 == 0 ? 0.5f : 1.0f) << i;
    EXPECT_NEAR(changes.front().first, 0.5, 0.05) << "the blink waits half a second";
    // 0.1 s apart for the first ten toggles, then ever shorter: the waits are whole frames, so the
    // last change lands a little after the ideal 1.7 s.
    const double firstGap = changes[1].first - changes[0].first;
    const double lastGap = changes[15].first - changes[14].first;
    EXPECT_NEAR(firstGap, 0.1, 0.04);
    EXPECT_LT(lastGap, firstGap / 2);
    EXPECT_GT(changes.back().first, 1.6);
    EXPECT_LT(changes.back().first, 2.3);
    EXPECT_FLOAT_EQ(r.skin->material()->GetFloat("_Transparency"), 1.0f);
}

TEST(PlayerTrigger, ABoostDuringABoostRestartsItsFourSeconds) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.hero->BoostPlayer();
    EXPECT_TRUE(r.shield->trail->emitting);
    EXPECT_FLOAT_EQ(r.motion->moveSpeed, 6.0f);
    w.Seconds(3.0);
    r.hero->BoostPlayer();
    // The first boost alone would have ended at 4 s. Restarted at 3 s, it runs to 7 s, so the
    // checks at 6.9 s and 7.1 s lie on either side of the end.
    w.Seconds(3.9);
    EXPECT_TRUE(r.shield->trail->emitting) << "at 6.9 s the second boost still runs";
    w.Seconds(0.2);
    EXPECT_FALSE(r.shield->trail->emitting);
    EXPECT_FLOAT_EQ(r.motion->moveSpeed, r.hero->movementSpeed);
    // A finished boost leaves the puppet Kinematic, while a finished hit recovery leaves it
    // Active.
    EXPECT_EQ(r.puppet->mode, PuppetMode::Kinematic);
}

TEST(PlayerTrigger, AReviveStandsThePuppetUpButTheHeroStaysDead) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.hero->Die(Vector3::zero, false, HapticFeedbackType::None);
    w.Seconds(0.5);
    HoldStick(w, {1, 0});
    // Makes sure the stick really is held first; otherwise the check after the revive would pass
    // without anything being let go.
    ASSERT_TRUE(r.stick->isHeld());
    r.hero->Revive();
    EXPECT_FALSE(r.stick->isHeld()) << "the joystick is let go as if the finger were lifted";
    EXPECT_EQ(r.puppet->state(), PuppetState::Alive);
    EXPECT_EQ(r.balance->state(), PuppetBehaviourState::Puppet);
    // The mode passes through Disabled and reaches Kinematic only on a later frame, so code that
    // runs right after Revive must not count on the puppet being enabled.
    EXPECT_EQ(r.puppet->mode, PuppetMode::Disabled);
    w.Frames(2);
    EXPECT_EQ(r.puppet->mode, PuppetMode::Kinematic) << "re-enabled on a later frame";
    EXPECT_TRUE(r.motion->enabled());
    // Revive does not clear the death flag, so movement remains disabled although the puppet
    // stands and the motion component is enabled.
    EXPECT_TRUE(PlayerTrigger::IsDead());
    EXPECT_TRUE(PlayerTrigger::IsMovementDisabled());
}

TEST(PlayerTrigger, SmallCommandsActOnTheHero) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.hero->OnLoseBalance();
    EXPECT_EQ(r.hero->gameObject()->layer(), 14);
    // The two calls are a pair: one makes the body kinematic and turns the collider off, the other
    // undoes both.
    r.hero->DisableRgbdAndColl();
    EXPECT_TRUE(r.hero->rgbd->isKinematic());
    EXPECT_FALSE(r.hero->coll->enabled());
    r.hero->EnableRgbdAndColl();
    EXPECT_FALSE(r.hero->rgbd->isKinematic());
    EXPECT_TRUE(r.hero->coll->enabled());
    // Leaves the balance in the same state as a death does, but here on a living hero.
    r.hero->Unpin();
    EXPECT_EQ(r.balance->state(), PuppetBehaviourState::Unpinned);
}

}  // namespace
