// The ball thrown to an ally along a parabola, and the homing shot that a jump-over dodges.
#include <gtest/gtest.h>

#include "Scripts/Features/MathParabola.h"
#include "Scripts/HitEnforceGroup.h"
#include "Scripts/NavMeshPuppetAlly.h"
#include "Scripts/Projectile.h"
#include "Scripts/ProjectileBehavior.h"
#include "engine/core/Clock.h"
#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::runner;
using zorvan::test::TestWorld;

namespace {

// The 10 unit case gives 10 x 0.14 = 1.4 s, inside the limits, so the three cases fall below,
// within and above the allowed range of flight times.
TEST(ThrownBall, FlightTimeOfAThrow) {
    struct Case {
        float length;
        float seconds;
    };
    // 4 x 0.14 = 0.56 is raised to 0.7; 20 x 0.14 = 2.8 is lowered to 2.
    const std::vector<Case> cases = {{4.0f, 0.7f}, {10.0f, 1.4f}, {20.0f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_NEAR(Projectile::FlightTimeFor(c.length), c.seconds, 1e-5f);
    }
}

struct Throw {
    Projectile* ball;
    NavMeshPuppetAlly* ally;
};

// Builds a throw that is ready but not started. With the hero at the origin the ball begins at (0,
// 1, 0.5) in the world, and the sums in the tests below rest on that.
Throw MakeThrow(TestWorld& w, Rig& r, Vector3 allyAt) {
    GameObject* allyGo = w.Create("Ally");
    allyGo->transform()->set_position(allyAt);
    Throw t{};
    t.ally = allyGo->AddComponent<NavMeshPuppetAlly>();
    GameObject* ballGo = w.Create("Ball", r.hero->transform());
    ballGo->transform()->set_localPosition({0, 1, 0.5f});
    // The turn of 40 degrees gives the throw something to undo: the first test below expects the
    // ball to have no rotation once it is thrown.
    ballGo->transform()->set_localRotation(Quaternion::Euler(0, 40, 0));
    t.ball = ballGo->AddComponent<Projectile>();
    // The frame lets both components wake before a test calls Throw.
    w.Frames(1);
    return t;
}

TEST(ThrownBall, AThrowLeadsAFarAllyAndAlwaysLandsAtHeightOne) {
    struct Case {
        const char* name;
        Vector3 ally;  // the hero stands at the origin, the ally faces +z
        Vector3 landing;
    };
    // The landing point starts from the ally's place. Past some distance between 5 and 6 units it
    // moves 3 ahead along the ally's facing, so z 6 becomes 9, and its height becomes 1 whatever
    // the ally's own height is.
    const std::vector<Case> cases = {
        {"6 units away: led 3 ahead", {0, 0.4f, 6}, {0, 1, 9}},
        {"5 units away: not led", {0, 0, 5}, {0, 1, 5}},
        {"a raised ally: still height 1", {3, 2.5f, 0}, {3, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        Throw t = MakeThrow(w, r, c.ally);
        // Read before the throw, because the flight moves the ball and the expected parabola needs
        // the point it left from.
        const Vector3 start = t.ball->transform()->position();
        t.ball->Throw(t.ally);
        EXPECT_EQ(t.ball->transform()->parent(), nullptr) << "the ball leaves the hero's hand";
        EXPECT_LT(Quaternion::Angle(t.ball->transform()->rotation(), Quaternion::identity), 1e-3f);
        EXPECT_NEAR(Vector3::Distance(t.ball->targetPos, c.landing), 0.0f, 1e-4f);
        EXPECT_NEAR(t.ball->distance, Vector3::Distance(start, c.landing), 1e-4f);
        EXPECT_FLOAT_EQ(r.motion->moveSpeed, 0.0f) << "the hero stops to throw";
        // It flies in whole steps until its time is up, and stays where the last step put it:
        // a step past the flight time puts it a little below the landing point.
        const float step = Time::fixedDeltaTime();
        // Repeats the ball's stepping to find the first whole step at or past the flight time.
        // Case one covers 8.5 units, which take 8.5 x 0.14 = 1.19 s, so with steps of 0.02 s the
        // flight would end at about 1.2 s.
        float flown = 0.0f;
        while (flown < t.ball->flightTime) flown += step;
        // The third argument is the arc's height, half the distance per second of flight: 8.5 /
        // 1.19 x 0.5 is about 3.57 for case one. The last one is the share of the flight done, and
        // it may come out slightly above 1.
        const Vector3 last = MathParabola::Parabola(start, c.landing, t.ball->distance / t.ball->flightTime * 0.5f, flown / t.ball->flightTime);
        // The extra 0.1 s covers the last step past the flight time, and would show a ball that
        // kept moving after it.
        w.Seconds(t.ball->flightTime + 0.1);
        EXPECT_LT(Vector3::Distance(t.ball->transform()->position(), last), 1e-3f);
        // Height is zeroed on both sides, since the step past the end may lower the ball but must
        // not carry it sideways past the landing point.
        EXPECT_LT(Vector3::Distance(Vector3(last.x, 0, last.z), Vector3(c.landing.x, 0, c.landing.z)), 1e-4f);
        // A finished flight has to cancel its repeating call and set its clock back to zero, or a
        // later throw would start partway along its arc.
        EXPECT_FALSE(t.ball->IsInvoking("ThrowIteration"));
        EXPECT_FLOAT_EQ(t.ball->parabolaPathTime, 0.0f);
    }
}

// Worked through: the ball goes from z 0.5 to z 4, 3.5 units, whose 0.49 s is raised to 0.7. The
// rise is 3.5 / 0.7 x 0.5 = 2.5 above a line at height 1, so the top is expected near 3.5.
TEST(ThrownBall, TheArcPeaksHalfwayAtHalfTheThrowSpeed) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Throw t = MakeThrow(w, r, {0, 0, 4});
    t.ball->Throw(t.ally);
    float best = -1.0f;
    // The highest point seen over the flight: half the distance per second of flight above the line.
    for (int i = 0; i < 60; ++i) {
        w.Frames(1);
        best = std::max(best, t.ball->transform()->position().y);
    }
    const float peakRise = t.ball->distance / t.ball->flightTime * 0.5f;
    const float lineAtHalf = (t.ball->startPos.y + t.ball->targetPos.y) * 0.5f;
    // The height is sampled once a frame and the true peak can fall between two frames, hence the
    // wide tolerance.
    EXPECT_NEAR(best, lineAtHalf + peakRise, 0.05f);
}

// The ball sits 2 units in front of the hero, and the push is expected to be an impulse of 2 along
// that line. Speed is therefore 2 divided by the mass: a mass of 0.5 would give 4 units a second.
TEST(ThrownBall, LooseBallFliesAwayFromTheHero) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    GameObject* ballGo = w.Create("Ball", r.hero->transform());
    ballGo->transform()->set_localPosition({0, 0, 2});
    auto* rb = ballGo->AddComponent<Rigidbody>();
    // The ball starts as a held one, kinematic and a trigger, so the checks below can only pass if
    // AddBallPhysics switches both off.
    rb->set_isKinematic(true);
    rb->set_useGravity(false);
    auto* capsule = ballGo->AddComponent<CapsuleCollider>();
    capsule->set_isTrigger(true);
    auto* ball = ballGo->AddComponent<Projectile>();
    w.Frames(1);
    ball->AddBallPhysics();
    EXPECT_EQ(ballGo->transform()->parent(), nullptr);
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_FALSE(capsule->isTrigger());
    EXPECT_NEAR(rb->velocity().z, 2.0f / rb->mass(), 1e-3f);
}

// A null ally must be refused before anything changes: the ball keeps its parent, and the log
// names the object at fault.
TEST(ThrownBall, AThrowWithoutAnAllySaysSoAndKeepsTheBall) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    GameObject* ballGo = w.Create("Ball", r.hero->transform());
    auto* ball = ballGo->AddComponent<Projectile>();
    w.Frames(1);
    ball->Throw(nullptr);
    EXPECT_EQ(ballGo->transform()->parent(), r.hero->transform());
    EXPECT_TRUE(w.log.Contains("Projectile on \"Ball\": Throw needs an ally (a NavMeshPuppetAlly); the ball stays"));
}

// A launcher with a homing shot on it, the shot still hidden.
struct Launcher {
    GameObject* launcher;
    ProjectileBehavior* shot;
    Transform* spine;
};

// Leaves the shot inactive with its fields filled in. The caller may still change them and then
// starts the flight by activating the shot. The target matters only when toPlayer is false.
Launcher MakeLauncher(TestWorld& w, Rig& r, Vector3 at, bool toPlayer, Transform* target = nullptr) {
    Launcher l{};
    GameObject* spine = w.Create("Spine", r.hero->transform());
    spine->transform()->set_localPosition({0, 1.2f, 0});
    // The spine, 1.2 above the hero's feet, is the point that shots at the hero fly to. A launcher
    // at height 0.7 puts its shot, 0.5 higher, exactly on it.
    r.hero->hitGroup->ownSpine = spine->transform();
    l.spine = spine->transform();
    l.launcher = w.Create("Launcher");
    l.launcher->transform()->set_position(at);
    GameObject* shotGo = w.Create("Shot", l.launcher->transform());
    // Switched off before the component is added, so that it does not wake until its target,
    // parent and speed are set.
    shotGo->SetActive(false);
    shotGo->transform()->set_localPosition({0, 0.5f, 0});
    l.shot = shotGo->AddComponent<ProjectileBehavior>();
    l.shot->toPlayer = toPlayer;
    l.shot->optionalTarget = target;
    l.shot->projectileParent = l.launcher;
    l.shot->projectileSpeed = 10.0f;
    l.shot->projectileTriggerDistance = 0.3f;
    return l;
}

// From height 0.5 at z 10 to the spine is about 10.02 units. Less the trigger distance of 0.3 that
// leaves 9.72, or 0.97 s at 10 units a second, which falls between the checks at 0.5 s and 1.1 s.
TEST(ProjectileBehavior, AShotAtTheHeroExplodesAndKills) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Launcher l = MakeLauncher(w, r, {0, 0, 10}, true);
    Ref<ProjectileBehavior> shot(l.shot);  // the hit destroys the shot; only a weak ref may look after it
    l.shot->gameObject()->SetActive(true);
    EXPECT_EQ(l.shot->transform()->parent(), nullptr) << "it flies free of its launcher";
    w.Seconds(0.5);
    EXPECT_FALSE(PlayerTrigger::IsDead()) << "10 units at 10 a second: not there yet";
    w.Seconds(0.6);
    EXPECT_TRUE(PlayerTrigger::IsDead());
    EXPECT_FLOAT_EQ(r.hero->hitGroup->force, 10.0f);
    EXPECT_FALSE(static_cast<bool>(shot)) << "the shot is gone";
}

