// Shots through real frames: aiming, what ends them, what they do to what they strike, and the
// ranged enemy that fires them.
#include <gtest/gtest.h>

#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Projectile.h"
#include "engine/fx/ParticleSystem.h"
#include "tests/game/hazards/PlayLevel.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::play;

namespace {

// The override list for placing the shot template: one entry that names the projectile component
// and the fields to change. Keys in extra replace the defaults.
Json ShotFields(const Json& extra = Json::object()) {
    Json f = {{"target", {{"ref", "target"}}}, {"speed", 10}, {"autoDestroyTime", 0}};
    for (auto& [k, v] : extra.items()) f[k] = v;
    return Json::array({{{"component", "Zorvan_Obstacle_Projectile"}, {"fields", f}}});
}

// Placed inactive because activation fires the shot. A test can then look up the shot and its
// effects, start the level and choose the moment of firing.
Json Shot(Vector3 at, const Json& extra = Json::object()) {
    return Place("Prefabs/Hazards/Shot.json", "Shot", at, {{"active", false}, {"overrides", ShotFields(extra)}});
}

// Just a point to aim at: with no collider it cannot stop a shot. The id is what the "ref" in the
// shot's target field refers to.
Json Target(Vector3 at) { return {{"name", "Target"}, {"id", "target"}, {"position", {at.x, at.y, at.z}}}; }

// With a platform one unit high before scaling, a centre at y = -0.25 and a height of 0.5 put the
// top face at y = 0, where the characters are placed.
Json Ground(Vector3 at = {0, -0.25f, 0}, Vector3 scale = {30, 0.5f, 6}) {
    return Place("Prefabs/Level/Platform.json", "Ground", at, {{"scale", {scale.x, scale.y, scale.z}}});
}

TEST(Projectile, FiringDetachesTheShotAndAimsItAtItsTarget) {
    // The gun is turned 30 degrees away from the line to the target, so a shot that merely kept
    // the weapon's rotation would fail the aim checks.
    Json gun = {{"name", "Gun"},
                {"position", {1, 2, 0}},
                {"rotation", {0, 30, 0}},
                {"children", Json::array({Shot({0, 0, 0.5f})})}};
    Level level(LevelScene(Json::array({Target({4, 6, 0}), gun})));
    ASSERT_TRUE(level.loaded());
    GameObject* shot = level.Find("Shot");
    GameObject* gunObject = level.Find("Gun");
    // Taken before firing: the expected aim and the distance flown are both measured from this
    // point.
    const Vector3 muzzlePoint = shot->transform()->position();
    auto* projectile = shot->GetComponent<Zorvan_Obstacle_Projectile>();
    GameObject* muzzle = projectile->muzzle->gameObject();
    GameObject* impact = projectile->impact->gameObject();
    ASSERT_EQ(shot->transform()->parent(), gunObject->transform());

    // No frame runs between this call and the checks below, so detaching, aiming and releasing the
    // flash must all happen within the activation itself.
    shot->SetActive(true);
    EXPECT_EQ(shot->transform()->parent(), nullptr) << "the shot no longer follows the weapon";
    EXPECT_LT(Vector3::Distance(shot->transform()->position(), muzzlePoint), 1e-5f) << "detached where it was";
    const Vector3 aim = (Vector3(4, 6, 0) - muzzlePoint).normalized();
    EXPECT_LT(AngleBetween(projectile->directionForTests(), aim), 0.01f);
    EXPECT_LT(AngleBetween(shot->transform()->forward(), aim), 0.01f);
    EXPECT_EQ(muzzle->transform()->parent(), nullptr) << "the flash stays at the firing point";
    EXPECT_EQ(impact->transform()->parent(), shot->transform());
    EXPECT_FALSE(impact->activeSelf());

    // It flies along that aim, and the flash is cleared away after 5 s.
    Ref<GameObject> flash(muzzle);
    level.Seconds(0.5);
    const Vector3 flown = shot->transform()->position() - muzzlePoint;
    EXPECT_LT(AngleBetween(flown, aim), 0.05f);
    EXPECT_TRUE(flash);
    // 0.5 + 4.6 = 5.1 s after firing, just past the flash's 5 s.
    level.Seconds(4.6);
    EXPECT_FALSE(flash);
}

// A shot sent through the pair onto an enemy standing under B.
TEST(Projectile, AShotThroughAPortalDefeatsTheEnemyItStrikesFromOneUnitBehindIt) {
    Level level(LevelScene(Json::array({
        Ground(),
        Target({30, 1, 0}),
        Shot({-6, 1, 0}),
        Place("Prefabs/Play/Enemy.json", "Victim", {6, 0, 0}),
    })));
    ASSERT_TRUE(level.loaded());
    // Pitch 90 turns B's forward straight down. The shot flies 4 units to A at x = -2, then drops
    // from B at y = 4 onto the enemy at x = 6.
    level.PlacePortals({{-2, 1, 0}, {0, 90, 0}}, {{6, 4, 0}, {90, 0, 0}});
    ASSERT_LT(AngleBetween(level.portalB()->transform()->forward(), Vector3::down), 0.01f);
    auto* victim = level.Get<RecordingEnemy>("Victim");
    Vector3 shotPosition, shotForward;
    // The hook runs before the game's own Defeat, while the shot still exists, so its pose at the
    // moment of impact can be kept for the checks below. Finding exactly one projectile also shows
    // that the crossing moved the shot and left no copy behind. A failed assertion here leaves
    // just the lambda, not the test.
    victim->onDefeat = [&](const DefeatCall&) {
        auto shots = Object::FindObjectsOfType<Zorvan_Obstacle_Projectile>();
        ASSERT_EQ(shots.size(), 1u);
        shotPosition = shots[0]->transform()->position();
        shotForward = shots[0]->transform()->forward();
    };
    level.Play();
    GameObject* shot = level.Find("Shot");
    // Fetched through the shot now, because the shot is gone by the time the effect is checked.
    GameObject* impact = shot->GetComponent<Zorvan_Obstacle_Projectile>()->impact->gameObject();
    Ref<GameObject> alive(shot);
    shot->SetActive(true);

    ASSERT_TRUE(level.RunUntil([&] { return !victim->defeats.empty(); }, 2.0));
    const DefeatCall& call = victim->defeats.front();
    EXPECT_FALSE(call.animated);
    EXPECT_FLOAT_EQ(call.force, 10000.0f);
    EXPECT_LT(AngleBetween(shotForward, Vector3::down), 0.01f) << "it struck on its way out of B";
    // The reported hit point lies one unit back along the flight. Heading down with the shot at y
    // = 2, it would be at y = 3, above the shot.
    EXPECT_LT(Vector3::Distance(call.hitPosition, shotPosition - shotForward), 1e-5f);
    EXPECT_NEAR(shotPosition.x, 6.0f, 1e-4f);
    EXPECT_FALSE(victim->isAlive);
    EXPECT_EQ(victim->defeats.size(), 1u);
    // One more frame lets a destruction requested during the strike take effect.
    level.Frames(1);
    EXPECT_FALSE(alive) << "the shot ends on the enemy";
    EXPECT_TRUE(impact->activeSelf());
}

// What lies in the shot's way decides whether it flies on.
TEST(Projectile, ShootThroughLetsItPassAnythingElseEndsItWithItsImpact) {
    struct Case {
        const char* name;
        Json obstacle;
        bool fliesOn;
    };
    const std::vector<Case> cases = {
        {"deadly zone tagged ShootThrough", Place("Prefabs/Hazards/DeadlyZone.json", "InTheWay", {0, 1, 0}, {{"scale", {0.5, 3, 3}}}),
         true},
        {"untagged wall", Place("Prefabs/Level/Wall.json", "InTheWay", {0, 1, 0}, {{"scale", {0.5, 3, 3}}}), false},
        {"untagged trigger",
         {{"name", "InTheWay"},
          {"position", {0, 1, 0}},
          {"components", Json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {0.5, 3, 3}}}})}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(LevelScene(Json::array({Target({30, 1, 0}), Shot({-4, 1, 0}), c.obstacle})));
        ASSERT_TRUE(level.loaded());
        level.Play();
        GameObject* shot = level.Find("Shot");
        GameObject* impact = shot->GetComponent<Zorvan_Obstacle_Projectile>()->impact->gameObject();
        // Two separate handles, since the effect has to outlive the shot: when the shot ends, its
        // impact is detached and stays for a while.
        Ref<GameObject> alive(shot), impactAlive(impact);
        shot->SetActive(true);
        level.Seconds(0.8);  // the obstacle is 4 units ahead
        if (c.fliesOn) {
            ASSERT_TRUE(alive);
            // 0.8 s at 10 units/s takes an unhindered shot from x = -4 to about 4, well clear of
            // the obstacle around x = 0.
            EXPECT_GT(shot->transform()->position().x, 2.0f);
            EXPECT_FALSE(impact->activeSelf());
            EXPECT_EQ(impact->transform()->parent(), shot->transform());
            continue;
        }
        EXPECT_FALSE(alive);
        ASSERT_TRUE(impactAlive);
        EXPECT_TRUE(impact->activeSelf());
        EXPECT_EQ(impact->transform()->parent(), nullptr);
        EXPECT_LT(impact->transform()->position().x, 0.0f) << "shown where the shot ended, in front of the obstacle";
        // The shot ended within the first 0.4 s or so, which makes this about 5.4 s after the
        // impact appeared.
        level.Seconds(5.0);
        EXPECT_FALSE(impactAlive) << "the effect is cleared 5 s later";
    }
}

