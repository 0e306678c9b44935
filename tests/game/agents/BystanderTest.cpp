// Bystanders: a pause, then a stroll to their point (or anywhere near), the camera handed back
// when the hero comes close, and a fall at the point.
#include <gtest/gtest.h>

#include "Scripts/NavMeshPuppetNeutral.h"
#include "Scripts/RunnerLevel.h"
#include "engine/animation/Animator.h"
#include "engine/constraints/LookAtConstraint.h"
#include "engine/view/Camera.h"
#include "tests/game/agents/AgentRig.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;
namespace runner = zorvan::test::runner;
namespace ag = zorvan::test::agents;

namespace {

struct Bystander {
    NavMeshPuppetNeutral* npc;
    ag::Body body;
};

// AddBody returns the object inactive, so the script is added and its references are set before
// SetActive(true) wakes it. A null point selects wandering; the later tests use that when they
// need no fixed goal.
Bystander MakeBystander(Vector3 at, Transform* point) {
    Bystander b;
    b.body = ag::AddBody("Bystander", at, "Animators/Bystander.json");
    b.npc = b.body.go->AddComponent<NavMeshPuppetNeutral>();
    b.npc->puppet = b.body.puppet;
    b.npc->pm = b.body.pm;
    b.npc->agent = b.body.agent;
    b.npc->animator = b.body.animator;
    b.npc->destinationPoint = point;
    b.body.go->SetActive(true);
    return b;
}

TEST(Bystander, StandsTwoSecondsThenWalksToItsPointAndDropsThere) {
    TestWorld w(runner::kAssets);
    ag::AddArena();
    // The hero starts about 16 units from the bystander, well beyond the 6 and 4 units at which
    // the camera test below expects a reaction, so he does not disturb the walk.
    runner::MakeRig(w, {.heroAt = {0, 0, -15}});
    GameObject* point = w.Create("Point");
    point->transform()->set_position({6, 0, 0});
    Bystander b = MakeBystander({-6, 0, 0}, point->transform());
    w.Frames(1);
    EXPECT_EQ(b.body.pm->mode, PuppetMode::Kinematic);  // made kinematic on creation
    EXPECT_FLOAT_EQ(b.body.animator->speed, 0.8f);
    // With the single frame before it, this ends just past 1.5 seconds, inside the pause: no path
    // and no movement yet. The next wait allows one more second, so the path has to appear between
    // about 1.5 and 2.5 seconds.
    w.Seconds(1.5);
    EXPECT_FALSE(b.body.agent->hasPath());
    EXPECT_LT(ag::Flat(b.body.go->transform()->position(), {-6, 0, 0}), 0.01f);
    ASSERT_TRUE(ag::StepUntil(w, 1.0, [&] { return b.body.agent->hasPath(); }));
    EXPECT_FLOAT_EQ(b.body.animator->GetFloat("Forward"), 1.0f);
    // The point is 12 units from the start. The switch from Kinematic to Active marks the drop,
    // and the distance check after it shows that this happened within a unit of the point and not
    // on the way.
    ASSERT_TRUE(ag::StepUntil(w, 8.0, [&] { return b.body.pm->mode == PuppetMode::Active; }));
    EXPECT_LE(ag::Flat(b.body.go->transform()->position(), {6, 0, 0}), 1.0f);
    w.Frames(2);
    // The animator may still be blending into the state after two frames, so TouchDown counts both
    // as the current and as the next state.
    EXPECT_TRUE(b.body.animator->GetCurrentAnimatorStateInfo(0).IsName("TouchDown") ||
                b.body.animator->GetNextAnimatorStateInfo(0).IsName("TouchDown"));
}

TEST(Bystander, WithoutAPointItWandersToNearbyPlacesOnTheMesh) {
    TestWorld w(runner::kAssets);
    ag::AddArena();
    runner::MakeRig(w, {.heroAt = {0, 0, -15}});
    Bystander b = MakeBystander({0, 0, 0}, nullptr);
    ASSERT_TRUE(ag::StepUntil(w, 3.0, [&] { return b.body.agent->hasPath(); }));
    // A copy of the first goal, kept to notice when the agent is given another one.
    const Vector3 first = b.body.agent->destination();
    EXPECT_LE(ag::Flat(first, {0, 0, 0}), 10.0f + 1e-3f);
    EXPECT_GE(ag::Flat(first, {0, 0, 0}), 0.5f);  // pushed a unit aside when drawn too short
    // On arrival it draws the next place.
    ASSERT_TRUE(ag::StepUntil(w, 10.0, [&] { return b.body.agent->destination() != first; }));
    // StepUntil returns before it steps another frame, so the position is still the one at which
    // the new goal was drawn, close to the old goal.
    EXPECT_LE(ag::Flat(b.body.go->transform()->position(), first), 0.2f);
    EXPECT_EQ(b.body.pm->mode, PuppetMode::Kinematic);  // no point to drop at
}

TEST(Bystander, AKnockedDownBystanderStopsItsAgent) {
    TestWorld w(runner::kAssets);
    ag::AddArena();
    runner::MakeRig(w, {.heroAt = {0, 0, -15}});
    Bystander b = MakeBystander({0, 0, 0}, nullptr);
    // Longer than the two-second pause, so the agent is already on its stroll when the puppet is
    // unpinned.
    w.Seconds(2.5);
    b.body.puppet->SetState(PuppetBehaviourState::Unpinned);
    w.Frames(2);
    EXPECT_FALSE(b.body.agent->enabled());
    // Called directly, without waiting for the puppet to recover: this call alone has to enable
    // the agent again.
    b.npc->GotUp();
    EXPECT_TRUE(b.body.agent->enabled());
}

TEST(Bystander, TheHeroComingCloseGetsTheDefaultCameraAndHidesTheMarker) {
    TestWorld w(runner::kAssets);
    ag::AddArena();
    runner::Rig r = runner::MakeRig(w, {.heroAt = {0, 0, -10}});
    Bystander b = MakeBystander({0, 0, 0}, nullptr);
    GameObject* marker = w.Create("Marker");
    b.npc->canvasIndicator = marker;
    // The distances below are measured from the origin, so a bystander that strolled off would
    // change which limit the hero has crossed.
    b.body.agent->speed = 0.0f;  // stays where it is
    w.Seconds(2.5);
    // Set to something other than Default first, or the check below could pass without the
    // bystander having changed the camera.
    r.hero->_activeCamType = CameraType::Finish;
    r.hero->transform()->set_position({0, 0, -6});  // 6 away: the camera, not yet the marker
    w.Frames(3);
    EXPECT_EQ(r.hero->_activeCamType, CameraType::Default);
    EXPECT_TRUE(marker->activeSelf());
    // Four units away is inside the marker's limit, while six was not, so the limit lies between
    // the two.
    r.hero->transform()->set_position({0, 0, -4});
    w.Frames(3);
    EXPECT_FALSE(marker->activeSelf());
}

TEST(Bystander, ItsMarkerFacesTheMainCamera) {
    TestWorld w(runner::kAssets);
    ag::AddArena();
    runner::MakeRig(w, {.heroAt = {0, 0, -15}});
    Bystander b = MakeBystander({0, 0, 0}, nullptr);
    GameObject* marker = w.Create("Marker", b.body.go->transform());
    auto* look = marker->AddComponent<LookAtConstraint>();
    // Starts switched off with no sources, so the checks below show that the script added the
    // camera and turned the constraint on.
    look->constraintActive = false;
    b.npc->lookAtConst = look;
    w.Frames(2);
    // An assertion that ends the test, because the next lines read the first source.
    ASSERT_EQ(look->sourceCount(), 1);
    EXPECT_EQ(look->sources[0].sourceTransform.get(), Camera::main()->transform());
    EXPECT_FLOAT_EQ(look->sources[0].weight, 1.0f);
    EXPECT_TRUE(look->constraintActive);
}

TEST(Bystander, AHitShowsItsBonusAndCountsItInTheRun) {
    TestWorld w(runner::kAssets);
    ag::AddArena();
    runner::Rig r = runner::MakeRig(w, {.heroAt = {0, 0, -15}});
    auto* level = w.Create("Level")->AddComponent<RunnerLevel>();
    Bystander b = MakeBystander({0, 0, 0}, nullptr);
    w.Frames(1);
    // The hit is called directly instead of being caused by a collision. The same amount has to
    // reach the hud text and the level's score.
    b.npc->GetHit();
    EXPECT_EQ(r.hud->worldText->text, "+1250");
    EXPECT_EQ(level->runScore, 1250);
}

}  // namespace
