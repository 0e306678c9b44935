// Footprints: foot markers tinted by the charge, copies dropped at each step with the footstep's
// sound, a footstep vibration on special platforms, one manager per scene.
#include <gtest/gtest.h>

#include "Scripts/Footprint/Footprint.h"
#include "Scripts/Footprint/FootprintManager.h"
#include "engine/core/Runtime.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/internal/AudioPlayLog.h"
#include "engine/platform/Vibration.h"
#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::runner;
using zorvan::test::TestWorld;

namespace {

// Puts two foot markers on the rig's hero and follows them through charge changes and steps.
// AddFeet does the wiring and returns the pieces as plain pointers, which belong to the world and
// must not be used after it. The tests set currentCharge and run a frame to tint the markers, then
// call Anim_FootLeft or Anim_FootRight themselves in place of an animation. A step leaves a copy
// under the FootprintManager and plays a sound through the rig's audio box.
struct Feet {
    Footprint* footprint;
    SpriteRenderer* left;
    SpriteRenderer* right;
    FootprintManager* manager;
};

// With manager set to false, no FootprintManager is made and f.manager stays null, so such a test
// must not read it.
Feet AddFeet(TestWorld& w, Rig& r, bool manager = true) {
    // The braces set the pointers to null, which is what gives manager a defined value when it is
    // skipped below.
    Feet f{};
    // Parented to the hero, so the markers move with it; a dropped print must not.
    GameObject* left = w.Create("FootLeft", r.hero->transform());
    left->transform()->set_localPosition({-0.1f, 0, 0.2f});
    f.left = left->AddComponent<SpriteRenderer>();
    GameObject* right = w.Create("FootRight", r.hero->transform());
    right->transform()->set_localPosition({0.1f, 0, 0.2f});
    f.right = right->AddComponent<SpriteRenderer>();
    f.footprint = r.hero->gameObject()->AddComponent<Footprint>();
    f.footprint->_footLeft = left;
    f.footprint->_footLeftSprite = f.left;
    f.footprint->_footRight = right;
    f.footprint->_footRightSprite = f.right;
    // Black at 0 to white at 1, so the red channel equals the charge: a charge of 0.25 should read
    // as 0.25.
    f.footprint->_footColor.SetKeys({{Color(0, 0, 0, 1), 0.0f}, {Color(1, 1, 1, 1), 1.0f}}, {{1.0f, 0.0f}});
    if (manager) f.manager = w.Create("Footprints")->AddComponent<FootprintManager>();
    // Separate clips for the two kinds of ground, so that the log shows which one a step chose.
    r.audio->footstep_simple = AudioClip::Load("Audio/Footstep.wav");
    r.audio->footstep_special = AudioClip::Load("Audio/FootstepSpecial.wav");
    w.Frames(1);
    return f;
}

TEST(Footprint, TheMarkersTakeTheChargesColourOnlyWhenItChanges) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Feet f = AddFeet(w, r);
    r.charge->currentCharge = 0.5f;
    w.Frames(1);
    EXPECT_NEAR(f.left->color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(f.right->color.r, 0.5f, 1e-4f);
    // Plants green as a probe: a tint written again for the charge of 0.5 would bring g back to
    // 0.5.
    f.left->color = Color(0, 1, 0, 1);
    w.Frames(3);
    EXPECT_EQ(f.left->color.g, 1.0f) << "an unchanged charge writes nothing";
    r.charge->currentCharge = 0.25f;
    w.Frames(1);
    EXPECT_NEAR(f.left->color.r, 0.25f, 1e-4f);
}

TEST(Footprint, ADroppedFootprintKeepsTheTintItWasDroppedWith) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Feet f = AddFeet(w, r);
    r.charge->currentCharge = 0.5f;
    w.Frames(1);
    f.footprint->Anim_FootLeft();
    ASSERT_EQ(f.manager->footprintCount(), 1u);
    // The copy is a child of the manager and not of the hero, so it does not move when the hero
    // does.
    Transform* dropped = f.manager->transform()->GetChild(0);
    EXPECT_TRUE(Vector3::Distance(dropped->position(), f.left->transform()->position()) < 1e-4f) << "where the foot was";
    r.charge->currentCharge = 1.0f;
    // Moves the hero and its markers to z = 5, which puts a marker at 5.2, while the print should
    // stay at 0.2.
    r.hero->transform()->set_position({0, 0, 5});
    w.Frames(2);
    EXPECT_NEAR(dropped->GetComponent<SpriteRenderer>()->color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(f.left->color.r, 1.0f, 1e-4f);
    EXPECT_NEAR(dropped->position().z, 0.2f, 1e-4f) << "it stays behind";
}

TEST(Footprint, AStepSoundsByTheGroundAndVibratesOnlyOnSpecialPlatforms) {
    struct Case {
        bool special;
        const char* clip;
        float volume;
        size_t vibrations;
    };
    for (const Case& c : {Case{false, "Audio/Footstep.wav", 0.35f, 0}, Case{true, "Audio/FootstepSpecial.wav", 0.75f, 1}}) {
        SCOPED_TRACE(c.special ? "special platform" : "ordinary floor");
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        Feet f = AddFeet(w, r);
        // This flag alone differs between the two worlds, so it decides the clip, the volume and
        // the vibration.
        r.motion->isOnSpline = c.special;
        // Fetched after the TestWorld is built, so that it is this case's device, with no requests
        // left from the one before.
        auto* haptics = Runtime::current().module<HapticsDevice>();
        f.footprint->Anim_FootRight();
        const auto& plays = AudioPlayLog::Find()->plays();
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays.back().clip, c.clip);
        EXPECT_FLOAT_EQ(plays.back().volume, c.volume);
        EXPECT_EQ(haptics->requests().size(), c.vibrations);
    }
}

TEST(FootprintManager, ASecondManagerRemovesItselfAndNoManagerIsReported) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Feet f = AddFeet(w, r, false);
    // Without a manager the step stops at the log message; the sound is skipped as well as the
    // print.
    f.footprint->Anim_FootLeft();
    EXPECT_TRUE(w.log.Contains("<b>Footprint Manager Missing!</b>"));
    EXPECT_TRUE(AudioPlayLog::Find()->plays().empty()) << "no manager, no sound";
    auto* first = w.Create("First")->AddComponent<FootprintManager>();
    // A Ref tests false once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> second(w.Create("Second"));
    second->AddComponent<FootprintManager>();
    w.Frames(1);
    EXPECT_EQ(FootprintManager::Instance(), first);
    EXPECT_FALSE(second);
}

}  // namespace