TEST(Projectile, OnlyAShotThatPushesObstaclesMovesTheBodyItStrikes) {
    // Both rounds use the same scene and differ in one field, so any difference in the body's
    // motion comes from that flag.
    for (bool push : {true, false}) {
        SCOPED_TRACE(push ? "addForceToObstacles" : "no push");
        // Without gravity and with nothing else touching it, the body stays at rest unless the
        // shot pushes it, which is why the second round can demand almost zero speed. Its centre
        // lies on the shot's line at y = 1, so a push should go straight along +x.
        Json body = {{"name", "Body"},
                     {"position", {0, 1, 0}},
                     {"components", Json::array({
                                        {{"type", "Rigidbody"}, {"mass", 1}, {"useGravity", false}},
                                        {{"type", "BoxCollider"}, {"size", {0.6, 0.6, 0.6}}},
                                    })}};
        Level level(LevelScene(Json::array({Target({30, 1, 0}), Shot({-4, 1, 0}, {{"addForceToObstacles", push}}), body})));
        ASSERT_TRUE(level.loaded());
        level.Play();
        GameObject* shot = level.Find("Shot");
        Ref<GameObject> alive(shot);
        shot->SetActive(true);
        level.Seconds(0.8);
        EXPECT_FALSE(alive) << "either way the shot ends on the body";
        const Vector3 v = level.Get<Rigidbody>("Body")->velocity();
        if (push) {
            EXPECT_GT(v.x, 5.0f) << "blown away from the shot";
            EXPECT_LT(AngleBetween(v, Vector3::right), 5.0f) << v;
        } else {
            EXPECT_LT(v.magnitude(), 1e-4f) << v;
        }
    }
}

}  // namespace

