// Shooters: the countdown that runs only while the shot waits, the warning in its last second,
// the shot sent back that blows the shooter up; movers that keep their distance; targets that a
// returned shot removes.
#include <gtest/gtest.h>

#include "Scripts/AttackAgentBehavior.h"
#include "Scripts/PrefabSpawner.h"
#include "Scripts/ProjectileBehavior.h"
#include "engine/core/LayerMask.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/view/Renderer.h"
#include "tests/game/agents/AgentRig.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;
namespace runner = zorvan::test::runner;
namespace ag = zorvan::test::agents;

namespace {

// What MakeShooter built. The shot stays null when it is called with withShot = false, so such a
// test must not touch it.
struct Shooter {
    AttackAgentBehavior* attack = nullptr;
    GameObject* go = nullptr;
    GameObject* warning = nullptr;
    GameObject* blast = nullptr;
    MeshRenderer* hull = nullptr;
    ProjectileBehavior* shot = nullptr;
};

// A shooter at `at` with its shot waiting on it (inactive), aimed at `target` and standing still
// in the air so the test can place it.
Shooter MakeShooter(TestWorld& w, Vector3 at, Transform* target, float attackDelay, bool withShot = true) {
    Shooter s;
    s.go = w.Create("Shooter");
    s.go->SetActive(false);
    s.go->transform()->set_position(at);
    s.hull = s.go->AddComponent<MeshRenderer>();
    // Warning and blast start switched off, so finding either one active later means that the
    // shooter turned it on.
    s.warning = w.Create("Warning", s.go->transform());
    s.warning->SetActive(false);
    s.blast = w.Create("Blast", s.go->transform());
    s.blast->SetActive(false);
    s.attack = s.go->AddComponent<AttackAgentBehavior>();
    s.attack->rend = s.hull;
    s.attack->indicator = s.warning;
    s.attack->selfExplosion = s.blast;
    s.attack->attackDelay = attackDelay;
    if (withShot) {
        GameObject* shotGo = w.Create("Shot", s.go->transform());
        // An inactive shot that is a child of the shooter is one that waits; firing shows as the
        // shot becoming active and losing its parent.
        shotGo->SetActive(false);
        s.shot = shotGo->AddComponent<ProjectileBehavior>();
        s.shot->projectileParent = s.go;
        s.shot->optionalTarget = target;
        // With no speed the shot stays where a test puts it, so its distance to the shooter can be
        // set exactly.
        s.shot->projectileSpeed = 0.0f;
        s.attack->projectile = s.shot;
    }
    s.go->SetActive(true);
    return s;
}

// With a delay of 3 s the checks fall at 1.9 s (1.1 left, no warning), 2.1 s (0.9 left, warning
// on) and 3.1 s (fired, warning off again).
TEST(AttackAgent, WarnsInTheLastSecondAndFiresWhenTheCountdownRunsOut) {
    TestWorld w(runner::kAssets);
    runner::Rig r = runner::MakeRig(w, {.heroAt = {0, 0, 20}});
    Shooter s = MakeShooter(w, {0, 0, 0}, r.hero->transform(), 3.0f);
    w.Seconds(1.9);
    EXPECT_FALSE(s.warning->activeSelf());
    w.Seconds(0.2);
    EXPECT_TRUE(s.warning->activeSelf());  // 2 s in: one second left
    EXPECT_FALSE(s.shot->gameObject()->activeSelf());
    w.Seconds(1.0);
    ASSERT_TRUE(s.shot->gameObject()->activeSelf());
    EXPECT_EQ(s.shot->transform()->parent(), nullptr);  // flies free of the shooter
    EXPECT_FALSE(s.warning->activeSelf());
    EXPECT_GT(s.attack->attackDelay, 2.5f);  // back to the interval
    // The countdown is held while the shot is out.
    w.Seconds(3.0);
    // Had the countdown gone on from 3 s while the shot was out, these 3 s would have brought it
    // down to about 0, far below 2.5.
    EXPECT_GT(s.attack->attackDelay, 2.5f);
}

TEST(AttackAgent, ItsShotSentBackBlowsItUpOnceAndItIsRemovedThreeSecondsLater) {
    TestWorld w(runner::kAssets);
    runner::Rig r = runner::MakeRig(w, {.heroAt = {0, 0, 20}});
    auto* spawner = w.Create("Spawner")->AddComponent<PrefabSpawner>();
    Shooter s = MakeShooter(w, {0, 0, 0}, r.hero->transform(), 1.0f);
    w.Seconds(1.1);
    ASSERT_TRUE(s.shot->gameObject()->activeSelf());
    // Set by hand so that the blast has something to clear; the check for false below would
    // otherwise pass without it.
    spawner->transportIsLive = true;
    // Sent back by the hero: it counts only inside a unit of the shooter.
    s.shot->destinationTransform = s.go->transform();
    // Aimed at the shooter but 1.2 away, so three frames pass without effect. At 0.9 a single
    // frame is enough, which puts the limit between the two.
    s.shot->transform()->set_position({0, 0, 1.2f});
    w.Frames(3);
    EXPECT_TRUE(s.attack->isAlive);
    s.shot->transform()->set_position({0, 0, 0.9f});
    w.Frames(1);
    EXPECT_FALSE(s.attack->isAlive);
    EXPECT_TRUE(s.blast->activeSelf());
    EXPECT_FALSE(s.shot->gameObject()->activeSelf());
    EXPECT_FALSE(spawner->transportIsLive);
    EXPECT_EQ(s.hull->material()->color, Color(0.5f, 0.5f, 0.5f, 1.0f));
    // Never a second shot, never a warning again.
    s.shot->destinationTransform = r.hero->transform();
    // Inactive, a child of the shooter again and aimed at the hero, the shot is back in the
    // waiting state. A living shooter would fire it after its 1 s delay, well within the 2.8 s
    // below.
    s.shot->transform()->SetParent(s.go->transform());
    // The Ref turns false once the object is destroyed, whereas s.go would be left dangling. After
    // the last wait the shooter and its children, the shot among them, must not be read through
    // the raw pointers.
    const Ref<GameObject> shooter(s.go);
    w.Seconds(2.8);
    EXPECT_TRUE(shooter);
    EXPECT_FALSE(s.shot->gameObject()->activeSelf());
    EXPECT_FALSE(s.warning->activeSelf());
    w.Seconds(0.3);
    EXPECT_FALSE(shooter);
}

TEST(AttackAgent, WithoutAShotItNeverCountsDown) {
    TestWorld w(runner::kAssets);
    runner::Rig r = runner::MakeRig(w, {.heroAt = {0, 0, 20}});
    Shooter s = MakeShooter(w, {0, 0, 0}, r.hero->transform(), 3.0f, false);
    w.Seconds(4.0);
    // Compared with the starting value after 4 s, longer than the whole delay, so even a single
    // tick of the countdown would show.
    EXPECT_FLOAT_EQ(s.attack->attackDelay, 3.0f);
    EXPECT_FALSE(s.warning->activeSelf());
    EXPECT_TRUE(s.attack->isAlive);
}

// The expected point lies on the line from the target back to the mover, 1.5 from the target: for
// a target at z = 5 that is 3.5. Inside 1.5 the mover's own place is expected. A target on the
// same spot gives no direction at all, and the result must still be that place.
TEST(MoveAgent, KeepsItsFollowRadiusFromTheTargetOnItsOwnSide) {
    struct Case {
        const char* what;
        Vector3 target;
        Vector3 sent;
    };
    const Case cases[] = {
        {"5 away: 1.5 short of the target", {0, 0, 5}, {0, 0, 3.5f}},
        {"1.2 away: stays", {0, 0, 1.2f}, {0, 0, 0}},
        {"on the target: stays", {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(runner::kAssets);
        ag::AddArena();
        runner::MakeRig(w, {.heroAt = {15, 0, 15}});
        GameObject* goal = w.Create("Goal");
        goal->transform()->set_position(c.target);
        ag::Body b = ag::AddBody("Mover", {0, 0, 0}, "");
        // The 100 s delay keeps this shooter from firing during the test; it is here because the
        // mover looks at whether it is alive.
        Shooter s = MakeShooter(w, {0, 0, 0}, goal->transform(), 100.0f);
        auto* mover = b.go->AddComponent<MoveAgentBehavior>();
        mover->agent = b.agent;
        mover->optionalTarget = goal->transform();
        mover->attackBeh = s.attack;
        // At zero speed the mover stays at the origin, so the expected points can be worked out
        // from a fixed place.
        b.agent->speed = 0.0f;
        b.go->SetActive(true);
        w.Frames(2);
        EXPECT_LT(ag::Flat(mover->destinationPosition, c.sent), 1e-3f);
        // Once its shooter is gone it no longer updates where it goes.
        s.attack->isAlive = false;
        // A mover still following would now aim 1.5 short of this goal, at about {6.9, 0, 6.9}, so
        // an unchanged destination shows that it has stopped updating.
        goal->transform()->set_position({8, 0, 8});
        w.Frames(2);
        EXPECT_LT(ag::Flat(mover->destinationPosition, c.sent), 1e-3f);
    }
}

// Tag and layer must both fit. Each of the two failing cases changes just one of them from the
// deflected shot, so neither is enough alone.
TEST(DamageAgent, OnlyAShotTheHeroSentBackRemovesIt) {
    struct Case {
        const char* what;
        const char* tag;
        const char* layer;
        bool removed;
    };
    const Case cases[] = {
        {"deflected shot", "Projectile", "Ignore Raycast", true},
        {"shot still flying at the hero", "Projectile", "Projectile", false},
        {"something else on Ignore Raycast", "Untagged", "Ignore Raycast", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(runner::kAssets);
        GameObject* target = w.Create("Target");
        target->AddComponent<SphereCollider>()->set_isTrigger(true);
        target->AddComponent<DamageAgentBehavior>();
        // The target gets a frame of its own before the shot appears at the same spot, so the
        // overlap begins as a new contact.
        w.Frames(1);
        GameObject* shot = w.Create("Shot");
        shot->set_tag(c.tag);
        shot->set_layer(LayerMask::NameToLayer(c.layer));
        shot->AddComponent<Rigidbody>()->set_isKinematic(true);
        shot->AddComponent<SphereCollider>()->set_isTrigger(true);
        w.Frames(3);
        // Removed means deactivated here, not destroyed, which is why the target can still be
        // asked for its state.
        EXPECT_EQ(target->activeSelf(), !c.removed);
    }
}

}  // namespace
