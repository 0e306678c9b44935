// Guards: the chase, the strike and its timer, the hit box, alerts, shots sent back, patrols and
// the catch of a carried hero.
#include <gtest/gtest.h>

#include "Scripts/Features/ObjectMoveToPoints.h"
#include "Scripts/Features/ObjectPoints.h"
#include "Scripts/HandCatch.h"
#include "Scripts/HitEnforceGroup.h"
#include "Scripts/HiveAI.h"
#include "Scripts/LevelEventsHardcode.h"
#include "Scripts/NavMeshPuppet.h"
#include "Scripts/ProjectileBehavior.h"
#include "Scripts/RunnerLevel.h"
#include "engine/core/LayerMask.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/agents/AgentRig.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;
namespace runner = zorvan::test::runner;
namespace ag = zorvan::test::agents;

namespace {

// Sets a guard against the runner rig's hero and checks the outcome through public state: the
// agent's speed, the puppet's state, layers, the marker and the log. Each test builds the hero
// first and then the guard, and moves the hero by hand, so distances are exact. Reach is 1.7 units
// and a strike follows a countdown of one second; most waits are chosen to fall just before or
// just after such a limit. Changing a delay in the guard therefore means working out these waits
// again.
int IgnoreRaycast() { return LayerMask::NameToLayer("Ignore Raycast"); }

struct Guard {
    NavMeshPuppet* npc = nullptr;
    ag::Body body;
    GameObject* marker = nullptr;
    Text* markerText = nullptr;
    SphereCollider* sphere = nullptr;
    HitEnforceGroup* hit = nullptr;
};

Guard MakeGuard(TestWorld& w, Vector3 at, EnemyType type = EnemyType::melee) {
    Guard g;
    g.body = ag::AddBody("Guard", at, "Animators/Guard.json");
    g.body.go->set_tag("Enemy");
    g.sphere = g.body.go->AddComponent<SphereCollider>();
    g.sphere->set_isTrigger(true);
    g.sphere->set_center({0, 1, 0});
    // Centred at height 1 with radius 0.5, the trigger spans heights 0.5 to 1.5, where the
    // knock-out test puts its hit box.
    g.sphere->set_radius(0.5f);
    g.hit = g.body.go->AddComponent<HitEnforceGroup>();
    g.hit->ownSpine = w.Create("Spine", g.body.go->transform())->transform();
    g.marker = w.Create("Marker", g.body.go->transform());
    GameObject* label = w.Create("Text", g.marker->transform());
    label->AddComponent<RectTransform>();
    g.markerText = label->AddComponent<Text>();
    g.marker->SetActive(false);
    g.npc = g.body.go->AddComponent<NavMeshPuppet>();
    g.npc->puppet = g.body.puppet;
    g.npc->pm = g.body.pm;
    g.npc->agent = g.body.agent;
    g.npc->animator = g.body.animator;
    g.npc->indicator = g.marker;
    g.npc->enemyType = type;
    // The guard goes live here with its references and type already set. Parts a test adds
    // afterwards, such as hands, a bullet or a patrol, join a guard that is already active.
    g.body.go->SetActive(true);
    return g;
}

// The runner rig's hero (kinematic, placed by hand) with the hit group a strike pushes.
runner::Rig MakeHero(TestWorld& w, Vector3 at) {
    runner::Rig r = runner::MakeRig(w, {.heroAt = at});
    auto* group = r.hero->gameObject()->AddComponent<HitEnforceGroup>();
    group->ownSpine = w.Create("HeroSpine", r.hero->transform())->transform();
    // The rig's hero gets its group here; the guard's own group is added in MakeGuard.
    r.hero->hitGroup = group;
    return r;
}

class GuardTest : public ::testing::Test {
protected:
    // AddArena takes no world argument, so a TestWorld must already exist. The member w does by
    // now, because gtest constructs the fixture before it calls SetUp.
    void SetUp() override { ag::AddArena(); }
    TestWorld w{runner::kAssets};
};

TEST_F(GuardTest, ChasesTheHeroToWithinItsFollowRadius) {
    runner::Rig r = MakeHero(w, {0, 0, 8});
    Guard g = MakeGuard(w, {0, 0, -8});
    w.Frames(2);
    EXPECT_FLOAT_EQ(g.body.agent->speed, 3.5f);
    EXPECT_EQ(g.npc->target.get(), r.hero->transform());
    // The guard has 16 - 1.7 = 14.3 units to cover, about 4.1 s at speed 3.5, so 8 s leaves room
    // for speeding up.
    ASSERT_TRUE(ag::StepUntil(w, 8.0, [&] { return ag::Flat(g.body.go->transform()->position(), {0, 0, 8}) <= 1.7f; }));
    EXPECT_GE(ag::Flat(g.body.go->transform()->position(), {0, 0, 8}), 1.3f);  // stops short, not on the hero
    EXPECT_TRUE(g.npc->activeFollow);
    EXPECT_FLOAT_EQ(g.body.animator->GetFloat("InputMagnitude"), 1.0f);
}

TEST_F(GuardTest, StrikesAfterASecondInReachUnlessTheHeroIsBusyOrOutOfReach) {
    struct Case {
        const char* what;
        float distance;
        bool busy;
        bool struck;
    };
    // The first two distances sit 0.1 either side of the 1.7 limit; the third repeats the first
    // with only the busy flag changed, so that flag alone must prevent the strike.
    const Case cases[] = {
        {"in reach (1.6 of 1.7)", 1.6f, false, true},
        {"just out of reach (1.8)", 1.8f, false, false},
        {"in reach, hero busy", 1.6f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own world, so no death or running countdown carries over. The
        // fixture's w is still alive alongside it, which is why everything in the loop has to use
        // tw.
        TestWorld tw(runner::kAssets);
        ag::AddArena();
        runner::Rig r = MakeHero(tw, {0, 0, c.distance});
        Guard g = MakeGuard(tw, {0, 0, 0});
        // With speed and acceleration at zero the guard cannot close the gap, so 1.8 stays out of
        // reach for the whole case.
        g.body.agent->speed = 0.0f;
        g.body.agent->acceleration = 0.0f;
        r.hero->isBusy = c.busy;
        tw.Seconds(0.8);
        EXPECT_FALSE(r.hero->isDead);
        if (c.distance <= 1.7f && !c.busy) {
            EXPECT_TRUE(g.marker->activeSelf());  // the warning while the timer runs
            // After 0.8 s of the one-second countdown about 0.2 is left, under the 0.3 allowed.
            EXPECT_LT(g.npc->attackCountdown(), 0.3f);
        } else {
            // Out of reach or with a busy hero the countdown must not have begun, so it still
            // holds its full second.
            EXPECT_FLOAT_EQ(g.npc->attackCountdown(), 1.0f);
        }
        // Brings the total to 2 s, well past the countdown, so a hero still alive was spared and
        // not merely struck late.
        tw.Seconds(1.2);
        EXPECT_EQ(r.hero->isDead, c.struck);
        EXPECT_EQ(g.npc->striking(), c.struck);
        if (c.struck) {
            EXPECT_EQ(g.body.go->layer(), IgnoreRaycast());
            EXPECT_FALSE(g.marker->activeSelf());
        }
    }
}

TEST_F(GuardTest, AStrikeComesOncePerApproach) {
    runner::Rig r = MakeHero(w, {0, 0, 1.5f});
    Guard g = MakeGuard(w, {0, 0, 0});
    g.body.agent->speed = 0.0f;
    w.Seconds(1.5);
    ASSERT_TRUE(r.hero->isDead);
    r.hero->Revive();
    // The flag is cleared by hand as well, so the last check can only see a new death.
    r.hero->isDead = false;
    // Twice the countdown with the hero still 1.5 away: enough for a second strike if the guard
    // were free to begin one.
    w.Seconds(2.0);
    EXPECT_FALSE(r.hero->isDead);  // still striking: it does not start another
}

TEST_F(GuardTest, TheHeroesHitBoxKnocksItOutAndItIsGoneFiveSecondsLater) {
    runner::Rig r = MakeHero(w, {0, 0, 6});
    Guard g = MakeGuard(w, {0, 0, 0});
    w.Frames(2);
    // The hero's striking box, switched on right over the guard.
    GameObject* boxGo = w.Create("HitBox");
    boxGo->set_tag("HitBox");
    boxGo->transform()->set_position({0, 1, 0});
    auto* boxBody = boxGo->AddComponent<Rigidbody>();
    // A kinematic body keeps the box hanging where it was placed, over the guard's trigger sphere.
    boxBody->set_isKinematic(true);
    auto* box = boxGo->AddComponent<BoxCollider>();
    box->set_isTrigger(true);
    w.Frames(3);
    // The knock-out has two stages: the flag and the layer change at once, while the puppet dies
    // 0.2 s later. The checks on either side of the 0.25 s wait pin down both.
    EXPECT_TRUE(g.npc->knockedOut());
    EXPECT_EQ(g.body.go->layer(), IgnoreRaycast());
    EXPECT_EQ(g.body.pm->state(), PuppetState::Alive);  // 0.2 s later
    w.Seconds(0.25);
    EXPECT_EQ(g.body.pm->state(), PuppetState::Dead);
    EXPECT_EQ(g.body.pm->mode, PuppetMode::Active);
    EXPECT_FALSE(g.sphere->enabled());
    EXPECT_EQ(r.hud->worldText->text, "+10");
    EXPECT_FALSE(g.marker->activeSelf());
    // Asks for the warning directly, since the marker being off already would not prove that a
    // later request is refused.
    g.npc->ShowIndicator();
    EXPECT_FALSE(g.marker->activeSelf());  // a knocked-out guard shows no warning
    // Removed five seconds after the knock-out took effect.
    const Ref<NavMeshPuppet> guard(g.npc);
    w.Seconds(4.6);
    // Removal is due about 0.2 + 5 = 5.2 s after the hit. Here 0.25 + 4.6 = 4.85 s and a few
    // frames have passed, so the guard must still exist; the next 0.4 s carries the test past the
    // limit.
    EXPECT_TRUE(guard);
    w.Seconds(0.4);
    // Asked through the Ref, which turns false once the guard is destroyed; g.npc would be a
    // dangling pointer by now.
    EXPECT_FALSE(guard);
    EXPECT_FALSE(r.hero->isDead);
}

TEST_F(GuardTest, AnAlertRaisesItsPaceAndTheHeroReplacesTheCamerasCallNextStep) {
    runner::Rig r = MakeHero(w, {0, 0, 10});
    Guard g = MakeGuard(w, {0, 0, -10});
    GameObject* camera = w.Create("SecurityCamera");
    camera->transform()->set_position({10, 0, 0});
    w.Frames(2);
    // The camera is a bare object that only lends its transform. The test writes the call into the
    // guard itself, through these three fields.
    g.npc->destinationTransform = camera->transform();
    g.npc->isAlert = true;
    g.npc->timeout = 0.0f;
    w.Frames(2);
    // The alert lifts the pace from the usual 3.5 to 4.
    EXPECT_FLOAT_EQ(g.body.agent->speed, 4.0f);
    EXPECT_EQ(g.npc->destinationTransform.get(), r.hero->transform());
    EXPECT_TRUE(g.npc->isAlert);  // with its target the alert lasts
    w.Seconds(12.0);
    EXPECT_TRUE(g.npc->isAlert);
}

TEST_F(GuardTest, ADeadHeroStopsItAndARevivedOneIsRefoundOnceWithAnAlert) {
    runner::Rig r = MakeHero(w, {0, 0, 12});
    Guard g = MakeGuard(w, {0, 0, -12});
    w.Seconds(0.5);
    r.hero->Die(r.hero->transform()->position(), false, HapticFeedbackType::None);
    // A few frames let the guard notice the death before its target and agent are read.
    w.Frames(3);
    EXPECT_FALSE(g.npc->target);
    EXPECT_FALSE(g.body.agent->enabled());
    EXPECT_FLOAT_EQ(g.body.animator->GetFloat("InputMagnitude"), 0.0f);
    w.Seconds(1.0);
    // No line may be logged while the hero lies dead. The count of exactly one after the revival
    // then shows that the search succeeds once and does not repeat every step.
    EXPECT_EQ(ag::LinesWith(w.log, "Guard target null"), 0u);
    r.hero->Revive();
    w.Seconds(1.0);
    EXPECT_EQ(ag::LinesWith(w.log, "Guard target null"), 1u);
    EXPECT_EQ(g.npc->target.get(), r.hero->transform());
    EXPECT_TRUE(g.npc->isAlert);
    EXPECT_EQ(g.markerText->text, "!");
    EXPECT_TRUE(g.body.agent->enabled());
}

TEST_F(GuardTest, AFinishedHeroIsLeftAlone) {
    runner::Rig r = MakeHero(w, {0, 0, 3});
    Guard g = MakeGuard(w, {0, 0, 0});
    w.Frames(2);
    r.hero->isFinished = true;
    // Long enough to catch a guard that ignored the flag: 3 - 1.7 = 1.3 units take about 0.4 s,
    // and the countdown one more second.
    w.Seconds(2.0);
    EXPECT_FALSE(g.body.agent->enabled());
    EXPECT_FALSE(r.hero->isDead);
}

TEST_F(GuardTest, GettingUpFreesItsHandsUnlessTheHiveHasWon) {
    MakeHero(w, {0, 0, 12});
    auto* hive = w.Create("Hive")->AddComponent<HiveAI>();
    Guard g = MakeGuard(w, {0, 0, 0});
    GameObject* handGo = w.Create("Hand", g.body.go->transform());
    auto* handTrigger = handGo->AddComponent<SphereCollider>();
    handTrigger->set_isTrigger(true);
    auto* hand = handGo->AddComponent<HandCatch>();
    hand->handTrigger = handTrigger;
    g.npc->hands.emplace_back(hand);
    w.Frames(2);
    // Switched off by hand so that GotUp has something to restore.
    g.body.agent->set_enabled(false);
    // The win comes first, while the hand trigger is still on. With the idle case first the
    // trigger would already be off, and the check that a win leaves it alone would fail.
    hive->state = HiveAI::States::win;
    g.npc->GotUp();
    EXPECT_TRUE(g.body.agent->enabled());
    EXPECT_TRUE(handTrigger->enabled());
    hive->state = HiveAI::States::idle;
    g.npc->GotUp();
    EXPECT_FALSE(handTrigger->enabled());

    g.npc->Unpin();
    EXPECT_FLOAT_EQ(g.body.pm->pinWeight, 0.4f);
    // The pin weight drops to 0.4 and must be back at full after 1.1 s.
    w.Seconds(1.1);
    EXPECT_FLOAT_EQ(g.body.pm->pinWeight, 1.0f);
}

TEST_F(GuardTest, ARangedGuardShootsInReachAndItsOwnShotSentBackKnocksItOut) {
    runner::Rig r = MakeHero(w, {0, 0, 1.6f});
    Guard g = MakeGuard(w, {0, 0, 0}, EnemyType::ranged);
    g.body.agent->speed = 0.0f;
    GameObject* shotGo = w.Create("Bullet", g.body.go->transform());
    // The shot waits inactive under the guard; finding it active later is the sign that it was
    // fired.
    shotGo->SetActive(false);
    shotGo->transform()->set_localPosition({0, 1.2f, 0.3f});
    auto* shot = shotGo->AddComponent<ProjectileBehavior>();
    shot->projectileParent = g.body.go;
    shot->optionalTarget = r.hero->transform();
    shot->projectileSpeed = 0.0f;  // hangs in the air: the test moves it
    g.npc->bullet = shot;
    // Just over the one-second countdown, which the ranged guard shares with the melee one.
    w.Seconds(1.3);
    ASSERT_TRUE(shotGo->activeSelf());
    EXPECT_TRUE(g.npc->striking());
    EXPECT_EQ(shotGo->transform()->parent(), nullptr);  // flies free of the guard

    // Sent back by the hero: knocked out once it is within a unit of the guard.
    shot->destinationTransform = g.body.go->transform();
    // About 2.1 units from the guard at the origin (the root of 1.5² + 1.5²), so nothing may
    // happen yet. The second spot is about 0.7 away, inside the limit of one unit.
    shotGo->transform()->set_position({0, 1.5f, 1.5f});
    w.Frames(3);
    EXPECT_EQ(g.body.pm->state(), PuppetState::Alive);
    shotGo->transform()->set_position({0, 0.5f, 0.5f});
    w.Frames(3);
    EXPECT_EQ(g.body.pm->state(), PuppetState::Dead);
    // Spent, the shot loses its behaviour and goes back under the guard, inactive.
    EXPECT_FALSE(shotGo->GetComponent<ProjectileBehavior>());
    EXPECT_FALSE(shotGo->activeSelf());
    EXPECT_EQ(shotGo->transform()->parent(), g.body.go->transform());
    EXPECT_FALSE(r.hero->isDead);
}

TEST_F(GuardTest, ACalmGuardWalksItsPatrolUntilTheHeroComesNear) {
    runner::Rig r = MakeHero(w, {0, 0, 18});
    Guard g = MakeGuard(w, {-6, 0, -10});
    auto* route = w.Create("Route")->AddComponent<ObjectPoints>();
    route->savedPositions = {{-6, 0, -10}, {6, 0, -10}};
    GameObject* marker = w.Create("PatrolMarker");
    auto* patrol = g.body.go->AddComponent<ObjectMoveToPoints>();
    patrol->points = route;
    patrol->pauseOnReachDestination = true;
    patrol->enemy = g.npc;
    // The patrol drives the guard through this marker, a free object that is not parented to it.
    patrol->destination = marker->transform();
    // Out to the far point and back to the first.
    ASSERT_TRUE(ag::StepUntil(w, 8.0, [&] { return ag::Flat(g.body.go->transform()->position(), {6, 0, -10}) < 0.2f; }));
    // Both ends of the route are more than 28 units from the hero at z = 18, so the chase has no
    // cause to begin.
    EXPECT_FALSE(g.npc->activeFollow);
    ASSERT_TRUE(ag::StepUntil(w, 8.0, [&] { return ag::Flat(g.body.go->transform()->position(), {-6, 0, -10}) < 0.2f; }));
    EXPECT_FALSE(r.hero->isDead);
    // The hero within 13: the patrol gives way to the chase.
    r.hero->transform()->set_position({-6, 0, 2});
    // The hero now stands 12 units from the route's first point, within 13. The guard needs about
    // 10.3 units to reach it, some 3 s at speed 3.5.
    ASSERT_TRUE(ag::StepUntil(w, 6.0, [&] { return ag::Flat(g.body.go->transform()->position(), {-6, 0, 2}) <= 1.7f; }));
    EXPECT_TRUE(g.npc->activeFollow);
}

TEST_F(GuardTest, AGuardBringingTheCaughtHeroHomeLetsGoAndTheCellDoorCloses) {
    runner::Rig r = MakeHero(w, {0, 0, 0});
    // Home is the spot where hero and guard already stand, so the carry counts as finished as soon
    // as the hive wins.
    r.hero->startPos = Vector3(0, 0, 0);
    auto* level = w.Create("Level")->AddComponent<RunnerLevel>();
    auto* hive = w.Create("Hive")->AddComponent<HiveAI>();
    GameObject* door = w.Create("CellDoor");
    auto* doorAnim = door->AddComponent<Animator>();
    doorAnim->controller = "Animators/CellDoor.json";
    auto* events = w.Create("Events")->AddComponent<LevelEventsHardcode>();
    events->playerCellDoor = doorAnim;
    // The carried hero hangs on a joint from the guard.
    Guard g = MakeGuard(w, {0, 0, 0});
    r.hero->isBusy = true;  // carried: the guard does not strike
    auto* joint = r.hero->gameObject()->AddComponent<ConfigurableJoint>();
    // The joint is listed with the hero as well as added to it; the check below looks for the
    // component itself to be gone.
    r.hero->configurableJoints.emplace_back(joint);
    w.Frames(2);
    hive->state = HiveAI::States::win;
    w.Frames(2);
    EXPECT_EQ(hive->state, HiveAI::States::idle);
    EXPECT_FALSE(r.hero->gameObject()->GetComponent<ConfigurableJoint>());
    EXPECT_FALSE(g.body.pm->enabled());
    // The door closes about 3 s after the release: not yet at 2.8 s, done at 3.2 s. The level is
    // lost roughly a second later, so it still runs at 3.2 s and has ended by 4.3 s.
    w.Seconds(2.8);
    EXPECT_FALSE(doorAnim->GetCurrentAnimatorStateInfo(0).IsName("Close"));
    w.Seconds(0.4);
    EXPECT_TRUE(doorAnim->GetCurrentAnimatorStateInfo(0).IsName("Close"));
    EXPECT_EQ(level->outcome, RunnerOutcome::Running);
    w.Seconds(1.1);
    EXPECT_EQ(level->outcome, RunnerOutcome::Lost);
    EXPECT_EQ(level->loseReason, "The hero was caught");
}

}  // namespace
