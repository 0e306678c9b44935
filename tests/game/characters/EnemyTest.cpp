// Enemies through real frames: the melee strike, cheering on a lost level, the grey fallen look,
// a gunman with nothing to fire.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/ik/AimSolver.h"
#include "engine/view/Material.h"
#include "engine/view/Renderer.h"
#include "tests/game/hazards/PlayLevel.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::play;

namespace {

// The centre lies half the 0.5 height scale below zero, so a platform one unit high at scale 1 has
// its top at y = 0, the height at which the characters are placed.
Json Ground() { return Place("Prefabs/Level/Platform.json", "Ground", {0, -0.25f, 0}, {{"scale", {30, 0.5, 6}}}); }

// A yaw of 90 degrees turns +z into +x, so the character runs to the right at 2 units per second.
// The override goes to Zorvan_Character and not to a hostage or enemy component, so one helper
// serves whatever character prefab the caller names.
Json Runner(const std::string& templatePath, const std::string& name, float x) {
    return Place(templatePath, name, {x, 0, 0},
                 {{"rotation", {0, 90, 0}},
                  {"overrides", Json::array({{{"component", "Zorvan_Character"}, {"fields", {{"behavior", "RunForward"}, {"speed", 2}}}}})}});
}

// The shipped brute faces -x at x = 2; two characters run at him one after the other.
TEST(EnemyMelee, StrikesTheFirstCharacterInReachAfterAPauseAndNeverAgain) {
    // Second starts 3 units behind First, which is 1.5 s at speed 2. The brute's reach is
    // therefore spent on First well before Second comes near.
    Level level(LevelScene(Json::array({
        Ground(),
        Place("Prefabs/Characters/EnemyMelee.json", "Brute", {2, 0, 0}, {{"rotation", {0, -90, 0}}}),
        Runner("Prefabs/Play/Hostage.json", "First", -1),
        Runner("Prefabs/Play/Hostage.json", "Second", -4),
    })));
    ASSERT_TRUE(level.loaded());
    auto* brute = level.Get<Zorvan_Enemy>("Brute");
    auto* first = level.Get<RecordingHostage>("First");
    auto* second = level.Get<RecordingHostage>("Second");
    level.Play();
    // The reach switches itself off in the step of the contact (a 60 fps frame holds at most one).
    ASSERT_TRUE(level.RunUntil([&] { return !brute->meleeTrigger->enabled(); }, 3.0));
    // The time and the brute's position are taken now because the blow is compared with this
    // moment: its delay counts from the contact, and its hit position is where the brute stood
    // then.
    const double contact = Runtime::current().clock().fixedTime;
    const Vector3 bruteAtContact = brute->transform()->position();
    EXPECT_TRUE(brute->animator->GetCurrentAnimatorStateInfo(0).IsName("Attack"));
    EXPECT_EQ(brute->behavior, Behavior::Stay);
    EXPECT_TRUE(first->defeats.empty()) << "the blow lands later";

    // First records its defeats, so the blow's arguments and time can be read after the frame in
    // which it landed.
    ASSERT_TRUE(level.RunUntil([&] { return !first->defeats.empty(); }, 1.0));
    const DefeatCall& blow = first->defeats[0];
    // The pause is 0.3 s. The small allowance below absorbs rounding in the summed step times, and
    // the 1/60 s above is one frame, so a blow between 0.3 and about 0.317 s after the contact
    // passes.
    EXPECT_GE(blow.time - contact, 0.3 - 1e-6);
    EXPECT_LT(blow.time - contact, 0.3 + 1.0 / 60.0);
    EXPECT_FALSE(blow.animated);
    EXPECT_LT(Vector3::Distance(blow.hitPosition, bruteAtContact), 1e-4f) << "pushed away from the brute";
    // Compared with the component's field first and with the number next: the first shows where
    // the force comes from, the second notices a changed value in the prefab.
    EXPECT_FLOAT_EQ(blow.force, brute->attackHitForce);
    EXPECT_FLOAT_EQ(blow.force, 15000.0f);

    // The second runner walks into where the reach was, up against the brute.
    level.Seconds(3.0);
    // Without this check the next two would pass even if Second had stopped far away. At x = 0.8
    // it is within 1.2 units of the brute at x = 2.
    EXPECT_GT(second->transform()->position().x, 0.8f);
    EXPECT_TRUE(second->isAlive);
    EXPECT_TRUE(second->defeats.empty());
    // First is not struck again either while the brute stands beside it.
    EXPECT_EQ(first->defeats.size(), 1u);
}

TEST(EnemyVictory, OnALostLevelEveryLivingActiveEnemyCheersOnce) {
    Level level(LevelScene(Json::array({
                               Ground(),
                               Place("Prefabs/Play/Player.json", "Hero", {-6, 0, 0}),
                               Place("Prefabs/Play/Enemy.json", "A", {0, 0, 0}),
                               Place("Prefabs/Play/Enemy.json", "B", {2, 0, 0}),
                               Place("Prefabs/Play/Enemy.json", "Fallen", {4, 0, 0}),
                           }),
                           {{"playerSurvive", true}, {"eliminateEnemies", true}}));
    ASSERT_TRUE(level.loaded());
    auto* a = level.Get<RecordingEnemy>("A");
    auto* b = level.Get<RecordingEnemy>("B");
    auto* fallen = level.Get<RecordingEnemy>("Fallen");
    level.Play();
    level.Frames(2);
    // Fallen goes down before the level is lost, so it is no longer alive when the others cheer.
    // Its defeat also leaves two enemies standing, which keeps eliminateEnemies from deciding the
    // level.
    fallen->Defeat(false, Vector3::zero, 0.0f);
    level.Frames(2);
    ASSERT_EQ(level.gc()->state, GameState::execute) << "two enemies still stand";
    EXPECT_EQ(level.log().Count("Enemy victory"), 0u);

    level.Get<RecordingPlayer>("Hero")->Defeat(false, Vector3::zero, 0.0f);
    // No frame runs between the defeat and this check: the state has to change within the Defeat
    // call itself.
    ASSERT_EQ(level.gc()->state, GameState::lost);
    level.Seconds(0.5);
    EXPECT_EQ(level.log().Count("Enemy victory"), 2u) << "once for each of A and B";
    for (RecordingEnemy* e : {a, b}) {
        SCOPED_TRACE(e->gameObject()->name);
        EXPECT_EQ(e->cheers, 1);
        // Cheering takes an enemy out of action without killing it, so isActive and isAlive differ
        // here.
        EXPECT_FALSE(e->isActive);
        EXPECT_TRUE(e->isAlive);
        EXPECT_EQ(e->behavior, Behavior::Stay);
        EXPECT_TRUE(e->animator->GetCurrentAnimatorStateInfo(0).IsName("Cheer"));
    }
    EXPECT_EQ(fallen->cheers, 0);
    // A further second shows that neither the log line nor the cheer is repeated while the level
    // stays lost.
    level.Seconds(1.0);
    EXPECT_EQ(level.log().Count("Enemy victory"), 2u);
    EXPECT_EQ(a->cheers + b->cheers, 2);
}

// The shipped shooter: a skinned enemy with an aim solver on its arm.
TEST(EnemyLook, AFallenEnemyTurnsPlainGreyAndStopsAiming) {
    // Both enemies come from the same prefab, so a grey look written into a shared material would
    // show on Other as well.
    Level level(LevelScene(Json::array({
        Ground(),
        Place("Prefabs/Characters/EnemyRanged.json", "Shooter", {0, 0, 0}),
        Place("Prefabs/Characters/EnemyRanged.json", "Other", {3, 0, 0}),
    })));
    ASSERT_TRUE(level.loaded());
    auto* shooter = level.Get<Zorvan_Enemy>("Shooter");
    auto* skin = shooter->GetComponentInChildren<SkinnedMeshRenderer>(true);
    auto* otherSkin = level.Get<Zorvan_Enemy>("Other")->GetComponentInChildren<SkinnedMeshRenderer>(true);
    ASSERT_NE(skin, nullptr);
    // Colour, texture and aim solver are checked before the defeat. If the texture were empty or
    // the solver off from the start, the later checks would prove nothing.
    const Color red = skin->renderMaterial()->color;
    ASSERT_FALSE(skin->renderMaterial()->mainTexture.empty());
    ASSERT_TRUE(shooter->aimIK->enabled());
    level.Play();
    level.Frames(2);

    shooter->Defeat(false, {-1, 0, 0}, 10000.0f);
    EXPECT_FALSE(shooter->aimIK->enabled());
    // The material is asked for again after the defeat, since the renderer may by then use another
    // one than before.
    const Material* look = skin->renderMaterial();
    EXPECT_EQ(look->color, Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_TRUE(look->mainTexture.empty());
    EXPECT_EQ(otherSkin->renderMaterial()->color, red) << "the other enemy keeps its colours";
    EXPECT_FALSE(otherSkin->renderMaterial()->mainTexture.empty());

    level.Seconds(1.0);
    // The second defeat comes from the opposite side, after a second of falling. It must leave the
    // grey look as it is and add no complaint to the log.
    shooter->Defeat(false, {1, 0, 0}, 10000.0f);
    EXPECT_EQ(skin->renderMaterial()->color, Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(level.log().Count("Shooter is not alive"), 0u) << "an enemy's second defeat says nothing";
}

TEST(EnemyLook, ACheeringEnemyStopsAimingToo) {
    Level level(LevelScene(Json::array({Ground(), Place("Prefabs/Characters/EnemyRanged.json", "Shooter", {0, 0, 0})})));
    ASSERT_TRUE(level.loaded());
    auto* shooter = level.Get<Zorvan_Enemy>("Shooter");
    ASSERT_TRUE(shooter->aimIK->enabled());
    // Cheer is called directly on the loaded level, without Play or a lost game, so the solver's
    // switch-off can come from nothing but this call.
    shooter->Cheer();
    EXPECT_FALSE(shooter->aimIK->enabled());
    EXPECT_EQ(shooter->behavior, Behavior::Stay);
}

}  // namespace

namespace {

// A gunman with no shot of its own and no weapon point fires nothing; it says so once, by name,
// however often its timer comes round.
TEST(EnemyRanged, AGunmanWithNothingToFireSaysSoOnce) {
    // Both sources of a shot are set to null, because either one left in place could give the
    // gunman something to fire.
    const Json unarmed = Json::array({{{"component", "Zorvan_Enemy"}, {"fields", {{"weaponPoint", nullptr}, {"projectilePrefab", nullptr}}}}});
    Level level(LevelScene(Json::array({
        Ground(),
        Place("Prefabs/Characters/EnemyRanged.json", "Gunman", {2, 0, 0}, {{"rotation", {0, -90, 0}}, {"overrides", unarmed}}),
    })));
    ASSERT_TRUE(level.loaded());
    level.Play();
    level.Seconds(3.0);  // the timer comes round every 0.7 s
    // In 3 s a 0.7 s timer comes round about four times (3 / 0.7 = 4.3), so a message repeated on
    // each round would give several lines and not one.
    size_t lines = 0;
    // Both fragments have to stand in the same message, which ties the complaint to this gunman by
    // name. The condition adds 1 or 0 to the count.
    for (auto& e : level.log().entries) lines += e.message.find("Gunman") != std::string::npos && e.message.find("fires nothing") != std::string::npos;
    EXPECT_EQ(lines, 1u) << ::testing::PrintToString(level.log().Messages());
}

}  // namespace
