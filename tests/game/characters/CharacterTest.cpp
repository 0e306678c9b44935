// The character base through real frames and physics: falls, running, portals, the getaway car,
// deadly zones and the one way a character is defeated.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/HitEnforceGroup.h"
#include "engine/animation/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/fx/internal/AudioPlayLog.h"
#include "engine/fx/AudioSource.h"
#include "engine/platform/Vibration.h"
#include "engine/puppet/Puppet.h"
#include "tests/game/hazards/PlayLevel.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::play;

namespace {

// With the default height of 0.5 centred on -0.25 the top face lies at y = 0, so whatever is
// placed at y = 0 stands on it. A caller that changes the height must move the centre too.
Json Ground(Vector3 at = {0, -0.25f, 0}, Vector3 scale = {30, 0.5f, 6}) {
    return Place("Prefabs/Level/Platform.json", "Ground", at, {{"scale", {scale.x, scale.y, scale.z}}});
}

// The override names the base component, so the same fields serve hostages and enemies alike.
Json CharacterFields(const Json& fields) { return Json::array({{{"component", "Zorvan_Character"}, {"fields", fields}}}); }

// The defaults go in first and the caller's fields after them, so a caller can replace the
// behaviour or the speed as well as add to them. A yaw of 90 faces the runner along +x.
Json Runner(const std::string& templatePath, const std::string& name, Vector3 at, float yaw, const Json& fields = Json::object()) {
    Json f = {{"behavior", "RunForward"}, {"speed", 2}};
    for (auto& [k, v] : fields.items()) f[k] = v;
    return Place(templatePath, name, at, {{"rotation", {0, yaw, 0}}, {"overrides", CharacterFields(f)}});
}

// The two heights lie half a unit either side of the limit of 3. Both fallers have landed well
// before the 2 s are over, so the survivor is judged after its landing and not while still in the
// air.
TEST(CharacterFall, AFallOfMoreThanThreeUnitsKillsOnLanding) {
    struct Case {
        float height;
        bool dies;
    };
    for (const Case& c : std::vector<Case>{{3.5f, true}, {2.5f, false}}) {
        SCOPED_TRACE("from " + std::to_string(c.height));
        Level level(LevelScene(Json::array({Ground(), Place("Prefabs/Play/Hostage.json", "Faller", {0, c.height, 0})})));
        ASSERT_TRUE(level.loaded());
        auto* faller = level.Get<RecordingHostage>("Faller");
        level.Play();
        level.Seconds(2.0);
        EXPECT_NEAR(faller->transform()->position().y, 0.0f, 0.05f) << "landed";
        EXPECT_FLOAT_EQ(faller->highestYForTests(), 0.0f) << "the landing clears the height either way";
        if (!c.dies) {
            EXPECT_TRUE(faller->isAlive);
            EXPECT_TRUE(faller->defeats.empty());
            // The survivor's list of defeats is empty, so the checks below, which read its first
            // entry, are for the fatal case alone.
            continue;
        }
        ASSERT_EQ(faller->defeats.size(), 1u);
        EXPECT_FALSE(faller->defeats[0].animated);
        EXPECT_FLOAT_EQ(faller->defeats[0].force, 10000.0f);
        // The hit position is the position of the object landed on, here the platform's centre at
        // {0, -0.25, 0}, not the point of contact.
        EXPECT_LT(Vector3::Distance(faller->defeats[0].hitPosition, level.Find("Ground")->transform()->position()), 1e-5f);
        bool named = false;
        for (auto& m : level.log().Messages()) named |= m.find("Ground") != std::string::npos;
        EXPECT_TRUE(named) << "the log names what it landed on";
    }
}

// A hostage dropped on another character: the avatar and enemies go down with it, hostages not.
TEST(CharacterFall, LandingOnTheAvatarOrAnEnemyDefeatsItToo) {
    // A drop from 6 leaves more than 3 units of fall even above a character's head, so the faller
    // is defeated in all three cases; what differs is the fate of the one below.
    struct Case {
        const char* below;
        bool defeated;
    };
    const std::vector<Case> cases = {
        {"Prefabs/Play/Player.json", true},
        {"Prefabs/Play/Enemy.json", true},
        {"Prefabs/Play/Hostage.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        Level level(LevelScene(Json::array({Ground(), Place(c.below, "Below", {0, 0, 0}), Place("Prefabs/Play/Hostage.json", "Faller", {0, 6, 0})})));
        ASSERT_TRUE(level.loaded());
        auto* faller = level.Get<RecordingHostage>("Faller");
        auto* below = level.Get<Zorvan_Character>("Below");
        Vector3 fallerAtHit, belowAtHit;
        // The positions are taken inside the faller's defeat call because the bodies may move
        // straight after it. Read at the end of the run, they would no longer match the recorded
        // hit positions. The lambda writes to these locals by reference, so they have to outlive
        // the stepping.
        faller->onDefeat = [&](const DefeatCall&) {
            fallerAtHit = faller->transform()->position();
            belowAtHit = below->transform()->position();
        };
        level.Play();
        level.Seconds(2.0);
        ASSERT_EQ(faller->defeats.size(), 1u) << "it fell more than 3 units onto the other's head";
        EXPECT_LT(Vector3::Distance(faller->defeats[0].hitPosition, belowAtHit), 1e-5f);
        // Still well above the floor, so it was the character that stopped the fall and not the
        // ground beside it.
        EXPECT_GT(fallerAtHit.y, 1.5f);
        EXPECT_EQ(!below->isAlive, c.defeated);
        std::vector<DefeatCall> calls;
        // Each recording type keeps its own list and the base pointer has none, so the casts pick
        // the one that fits. If none did, calls would stay empty and the size check would fail for
        // the avatar and the enemy.
        if (auto* p = dynamic_cast<RecordingPlayer*>(below)) calls = p->defeats;
        if (auto* e = dynamic_cast<RecordingEnemy*>(below)) calls = e->defeats;
        if (auto* h = dynamic_cast<RecordingHostage*>(below)) calls = h->defeats;
        ASSERT_EQ(calls.size(), c.defeated ? 1u : 0u);
        if (!c.defeated) continue;
        EXPECT_FALSE(calls[0].animated);
        EXPECT_FLOAT_EQ(calls[0].force, 10000.0f);
        // The two hit positions mirror each other: the faller is hit from where the lower one
        // stood, and the lower one from where the faller was.
        EXPECT_LT(Vector3::Distance(calls[0].hitPosition, fallerAtHit), 1e-4f) << "pushed away from the one that fell on it";
    }
}

TEST(CharacterRun, ARunnerStopsOffTheGroundUnlessItMovesInTheAir) {
    // A wall's top is not ground to a runner, although it holds it up. Air movement lets it run
    // there all the same, but isGrounded and the Move animation stay off.
    struct Case {
        const char* name;
        const char* floor;
        bool airMovement;
        bool moves;
        bool moveFlag;  // only set while grounded
    };
    const std::vector<Case> cases = {
        {"on ground", "Prefabs/Level/Platform.json", false, true, true},
        {"on a wall top", "Prefabs/Level/Wall.json", false, false, false},
        {"on a wall top, air movement", "Prefabs/Level/Wall.json", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(LevelScene(Json::array({
            Place(c.floor, "Floor", {0, -0.25f, 0}, {{"scale", {30, 0.5, 6}}}),
            Runner("Prefabs/Play/Hostage.json", "Runner", {-3, 0, 0}, 90, {{"isAirMovementEnabled", c.airMovement}}),
        })));
        ASSERT_TRUE(level.loaded());
        auto* runner = level.Get<Zorvan_Character>("Runner");
        level.Seconds(0.5);
        EXPECT_NEAR(runner->transform()->position().x, -3.0f, 1e-4f) << "no running while planning";
        level.Play();
        // Counted from after Play, so the steps of the planning phase do not enter the expected
        // distance.
        const int steps = level.fixedSteps();
        level.Seconds(1.0);
        // Speed 2 times 0.02 s per fixed step: 50 steps give 2.0 units. Using the steps really
        // taken keeps the result independent of how many fit into the second.
        const float expected = c.moves ? 2.0f * 0.02f * static_cast<float>(level.fixedSteps() - steps) : 0.0f;
        EXPECT_NEAR(runner->transform()->position().x + 3.0f, expected, 0.02f);
        EXPECT_EQ(runner->isGrounded, c.moveFlag);
        // Move follows the ground contact and not the motion: in the air movement case the runner
        // covers the distance with Move off.
        EXPECT_EQ(runner->animator->GetBool("Move"), c.moveFlag);
    }
}

// A hostage dropped into A, which faces up; B leans back and faces +x.
TEST(CharacterPortal, ACharacterKeepsItsVelocityAndTakesOnlyTheTwinsHeading) {
    // The platform spans x = 3 to 9, under B only. Below A there is nothing, so a hostage that
    // missed the crossing would go on falling instead of landing.
    Level level(LevelScene(Json::array({Ground({6, -0.25f, 0}, {6, 0.5f, 6}), Place("Prefabs/Play/Hostage.json", "Faller", {0, 5, 0})})));
    ASSERT_TRUE(level.loaded());
    level.PlacePortals({{0, 2, 0}, {-90, 0, 0}}, {{6, 2, 0}, {-30, 90, 0}});
    // A pitch of -30 and a yaw of 90 make this about {0.87, 0.5, 0}. The upward part is what the
    // character must not take over.
    const Vector3 bForward = level.portalB()->transform()->forward();
    ASSERT_GT(bForward.y, 0.4f) << "B is tilted, not level";
    auto* faller = level.Get<RecordingHostage>("Faller");
    level.Play();
    ASSERT_TRUE(level.RunUntil([&] { return faller->TriggersWith("Portal1") > 0; }, 2.0));
    // A reference into the faller's own list. All reads of it come before the level runs on, since
    // further triggers add notes and may move the entries.
    const TriggerNote& crossing = faller->triggers.back();
    EXPECT_LT(Vector3::Distance(crossing.positionAfter, {6, 2, 0}), 1e-4f);
    EXPECT_LT(crossing.velocityBefore.y, -3.0f) << "it was falling";
    EXPECT_LT(Vector3::Distance(crossing.velocityAfter, crossing.velocityBefore), 1e-5f) << "the velocity is not touched";
    // Dropping y and normalizing turns {0.87, 0.5, 0} into {1, 0, 0}, the level direction the
    // character should face.
    const Vector3 heading = Vector3(bForward.x, 0, bForward.z).normalized();
    EXPECT_LT(AngleBetween(crossing.rotationAfter * Vector3::forward, heading), 0.01f);
    EXPECT_LT(AngleBetween(crossing.rotationAfter * Vector3::up, Vector3::up), 0.01f) << "no pitch, no roll";

    level.Seconds(1.5);
    // One touch of A and at least one of B: leaving through B overlaps its trigger as well, and
    // that contact must not start a trip back.
    EXPECT_EQ(faller->TriggersWith("Portal1"), 1u);
    EXPECT_GE(faller->TriggersWith("Portal2"), 1u) << "it fell through B's trigger on the way down";
    EXPECT_NEAR(faller->transform()->position().x, 6.0f, 0.05f) << "B did not send it back to A";
    EXPECT_LT(faller->transform()->position().y, 0.1f) << "it came down under B";
}

// The car runs over a character only while it drives off.
TEST(CharacterGetaway, TheCarKillsOnlyInItsActionState) {
    // The walker starts at x = -2 and runs at 2 per second toward the car at x = 2, so they touch
    // within the 3 s allowed. The contact is required in both rounds; otherwise the walker could
    // survive the waiting car simply by never reaching it.
    for (bool drivingOff : {false, true}) {
        SCOPED_TRACE(drivingOff ? "Action" : "waiting");
        Level level(LevelScene(Json::array({
            Ground(),
            Place("Prefabs/GetAwayCar.json", "GetAwayCar", {2, 0, 0},
                  {{"overrides", Json::array({{{"component", "GetAwayCar"}, {"fields", {{"whoRuns", "player"}}}}})}}),
            Runner("Prefabs/Play/Enemy.json", "Walker", {-2, 0, 0}, 90),
        })));
        ASSERT_TRUE(level.loaded());
        auto* car = level.Get<Animator>("GetAwayCar");
        if (drivingOff) car->Play("Action");
        // One frame lets the animator take up the requested state before it is asked for it. The
        // check after it covers both rounds, so a car that started in Action by itself would be
        // noticed.
        level.Frames(1);
        ASSERT_EQ(car->GetCurrentAnimatorStateInfo(0).IsName("Action"), drivingOff);
        auto* walker = level.Get<RecordingEnemy>("Walker");
        level.Play();
        ASSERT_TRUE(level.RunUntil([&] { return walker->TriggersWith("GetAwayCar") > 0; }, 3.0));
        // The collision is logged whether or not it kills, so this holds for the waiting car too.
        EXPECT_EQ(level.log().Count("Collided GetAwayCar"), 1u);
        EXPECT_TRUE(level.Find("Walker")->activeSelf()) << "the car waits for the player, not for enemies";
        if (!drivingOff) {
            EXPECT_TRUE(walker->isAlive);
            EXPECT_TRUE(walker->defeats.empty());
            continue;
        }
        ASSERT_EQ(walker->defeats.size(), 1u);
        EXPECT_FALSE(walker->defeats[0].animated);
        EXPECT_FLOAT_EQ(walker->defeats[0].force, 40000.0f);
        // The car stands at {2, 0, 0}; the hit is placed 2 units below it, so the blow throws the
        // victim upward.
        EXPECT_LT(Vector3::Distance(walker->defeats[0].hitPosition, Vector3(2, -2, 0)), 1e-5f) << "from under the car";
    }
}

// A deadly zone that appears around a standing character gives it a fresh contact.
TEST(CharacterDeadlyZone, ADeadlyZoneKillsOnlyWhileTheLevelRuns) {
    // Both rounds differ in Play alone. The zone starts inactive and is switched on after two
    // frames, so in the second round the level is already running when the contact begins.
    for (bool play : {false, true}) {
        SCOPED_TRACE(play ? "execute" : "planning");
        Level level(LevelScene(Json::array({
            Ground(),
            Place("Prefabs/Play/Enemy.json", "Victim", {0, 0, 0}),
            Place("Prefabs/Hazards/DeadlyZone.json", "Zone", {0, 1, 0}, {{"scale", {2, 2, 2}}, {"active", false}}),
        })));
        ASSERT_TRUE(level.loaded());
        auto* victim = level.Get<RecordingEnemy>("Victim");
        if (play) level.Play();
        level.Frames(2);
        level.Find("Zone")->SetActive(true);
        level.Seconds(0.5);
        if (!play) {
            EXPECT_TRUE(victim->isAlive);
            continue;
        }
        ASSERT_EQ(victim->defeats.size(), 1u);
        EXPECT_FALSE(victim->defeats[0].animated);
        // No hit point and no force: unlike a fall or the car, the zone defeats without a push.
        EXPECT_EQ(victim->defeats[0].hitPosition, Vector3::zero);
        EXPECT_FLOAT_EQ(victim->defeats[0].force, 0.0f);
    }
}

TEST(CharacterDefeat, ASecondDefeatIsHarmless) {
    struct Case {
        const char* templatePath;
        bool logs;  // the enemy's own defeat returns before the base can say so
    };
    const std::vector<Case> cases = {
        {"Prefabs/Play/Hostage.json", true},
        {"Prefabs/Play/Player.json", true},
        {"Prefabs/Play/Enemy.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templatePath);
        Level level(LevelScene(Json::array({Ground(), Place(c.templatePath, "Twice", {0, 0, 0})})));
        ASSERT_TRUE(level.loaded());
        auto* character = level.Get<Zorvan_Character>("Twice");
        level.Play();
        level.Frames(2);
        auto* haptics = Runtime::current().module<HapticsDevice>();
        character->Defeat(false, Vector3::zero, 100.0f);
        // Taken after the first defeat, so vibrations from that one are part of the baseline and
        // the comparison below shows just what the second call adds.
        const size_t vibrations = haptics->requests().size();
        EXPECT_FALSE(character->isAlive);
        EXPECT_FALSE(character->isActive);
        EXPECT_EQ(character->gameObject()->layer(), 25);
        // Kinematic and without a collider, the character's own body no longer falls or takes part
        // in contacts once it is defeated.
        EXPECT_TRUE(character->rb->isKinematic());
        EXPECT_FALSE(character->coll->enabled());
        // The first defeat must not log this, so the count of 1 after the second call can come
        // from that call alone.
        EXPECT_EQ(level.log().Count("Twice is not alive"), 0u);

        // The same arguments again, so any difference in the outcome comes from the character
        // being defeated already.
        character->Defeat(false, Vector3::zero, 100.0f);
        EXPECT_EQ(level.log().Count("Twice is not alive"), c.logs ? 1u : 0u);
        EXPECT_EQ(haptics->requests().size(), vibrations) << "nothing else happens";
        EXPECT_EQ(character->gameObject()->layer(), 25);
    }
}

// The shipped hostage: a ragdoll puppet with its hit enforcement.
Json Hostage(Vector3 at = {0, 0, 0}) { return Place("Prefabs/Characters/Hostage.json", "Hostage", at); }

TEST(CharacterDefeat, AnAnimatedDefeatPlaysTheAnimationAndLeavesThePuppetAlive) {
    Level level(LevelScene(Json::array({Ground(), Hostage()})));
    ASSERT_TRUE(level.loaded());
    auto* hostage = level.Get<Zorvan_Hostage>("Hostage");
    level.Play();
    level.Frames(2);
    // A hit position and a force are passed here too, but with true as the first argument they
    // must have no effect: the puppet keeps its full muscle weight and the hit enforcement is not
    // triggered.
    hostage->Defeat(true, {-1, 1, 0}, 10000.0f);
    // The animator needs a frame before it reports the Defeat state.
    level.Frames(1);
    EXPECT_TRUE(hostage->animator->GetCurrentAnimatorStateInfo(0).IsName("Defeat"));
    EXPECT_EQ(hostage->pMaster->state(), PuppetState::Alive);
    EXPECT_FLOAT_EQ(hostage->pMaster->muscleWeight, 1.0f);
    EXPECT_FALSE(hostage->GetComponent<HitEnforceGroup>()->isHit) << "no blow";
    EXPECT_FALSE(hostage->isAlive);
    // The character's own body is shut off just as in a ragdoll defeat; the two kinds differ in
    // what happens to the puppet.
    EXPECT_TRUE(hostage->rb->isKinematic());
    EXPECT_FALSE(hostage->coll->enabled());
}

TEST(CharacterDefeat, ARagdollDefeatKillsThePuppetAndLetsItGoLimp) {
    Level level(LevelScene(Json::array({Ground(), Hostage()})));
    ASSERT_TRUE(level.loaded());
    auto* hostage = level.Get<Zorvan_Hostage>("Hostage");
    Puppet* puppet = hostage->pMaster.get();
    level.Play();
    level.Frames(2);
    auto* haptics = Runtime::current().module<HapticsDevice>();
    // The vibration count and the start time are both taken before the defeat, so the request it
    // makes is the one extra entry and the limp phase is timed from its first moment.
    const size_t vibrations = haptics->requests().size();
    const double t0 = level.time();
    hostage->Defeat(false, {-1, 0, 0}, 10000.0f);
    EXPECT_EQ(puppet->state(), PuppetState::Dead);
    auto* hit = hostage->GetComponent<HitEnforceGroup>();
    EXPECT_TRUE(hit->isHit);
    EXPECT_FALSE(hit->enabled());
    ASSERT_EQ(haptics->requests().size(), vibrations + 1);
    EXPECT_EQ(haptics->requests().back().milliseconds, 30);
    size_t hitSounds = 0;
    // The comparison adds 1 for each play from this hostage's own hit source, so other sounds in
    // the log do not count.
    for (auto& p : AudioPlayLog::Find()->plays()) hitSounds += p.source.get() == hostage->hitSFX.get();
    EXPECT_EQ(hitSounds, 1u);

    // Times are measured from the defeat and not from the previous call, so a frame of overshoot
    // in one wait does not add up over the four. Each wait gives up after 5 s.
    auto runTo = [&](double t) { level.RunUntil([&] { return level.time() - t0 >= t; }, 5.0); };
    runTo(0.5);
    const float half = puppet->muscleWeight;
    // The weight falls from 1 by about 1 per second, so half a second in it should be near 0.5;
    // the band leaves room for frame steps.
    EXPECT_LT(half, 0.7f);
    EXPECT_GT(half, 0.3f);
    runTo(1.0);
    const float limp = puppet->muscleWeight;
    EXPECT_LE(limp, 0.1f) << "limp within about a second";
    // The last step can carry the weight below 0.1 by up to one frame's share, 1/60, so anything
    // above about 0.083 is accepted. The 1e-5 covers rounding.
    EXPECT_GT(limp, 0.1f - 1.0f / 60.0f - 1e-5f) << "it stops at 0.1";
    runTo(1.95);
    // From about 0.9 s on the weight must hold its value, whatever the last step left, until the
    // jump to 0.03.
    EXPECT_FLOAT_EQ(puppet->muscleWeight, limp);
    runTo(2.05);
    EXPECT_FLOAT_EQ(puppet->muscleWeight, 0.03f) << "relaxed at 2 s";
}

// The hostage stands at the origin, so a hit from x = -1 must send it toward +x and one from x = 1
// toward -x. Multiplying by side turns both into a positive distance, and one set of checks serves
// both cases.
TEST(CharacterDefeat, AKilledCharacterIsKnockedAwayFromTheHit) {
    struct Case {
        const char* name;
        Vector3 from;
        float side;  // +1: it must end up to the right of where it stood
    };
    const std::vector<Case> cases = {{"hit from the left", {-1, 0, 0}, 1.0f}, {"hit from the right", {1, 0, 0}, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(LevelScene(Json::array({Ground(), Hostage()})));
        ASSERT_TRUE(level.loaded());
        auto* hostage = level.Get<Zorvan_Hostage>("Hostage");
        level.Play();
        level.Frames(2);
        // Measured on the puppet's centre of mass: the character's own body is kinematic after the
        // defeat, so its position would not show the ragdoll being thrown.
        const Vector3 before = hostage->pMaster->CenterOfMass();
        hostage->Defeat(false, c.from, 10000.0f);
        level.Seconds(0.5);
        const Vector3 moved = hostage->pMaster->CenterOfMass() - before;
        EXPECT_GT(moved.x * c.side, 0.5f) << moved;
        // The push must be mainly sideways; a body that drifted further in depth than along x
        // would fail even if it moved far enough.
        EXPECT_GT(moved.x * c.side, std::fabs(moved.z)) << "away from the hit, in the play plane";
    }
}

}  // namespace