namespace {

// A ranged enemy on a platform facing +x, its three shots aimed at a wall 3 units ahead.
Json Shooter(const std::string& platformTemplate) {
    // Only the target is overridden, so speed and lifetime stay as the character's template sets
    // them. Each shot is a child of the weapon and needs its own entry, addressed by path.
    Json aim = {{"target", {{"ref", "target"}}}};
    Json overrides = Json::array();
    for (const char* s : {"WeaponPoint/Shot1", "WeaponPoint/Shot2", "WeaponPoint/Shot3"})
        overrides.push_back({{"path", s}, {"component", "Zorvan_Obstacle_Projectile"}, {"fields", aim}});
    // The floor's template is a parameter because it decides whether the enemy counts as grounded.
    // Size and position are the same for both templates, so the two tests differ in nothing else.
    return Json::array({
        Place(platformTemplate, "Floor", {0, -0.25f, 0}, {{"scale", {12, 0.5, 4}}}),
        Place("Prefabs/Level/Wall.json", "Wall", {4, 1.5f, 0}, {{"scale", {0.5, 3, 3}}}),
        Target({4, 1.3f, 0}),
        Place("Prefabs/Characters/EnemyRanged.json", "Shooter", {0, 0, 0}, {{"rotation", {0, 90, 0}}, {"overrides", overrides}}),
    });
}

// Steps are counted exactly: at 60 frames per second a frame holds at most one physics step. A
// countdown of 0.5 or 0.7 in steps of 0.02 may end a hair above zero and take one step more.
TEST(RangedEnemy, FiresOneShotAtATimeOnTheCountdown) {
    Level level(LevelScene(Shooter("Prefabs/Level/Platform.json")));
    ASSERT_TRUE(level.loaded());
    auto* enemy = level.Get<Zorvan_Enemy>("Shooter");
    GameObject* shot1 = level.Find("Shot1");
    GameObject* shot2 = level.Find("Shot2");
    Ref<GameObject> first(shot1);
    // Twice the 0.5 s countdown, so a timer that ran during planning would have fired by now.
    level.Seconds(1.0);  // planning: nothing counts down
    EXPECT_FLOAT_EQ(enemy->rangedAttackTimer, 0.5f);
    EXPECT_FALSE(shot1->activeSelf());

    level.Play();
    const int start = level.fixedSteps();
    int fired1 = -1, gone1 = -1, picked2 = -1, fired2 = -1;
    // 200 steps are 4 s of game time; the limit ends the loop if a second shot does not come.
    while (fired2 < 0 && level.fixedSteps() - start < 200) {
        level.Frames(1);
        const int step = level.fixedSteps() - start;
        // The Ref is tested first because shot1 dangles once the first shot has been destroyed.
        if (fired1 < 0 && first && shot1->activeSelf()) fired1 = step;
        if (gone1 < 0 && fired1 >= 0 && !first) gone1 = step;
        // The pick shows as the enemy's current projectile changing to the second shot, before
        // that shot is activated.
        if (picked2 < 0 && enemy->projectilePrefab.get() == shot2) {
            picked2 = step;
            EXPECT_FALSE(shot2->activeSelf()) << "the step that finds the first shot gone only picks the next";
            EXPECT_FLOAT_EQ(enemy->rangedAttackTimer, 0.7f);
        }
        if (fired2 < 0 && shot2->activeSelf()) fired2 = step;
    }
    // 0.5 / 0.02 = 25 steps use up the countdown, so the shot appears on step 26, or 27 when
    // rounding leaves a remainder.
    EXPECT_GE(fired1, 26) << "0.5 s of execute steps run before the first shot";
    EXPECT_LE(fired1, 27);
    ASSERT_GT(gone1, fired1) << "the first shot ends on the wall";
    EXPECT_GT(picked2, gone1);
    ASSERT_GT(fired2, 0);
    // The same sum for the pause: 0.7 / 0.02 = 35 steps, then the firing step makes 36, or 37 with
    // a remainder.
    EXPECT_GE(fired2 - picked2, 36) << "a full 0.7 s countdown follows the pick";
    EXPECT_LE(fired2 - picked2, 37);
    EXPECT_EQ(shot2->transform()->parent(), nullptr);
    EXPECT_FALSE(level.Find("Shot3")->activeSelf());
}

TEST(RangedEnemy, NeverShootsWithoutGroundUnderIt) {
    Level level(LevelScene(Shooter("Prefabs/Level/Wall.json")));
    ASSERT_TRUE(level.loaded());
    auto* enemy = level.Get<Zorvan_Enemy>("Shooter");
    level.Play();
    // Six times the countdown, long enough for several shots if the enemy were able to fire.
    level.Seconds(3.0);
    EXPECT_FALSE(enemy->isGrounded) << "it stands on a wall, not on Ground";
    EXPECT_FLOAT_EQ(enemy->rangedAttackTimer, 0.5f) << "the countdown waits while it is not grounded";
    for (const char* s : {"Shot1", "Shot2", "Shot3"}) {
        GameObject* shot = level.Find(s);
        // A fired shot may already have ended on the wall, and Find then returns null, so a
        // missing object counts as a shot too.
        ASSERT_NE(shot, nullptr) << s << " was fired and is gone";
        EXPECT_FALSE(shot->activeSelf()) << s;
    }
    // Rules out the other explanation for the silence, that the enemy was defeated.
    EXPECT_TRUE(enemy->isAlive);
}

}  // namespace