// The shot flies parallel to the hero's facing, 5 units to the side, so a hero killed here would
// mean that it had aimed at the wrong target. It needs about 1 s of the 1.5 s given.
TEST(ProjectileBehavior, AShotAtAnotherTargetLeavesTheHeroAlone) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    GameObject* crate = w.Create("Crate");
    crate->transform()->set_position({5, 0, 10});
    Launcher l = MakeLauncher(w, r, {5, 0, 0}, false, crate->transform());
    // The blast starts hidden as a child of the shot. It is read again after the hit, so it has to
    // outlast the shot's own end.
    GameObject* blast = w.Create("Blast", l.shot->transform());
    blast->SetActive(false);
    l.shot->explosion = blast;
    l.shot->gameObject()->SetActive(true);
    w.Seconds(1.5);
    EXPECT_FALSE(PlayerTrigger::IsDead());
    EXPECT_TRUE(blast->activeSelf());
    EXPECT_LT(Vector3::Distance(blast->transform()->position(), Vector3(5, 0, 10)), 0.5f) << "it goes off at its target";
}

TEST(ProjectileBehavior, AShotWithoutItsTargetSaysSoOnceAndHolds) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Launcher l = MakeLauncher(w, r, {0, 0, 10}, false, nullptr);
    l.shot->gameObject()->SetActive(true);
    w.Seconds(1.0);
    // The shot is active for a whole second, with many steps in it, and may log the missing target
    // only once.
    EXPECT_EQ(w.log.Count("ProjectileBehavior on \"Shot\": destinationTransform is missing (optionalTarget); the shot holds still"), 1u);
    EXPECT_NEAR(l.shot->transform()->position().z, 10.0f, 1e-4f);
    EXPECT_FALSE(PlayerTrigger::IsDead());
}

