// The hero's view cone deciding what to do with the first thing it sees: strike an enemy, leap an
// obstacle, swat a shot back at its shooter; the 0.2 s block, the busy flag and the hero's death.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/FieldOfView.h"
#include "Scripts/InteractInFOV.h"
#include "Scripts/ObstacleBehavior.h"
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

// Places one thing at a time in front of a standing hero and checks how the cone's reaction
// depends on its tag and layer. MakeAware builds the hero, the cone and the hit box, and Thing
// supplies enemies, obstacles and shots. The hit box coming on is the common sign that the cone
// has reacted, so most tests wait for it before reading the animation, the busy flag or the
// thing's layer. A layer changed to Ignore Raycast means the thing has been dealt with and is no
// longer in view.
constexpr int kEnemy = 10;
constexpr int kProjectile = 13;
constexpr int kObstacleLayer = 17;

struct Aware {
    runner::Rig r;
    InteractInFOV* interact = nullptr;
    FieldOfView* fov = nullptr;
    BoxCollider* hitBox = nullptr;
    Animator* anim = nullptr;
};

// The rig's hero standing still at the origin, facing +z, with the runner's animator, a cone
// that sees enemies, shots and obstacles, and its hit box.
Aware MakeAware(TestWorld& w) {
    Aware a;
    a.r = runner::MakeRig(w);
    a.anim = a.r.hero->anim.get();
    a.anim->controller = "Animators/Runner.json";
    GameObject* awareness = w.Create("Awareness", a.r.hero->transform());
    // Kept inactive while its parts are added, so the cone beneath it and the interaction start
    // together at the end with every reference set.
    awareness->SetActive(false);
    GameObject* cone = w.Create("Cone", awareness->transform());
    cone->transform()->set_localPosition({0, 0.5f, 0});
    auto* rend = cone->AddComponent<MeshRenderer>();
    rend->set_sharedMaterial(std::make_shared<Material>());
    a.fov = cone->AddComponent<FieldOfView>();
    a.fov->viewRadius = 5.0f;
    a.fov->viewAngle = 60.0f;
    // One bit per layer, so a thing on any other layer goes unseen. Obstacles belong to the
    // targets here and not to obstacleMask, which stays empty so that nothing blocks the view.
    a.fov->targetMask = LayerMask((1 << kEnemy) | (1 << kProjectile) | (1 << kObstacleLayer));
    a.fov->obstacleMask = LayerMask(0);
    a.fov->meshResolution = 0.5f;
    a.fov->viewMeshFilter = cone->AddComponent<MeshFilter>();
    a.fov->rend = rend;
    GameObject* box = w.Create("HitBox", a.r.hero->transform());
    box->set_tag("HitBox");
    a.hitBox = box->AddComponent<BoxCollider>();
    a.hitBox->set_isTrigger(true);
    // Starts off, or the tests waiting for it to come on would pass at once.
    a.hitBox->set_enabled(false);
    a.interact = awareness->AddComponent<InteractInFOV>();
    a.interact->fov = a.fov;
    a.interact->hitBox = a.hitBox;
    awareness->SetActive(true);
    w.Frames(2);
    return a;
}

GameObject* Thing(TestWorld& w, const char* name, const char* tag, int layer, Vector3 at) {
    GameObject* go = w.Create(name);
    go->set_tag(tag);
    go->set_layer(layer);
    go->transform()->set_position(at);
    // Kinematic, so the thing neither falls nor drifts out of the cone while a test waits.
    go->AddComponent<Rigidbody>()->set_isKinematic(true);
    go->AddComponent<SphereCollider>()->set_isTrigger(true);
    return go;
}

bool InState(Animator* anim, const char* state) {
    // During a blend the current state is still the old one and the new move shows up only as the
    // next, so both are asked.
    return anim->GetCurrentAnimatorStateInfo(0).IsName(state) || anim->GetNextAnimatorStateInfo(0).IsName(state);
}

