// The blow a hit puts on a ragdoll's spine.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/HitEnforceGroup.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/puppet/MuscleHitReceiver.h"
#include "engine/puppet/Puppet.h"
#include "tests/game/hazards/PlayLevel.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;

namespace {

// A character whose spine is a free, weightless-of-gravity body with a muscle hit receiver.
struct Rig {
    // The pointers refer to objects created in the TestWorld, so a Rig must not be used after its
    // world is gone. The spine is set even when the component under test was not given it.
    GameObject* root = nullptr;
    HitEnforceGroup* hit = nullptr;
    Rigidbody* spine = nullptr;
    ParticleSystem* fx = nullptr;
};

// Builds the character and runs one frame, so its components have been through a frame before a
// test strikes them. With withSpine false the spine body still exists and is merely not assigned
// to ownSpine, which lets a test check that it stays at rest.
Rig MakeRig(TestWorld& w, bool withSpine = true, bool withReceiver = true, const char* name = "Dummy", Vector3 at = {0, 0, 0}) {
    Rig r;
    r.root = w.Create(name);
    r.root->transform()->set_position(at);
    GameObject* spine = w.Create("Spine", r.root->transform());
    spine->transform()->set_localPosition({0, 1.2f, 0});
    r.spine = spine->AddComponent<Rigidbody>();
    r.spine->set_mass(10000.0f);
    // With gravity on, the fall would mix into the velocity from which the tests read the force,
    // and the checks for exactly zero velocity would fail.
    r.spine->set_useGravity(false);
    spine->AddComponent<SphereCollider>()->set_radius(0.2f);
    if (withReceiver) spine->AddComponent<MuscleHitReceiver>();
    GameObject* fx = w.Create("HitFX", r.root->transform());
    r.fx = fx->AddComponent<ParticleSystem>();
    // The effect has to be silent before the blow, or isPlaying could not show that the hit
    // started it.
    r.fx->main.playOnAwake = false;
    r.fx->Stop();
    r.hit = r.root->AddComponent<HitEnforceGroup>();
    r.hit->hitFX = r.fx;
    if (withSpine) r.hit->ownSpine = spine->transform();
    w.Frames(1);
    return r;
}

bool Near(Vector3 a, Vector3 b, float eps = 1e-3f) { return Vector3::Distance(a, b) < eps; }

// The force a spine received, read back from its velocity: a twin spine far away is hit straight
// through its receiver with a known force, which gives the velocity per unit of force whatever
// the receiver makes of a force.
Vector3 ForceOn(TestWorld& w, const Rig& r) {
    // MakeRig gives the twin the same mass and receiver, so the same factor holds for both spines.
    // At x = 50 it is out of reach of the character at the origin.
    Rig twin = MakeRig(w, true, true, "Twin", {50, 0, 0});
    const Vector3 at = twin.spine->transform()->position();
    // The hit goes through the twin's centre with no unpinning, and its velocity is read without
    // running a frame.
    twin.spine->GetComponent<MuscleHitReceiver>()->Hit(0.0f, {1000, 0, 0}, at);
    // For example, if 1000 gave the twin 0.1 units per second, one unit of force would be worth
    // 0.0001, and a struck spine moving at 1 would have received 10000.
    const float perUnit = twin.spine->velocity().x / 1000.0f;
    // Also guards the division below: a receiver that did nothing would give zero here.
    EXPECT_GT(perUnit, 0.0f);
    return r.spine->velocity() / perUnit;
}

TEST(HitEnforceGroup, ABlowPushesAwayFromTheSourceAndUpward) {
    struct Case {
        const char* name;
        Vector3 source;
        Vector3 direction;
    };
    // Each component of a unit vector at 45 degrees, the square root of one half.
    const float h = 0.70710678f;
    // Expected directions: take the unit vector from the source to the character's root, set its y
    // to 1 and normalise again. From (-1, 0, -1) that is (0.707, 1, 0.707), which becomes (0.5,
    // 0.707, 0.5). From (-1, 3, 0) the vector (0.316, -0.949, 0) becomes (0.316, 1, 0), about 72
    // degrees up. With no horizontal part, straight up remains, even for a source at the root
    // itself.
    const std::vector<Case> cases = {
        {"level, from the left", {-1, 0, 0}, {h, h, 0}},
        {"level, from the right", {1, 0, 0}, {-h, h, 0}},
        {"level, from behind in depth", {0, 0, 3}, {0, h, -h}},
        {"level, from a diagonal", {-1, 0, -1}, {0.5f, h, 0.5f}},
        {"from straight above", {0, 5, 0}, {0, 1, 0}},
        {"from straight below", {0, -5, 0}, {0, 1, 0}},
        {"above on the left: steeper than 45 degrees", {-1, 3, 0}, Vector3(1.0f / std::sqrt(10.0f), 1, 0).normalized()},
        {"at the character itself", {0, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Rig r = MakeRig(w);
        r.hit->HitArtificial(c.source, 10000.0f);
        const Vector3 force = ForceOn(w, r);
        // Dividing by the force passed in checks direction and size together, since the expected
        // direction has length 1.
        EXPECT_TRUE(Near(force / 10000.0f, c.direction)) << force;
        EXPECT_TRUE(r.hit->isHit);
        EXPECT_FALSE(r.hit->enabled());
        EXPECT_TRUE(r.fx->isPlaying());
    }
}

TEST(HitEnforceGroup, ANoForceBlowStillCountsAsAHit) {
    // Zero and a negative force are treated alike: the spine stays still and is not pulled towards
    // the source, while the flag, the effect and the switch-off follow as for a real blow.
    for (float force : {0.0f, -500.0f}) {
        SCOPED_TRACE(force);
        TestWorld w;
        Rig r = MakeRig(w);
        r.hit->HitArtificial({-1, 0, 0}, force);
        EXPECT_EQ(r.spine->velocity(), Vector3::zero);
        EXPECT_TRUE(r.hit->isHit);
        EXPECT_TRUE(r.fx->isPlaying());
        EXPECT_FALSE(r.hit->enabled());
    }
}

TEST(HitEnforceGroup, WithoutASpineOrItsReceiverThereIsNoBlow) {
    struct Case {
        const char* name;
        bool spine, receiver;
        size_t errors;
    };
    // The two gaps differ in the log: a missing spine gives one error, a spine without a receiver
    // gives none. Neither counts as a hit.
    const std::vector<Case> cases = {{"no spine", false, true, 1}, {"spine without receiver", true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Rig r = MakeRig(w, c.spine, c.receiver);
        r.hit->HitArtificial({-1, 0, 0}, 10000.0f);
        EXPECT_EQ(r.spine->velocity(), Vector3::zero);
        EXPECT_FALSE(r.hit->isHit);
        EXPECT_FALSE(r.hit->enabled()) << "it switches itself off either way";
        EXPECT_FALSE(r.fx->isPlaying());
        size_t errors = 0;
        // The whole message is compared, with its trailing space, after which nothing follows
        // because the spine reference is empty.
        for (auto& e : w.log.entries) errors += e.type == LogType::Error && e.message == "Dummy ";
        EXPECT_EQ(errors, c.errors) << "the root's name and the empty spine reference";
    }
}

TEST(HitEnforceGroup, HitWithDirectionUsesTheConfiguredForce) {
    TestWorld w;
    Rig r = MakeRig(w);
    // Away from (-1, 0, 0) and one unit up: (1, 1, 0), normalised, at 10000.
    r.hit->HitWithDirection({-1, 0, 0}, r.spine->transform(), nullptr);
    const Vector3 force = ForceOn(w, r);
    // The call takes no force, so the size has to come from the component. It is checked apart
    // from the direction, to within 1 in 10000.
    EXPECT_NEAR(force.magnitude(), 10000.0f, 1.0f);
    EXPECT_TRUE(Near(force.normalized(), Vector3(1, 1, 0).normalized())) << force;
    EXPECT_TRUE(r.hit->isHit);
    EXPECT_FALSE(r.hit->enabled());
}

// On the shipped hostage's ragdoll, with a falloff of 0.05 a neighbour of the struck muscle loses
// unpin × 0.05 of its pin: half of it for an unpin of 10.
TEST(HitEnforceGroup, HitWithDirectionUnpinsBy10) {
    using namespace zorvan::test::play;
    Level level(LevelScene(Json::array({
        Place("Prefabs/Level/Platform.json", "Ground", {0, -0.25f, 0}, {{"scale", {10, 0.5, 6}}}),
        Place("Prefabs/Characters/Hostage.json", "Hostage", {0, 0, 0}),
    })));
    ASSERT_TRUE(level.loaded());
    // The puppet needs some frames to initialise before its muscles can be used, which the
    // assertion below confirms.
    level.Frames(2);
    auto* hostage = level.Get<Zorvan_Hostage>("Hostage");
    Puppet* puppet = hostage->pMaster.get();
    ASSERT_TRUE(puppet->initialized());
    puppet->unpinFalloff = 0.05f;
    Transform* spine = nullptr;
    Transform* hips = nullptr;
    for (auto& m : puppet->muscles) {
        if (m.name == "Spine") spine = m.body->transform();
        if (m.name == "Hips") hips = m.body->transform();
    }
    ASSERT_NE(spine, nullptr);
    ASSERT_NE(hips, nullptr);
    auto* hit = hostage->GetComponent<HitEnforceGroup>();
    // The direction of the push is not checked here, so the spine's own position serves as the
    // source.
    hit->HitWithDirection(spine->position(), spine, nullptr);
    // The struck spine takes the full unpin of 10, far more than its pin, and stops at 0. The hips
    // lose 10 × 0.05 = 0.5 and keep 0.5, so an unpin of another size would show in the hips and
    // not in the spine.
    EXPECT_FLOAT_EQ(puppet->MusclePinFactor(puppet->MuscleIndexOf(spine->gameObject())), 0.0f);
    EXPECT_NEAR(puppet->MusclePinFactor(puppet->MuscleIndexOf(hips->gameObject())), 0.5f, 1e-5f);
    EXPECT_TRUE(hit->isHit);
}

}  // namespace
