// The sound box: one source, random clips from groups, fixed volumes, the last box made wins.
#include <gtest/gtest.h>

#include "Scripts/Features/AudioBoxBehavior.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/internal/AudioPlayLog.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;

namespace {

// Wires a sound box by hand with known clips, triggers it through its members or its static calls,
// and reads the result back from the play log. MakeBox builds the box inside a TestWorld, Clip
// loads the sounds, and Plays exposes the log that the checks compare against. The static calls
// take no box argument, so what they play depends on which box, if any, is current. Groups are
// edited after MakeBox and before the first frame.
const std::string kAssets = std::string(ZORVAN_SOURCE_DIR) + "/Assets";

// A failed load is recorded with its path but does not stop the test, and the null pointer is
// still returned. ASSERT_TRUE cannot be used here because it needs a function that returns void.
std::shared_ptr<AudioClip> Clip(const char* path) {
    auto c = AudioClip::Load(path);
    EXPECT_TRUE(c) << path;
    return c;
}

AudioBoxBehavior* MakeBox(TestWorld& w, const char* name = "AudioBox") {
    GameObject* go = w.Create(name);
    auto* src = go->AddComponent<AudioSource>();
    // Turned off so that the source starts nothing by itself; the tests count log entries and
    // expect only the plays they asked for.
    src->playOnAwake = false;
    auto* box = go->AddComponent<AudioBoxBehavior>();
    box->src = src;
    box->punchHit = {Clip("Audio/HitImpact.wav")};
    box->punchBlock = {Clip("Audio/Click.wav")};
    box->explosion = {Clip("Audio/FailSting.wav")};
    box->rifleShot = {Clip("Audio/Shot.wav")};
    box->heavyShot = {Clip("Audio/Shot.wav")};
    box->damageVoice = {Clip("Audio/Cheer.wav")};
    box->whoosh = {Clip("Audio/PortalWhoosh.wav")};
    box->coinPickup = {Clip("Audio/Click.wav")};
    box->energyPickup = {Clip("Audio/WinJingle.wav")};
    box->footstep_simple = Clip("Audio/Click.wav");
    box->footstep_special = Clip("Audio/PortalWhoosh.wav");
    return box;
}

// Returns the log's own list, not a copy, so a size needed for a later comparison has to be saved
// before the next play.
const std::vector<AudioPlay>& Plays() { return AudioPlayLog::Find()->plays(); }

TEST(AudioBox, EachOperationPlaysItsGroupAtItsVolume) {
    TestWorld w(kAssets);
    AudioBoxBehavior* box = MakeBox(w);
    w.Frames(1);
    struct Case {
        const char* what;
        std::function<void()> play;
        const char* clip;
        float volume;
    };
    // Some clips serve several operations, so the volume helps to tell them apart: Click.wav is
    // expected at 1.0 for a block, 0.5 for a coin and 0.35 for a simple step.
    const std::vector<Case> cases = {
        {"punch hit", [&] { box->PlayPunchHitSFX(); }, "Audio/HitImpact.wav", 1.0f},
        {"punch hit, static", [] { AudioBoxBehavior::OnPlayPunchHit(); }, "Audio/HitImpact.wav", 1.0f},
        {"punch block", [&] { box->PlayPunchBlockSFX(); }, "Audio/Click.wav", 1.0f},
        {"explosion", [&] { box->PlayExplosionSFX(); }, "Audio/FailSting.wav", 1.0f},
        {"rifle", [&] { box->PlayRifleShotSFX(); }, "Audio/Shot.wav", 1.0f},
        {"heavy", [&] { box->PlayHeavyShotSFX(); }, "Audio/Shot.wav", 1.0f},
        {"voice", [&] { box->PlayDamageVoiceSFX(); }, "Audio/Cheer.wav", 1.0f},
        {"whoosh", [&] { box->PlayWhooshSFX(); }, "Audio/PortalWhoosh.wav", 1.0f},
        {"coin", [] { AudioBoxBehavior::PlayCoinSFX(); }, "Audio/Click.wav", 0.5f},
        {"energy", [] { AudioBoxBehavior::PlayEnergySFX(); }, "Audio/WinJingle.wav", 0.75f},
        {"simple step", [] { AudioBoxBehavior::OnPlaySFX(SoundFX_Type::Footstep_Simple); }, "Audio/Click.wav", 0.35f},
        {"special step", [] { AudioBoxBehavior::OnPlaySFX(SoundFX_Type::Footstep_Special); }, "Audio/PortalWhoosh.wav", 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = Plays().size();
        c.play();
        // Must hold before back() is read, since back() on an empty vector is undefined. It also
        // catches an operation that plays twice.
        ASSERT_EQ(Plays().size(), before + 1);
        EXPECT_EQ(Plays().back().clip, c.clip);
        EXPECT_FLOAT_EQ(Plays().back().volume, c.volume);
        EXPECT_TRUE(Plays().back().oneShot) << "a one-shot does not cut what is playing";
    }
    // The loop added one entry for each case, so a total still equal to cases.size() shows that
    // this call added none.
    AudioBoxBehavior::OnPlaySFX(SoundFX_Type::None);
    EXPECT_EQ(Plays().size(), cases.size()) << "None plays nothing";
}

TEST(AudioBox, RandomClipsComeFromTheWholeGroup) {
    TestWorld w(kAssets);
    AudioBoxBehavior* box = MakeBox(w);
    box->punchHit = {Clip("Audio/HitImpact.wav"), Clip("Audio/Click.wav"), Clip("Audio/Shot.wav")};
    w.Frames(1);
    std::set<std::string> heard;
    // With three clips and even, independent picks, the chance that 60 draws miss a given clip is
    // (2/3)^60, roughly 3 in 100 billion, so a failure points at the picking and not at bad luck.
    for (int i = 0; i < 60; ++i) box->PlayPunchHitSFX();
    for (const AudioPlay& p : Plays()) heard.insert(p.clip);
    EXPECT_EQ(heard, (std::set<std::string>{"Audio/HitImpact.wav", "Audio/Click.wav", "Audio/Shot.wav"}));
}

TEST(AudioBox, WithoutABoxTheStaticCallsAreSilentAndTheLastBoxWins) {
    TestWorld w(kAssets);
    // These calls run before a box exists in this world, so they must cope with having no current
    // box.
    AudioBoxBehavior::OnPlayPunchHit();
    AudioBoxBehavior::PlayCoinSFX();
    AudioBoxBehavior::PlayEnergySFX();
    AudioBoxBehavior::OnPlaySFX(SoundFX_Type::Footstep_Simple);
    EXPECT_TRUE(Plays().empty());
    MakeBox(w, "First");
    AudioBoxBehavior* second = MakeBox(w, "Second");
    w.Frames(1);
    EXPECT_EQ(AudioBoxBehavior::inst.get(), second);
    AudioBoxBehavior::OnPlayPunchHit();
    ASSERT_EQ(Plays().size(), 1u);
    // Both boxes hold the same clips, so the clip name could not tell which one played; the name
    // of the object can.
    EXPECT_EQ(Plays().back().objectName, "Second");
}

TEST(AudioBox, AnEmptyGroupIsReportedNotPlayed) {
    TestWorld w(kAssets);
    AudioBoxBehavior* box = MakeBox(w);
    // Leaves the group with no clip to pick from, so the play request must end in a log message
    // instead of an entry in the play log.
    box->whoosh.clear();
    w.Frames(1);
    box->PlayWhooshSFX();
    EXPECT_TRUE(Plays().empty());
    EXPECT_TRUE(w.log.Contains("clip group")) << "a content fault should be named";
}

}  // namespace