TEST(InteractInFOV, AnEnemyInViewIsStruckWithTheHitBoxOnForAFifthOfASecond) {
    TestWorld w(runner::kAssets);
    Aware a = MakeAware(w);
    w.Seconds(1.0);  // the idle pose well under way
    GameObject* enemy = Thing(w, "Enemy", "Enemy", kEnemy, {0, 0, 3});
    // The enemy is 3 units straight ahead, inside the view radius of 5.
    ASSERT_TRUE(ag::StepUntil(w, 0.3, [&] { return a.hitBox->enabled(); }));
    w.Frames(1);
    EXPECT_TRUE(InState(a.anim, "Attack"));
    const float variant = a.anim->GetFloat("AttackState");
    // The attack picks one of five variants spaced a quarter apart; the test accepts any of them
    // because the choice may differ from run to run.
    const float variants[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_NE(std::find(std::begin(variants), std::end(variants), variant), std::end(variants));
    EXPECT_EQ(enemy->layer(), kEnemy);  // an enemy stays in view, to be struck again
    EXPECT_FALSE(a.r.hero->isBusy);
    // Taken away because an enemy left in view would be struck again and switch the box back on.
    // With it gone, 0.25 s outlasts the 0.2 s the box stays on.
    enemy->SetActive(false);
    w.Seconds(0.25);
    EXPECT_FALSE(a.hitBox->enabled());
}

TEST(InteractInFOV, AnObstacleIsLeaptAndDropsOutOfView) {
    TestWorld w(runner::kAssets);
    Aware a = MakeAware(w);
    auto* spawner = w.Create("Spawner")->AddComponent<PrefabSpawner>();
    // Raised by hand so that the leap can be seen to clear it.
    spawner->obstacleIsLive = true;
    GameObject* obstacle = Thing(w, "Bar", "Obstacle", kObstacleLayer, {0, 0, 3});
    auto* behaviour = obstacle->AddComponent<ObstacleBehavior>();
    behaviour->coll = obstacle->GetComponent<SphereCollider>();
    ASSERT_TRUE(ag::StepUntil(w, 0.3, [&] { return a.hitBox->enabled(); }));
    w.Frames(1);
    EXPECT_TRUE(InState(a.anim, "JumpOver"));
    // The leap switches off the obstacle's collider, so the hero does not run into what it is
    // jumping over.
    EXPECT_FALSE(behaviour->coll->enabled());
    EXPECT_FALSE(spawner->obstacleIsLive);
    EXPECT_TRUE(a.r.hero->isBusy);
    EXPECT_EQ(obstacle->layer(), LayerMask::NameToLayer("Ignore Raycast"));
    EXPECT_EQ(a.r.hud->worldText->text, "+20");
    // Busy until the leap is over and the hero runs again.
    a.anim->SetFloat("InputMagnitude", 1.0f);
    // The hero is freed by the animation reaching its end, not by the 0.2 s block, hence the
    // longer limit.
    EXPECT_TRUE(ag::StepUntil(w, 2.0, [&] { return !a.r.hero->isBusy; }));
    EXPECT_TRUE(a.anim->GetCurrentAnimatorStateInfo(0).IsName("Run"));
}

TEST(InteractInFOV, AShotIsSentBackToItsShooterAndTheHeroWaitsAFifthOfASecond) {
    TestWorld w(runner::kAssets);
    Aware a = MakeAware(w);
    GameObject* shooter = w.Create("Shooter");
    // Twelve units away and without a collider, the shooter is never a target itself; it only
    // gives the shot somewhere to return to.
    shooter->transform()->set_position({0, 1, 12});
    GameObject* shotGo = Thing(w, "Shot", "Projectile", kProjectile, {0, 1, 3});
    auto* shot = shotGo->AddComponent<ProjectileBehavior>();
    shot->toPlayer = true;
    shot->projectileParent = shooter;
    // Aimed at the hero to begin with, so the switch to the shooter is a real change.
    shot->destinationTransform = a.r.hero->transform();
    ASSERT_TRUE(ag::StepUntil(w, 0.3, [&] { return a.hitBox->enabled(); }));
    EXPECT_EQ(shot->destinationTransform.get(), shooter->transform());
    EXPECT_FALSE(shot->toPlayer);
    EXPECT_EQ(shotGo->layer(), LayerMask::NameToLayer("Ignore Raycast"));
    EXPECT_TRUE(a.r.hero->isBusy);
    EXPECT_EQ(a.r.hud->worldText->text, "+30");
    w.Frames(1);
    EXPECT_TRUE(InState(a.anim, "DeflectProjectile"));
    // A second shot in view inside the block is left alone until the block ends.
    GameObject* second = Thing(w, "Second", "Projectile", kProjectile, {0, 1, 2.5f});
    second->AddComponent<ProjectileBehavior>()->projectileParent = shooter;
    // The first shot was handled one frame and 0.1 s ago, still inside the 0.2 s block, so the
    // second must keep its layer. The layer changing afterwards shows it was picked up once the
    // block ended.
    w.Seconds(0.1);
    EXPECT_EQ(second->layer(), kProjectile);
    ASSERT_TRUE(ag::StepUntil(w, 0.5, [&] { return second->layer() != kProjectile; }));
}

TEST(InteractInFOV, EarlyInAMoveAnEnemyOnlyRenewsTheBlockAndTheHitBox) {
    TestWorld w(runner::kAssets);
    Aware a = MakeAware(w);
    w.Seconds(0.5);
    Thing(w, "Enemy", "Enemy", kEnemy, {0, 0, 3});
    // Keep the hero at the very start of a long move while the cone looks.
    bool struck = false, boxed = false;
    for (int i = 0; i < 25; ++i) {
        // Rewinding to time 0 before each frame keeps the move from ever getting far enough for a
        // strike.
        a.anim->Play("Base", 0, 0.0f);
        w.Frames(1);
        // Both flags gather over the whole loop, since the box or the attack may show in only some
        // of the frames.
        boxed = boxed || a.hitBox->enabled();
        struck = struck || InState(a.anim, "Attack");
    }
    EXPECT_TRUE(boxed);
    EXPECT_FALSE(struck);
}

TEST(InteractInFOV, AFallenHeroSwitchesTheConeOff) {
    TestWorld w(runner::kAssets);
    Aware a = MakeAware(w);
    a.r.hero->Die(a.r.hero->transform()->position(), false, HapticFeedbackType::None);
    w.Frames(3);
    // The cone's own object goes inactive, so a dead hero neither sees nor shows its view.
    EXPECT_FALSE(a.fov->gameObject()->activeSelf());
}

}  // namespace