// Frames run one physics step each here, so "a frame later" is one more check of the shot.
TEST(ProjectileBehavior, AJumpOverDodgesItUpToItsLastFrameAndNotAFrameLater) {
    // Plays the jump for the given number of frames, then lets the shot make one check and reports
    // whether the hero died and whether the shot is still shown. Each call builds a new world, so
    // two runs differ only in that number. The out parameter gets the zero-based index of the last
    // frame seen in JumpOver, or -1 if there was none.
    auto run = [](int framesAfterJumpStarts, int* lastJumpFrame) {
        TestWorld w(kAssets);
        // Matches the physics step to the frame; otherwise a frame might hold no check or more
        // than one, and the boundary would blur.
        Time::set_fixedDeltaTime(1.0f / 60.0f);
        Rig r = MakeRig(w);
        r.hero->anim->controller = "Animators/Runner.json";
        w.Frames(1);
        Launcher l = MakeLauncher(w, r, {0, 0.7f, 0}, true);  // the shot sits on the spine
        r.hero->anim->SetTrigger("JumpOver");
        int frame = 0;
        int last = -1;
        for (; frame < framesAfterJumpStarts; ++frame) {
            w.Frames(1);
            if (r.hero->anim->GetCurrentAnimatorStateInfo(0).IsName("JumpOver")) last = frame;
        }
        if (lastJumpFrame) *lastJumpFrame = last;
        // Shown now, it makes its one check in the next frame's physics step.
        Ref<ProjectileBehavior> shot(l.shot);  // gone after a hit
        l.shot->gameObject()->SetActive(true);
        w.Frames(1);
        // The weak reference is tested first because a hit destroys the shot, and l.shot must not
        // be touched after that.
        return std::make_pair(PlayerTrigger::IsDead(), shot && shot->gameObject()->activeSelf());
    };
    int lastJump = -1;
    run(120, &lastJump);
    // A last index of 119 would only mean that the loop ran out while the jump was still going, so
    // the measured end counts only if it lies below that.
    ASSERT_GT(lastJump, 0) << "the hero's animator has a JumpOver state that ends";
    ASSERT_LT(lastJump, 119);

    // The check one frame before the jump state ends sees it: dodged, the shot back on its launcher.
    auto [diedBefore, shownBefore] = run(lastJump + 1, nullptr);
    // If the last jump frame is 50, this run plays frames 0 to 50 and the shot checks in frame 51,
    // where it still meets the state left by frame 50. One more frame played moves the animator
    // out of the jump first.
    EXPECT_FALSE(diedBefore);
    EXPECT_FALSE(shownBefore);
    // One frame after: the hero is no longer jumping and the shot kills.
    auto [diedAfter, shownAfter] = run(lastJump + 2, nullptr);
    EXPECT_TRUE(diedAfter);
}

// The shot has about 3.08 units to go and triggers 0.3 short of the spine, so it arrives after
// some 0.28 s, just within the 0.3 s run and while the jump still lasts.
TEST(ProjectileBehavior, ADodgedShotWaitsOnItsLauncherWhereItStarted) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.hero->anim->controller = "Animators/Runner.json";
    w.Frames(1);
    Launcher l = MakeLauncher(w, r, {0, 0, 3}, true);
    r.hero->anim->SetTrigger("JumpOver");
    w.Frames(1);
    l.shot->gameObject()->SetActive(true);
    w.Seconds(0.3);
    EXPECT_FALSE(PlayerTrigger::IsDead());
    EXPECT_FALSE(l.shot->gameObject()->activeSelf());
    EXPECT_EQ(l.shot->transform()->parent(), l.launcher->transform());
    // The local position must be the starting one too, not just the parent, so that the next
    // launch leaves from the same point.
    EXPECT_NEAR(Vector3::Distance(l.shot->transform()->localPosition(), Vector3(0, 0.5f, 0)), 0.0f, 1e-5f);
}

}  // namespace
