// The sweeping security camera: the hero on its feet in the light turns it red, stops the sweep
// and sends the guards; 1.5 s after the hero left it sweeps again, unless the hero came back.
#include <gtest/gtest.h>

#include "Scripts/Features/ObjectMoveToPoints.h"
#include "Scripts/Features/ObjectPoints.h"
#include "Scripts/NavMeshPuppet.h"
#include "Scripts/SecurityCameraBehavior.h"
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

const Color kRed(1, 0, 0, 0);
const Color kWhite(1, 1, 1, 0);

// Handles to the parts a test reads or pokes. The objects belong to the TestWorld passed to
// MakeCamera, so a Camera must not be used after that world is gone.
struct Camera {
    SecurityCameraBehavior* cam = nullptr;
    ObjectMoveToPoints* sweep = nullptr;
    MeshRenderer* lamp = nullptr;
    MeshRenderer* ray = nullptr;
};

// A light 2 x 2 on the floor at the origin, sweeping along x.
Camera MakeCamera(TestWorld& w) {
    Camera c;
    auto* route = w.Create("Route")->AddComponent<ObjectPoints>();
    route->savedPositions = {{-3, 0, 0}, {3, 0, 0}};
    GameObject* go = w.Create("SecurityCamera");
    // Kept inactive until the lamp, ray and sweep are assigned, so the camera behaviour does not
    // start with null parts.
    go->SetActive(false);
    // Kinematic, so gravity does not pull the light down and its movement comes from the sweep
    // alone.
    go->AddComponent<Rigidbody>()->set_isKinematic(true);
    auto* light = go->AddComponent<BoxCollider>();
    light->set_isTrigger(true);
    // Centre 1 and height 2 put the box between y = 0 and y = 2, reaching 1 unit to each side of
    // the camera in x and z. A hero at z = 8 is therefore well outside, and one at the camera's
    // own x and z = 0 is inside.
    light->set_center({0, 1, 0});
    light->set_size({2, 2, 2});
    c.sweep = go->AddComponent<ObjectMoveToPoints>();
    c.sweep->points = route;
    c.sweep->isActive = true;
    c.sweep->pauseOnReachDestination = true;
    c.lamp = w.Create("Lamp", go->transform())->AddComponent<MeshRenderer>();
    c.ray = w.Create("Ray", go->transform())->AddComponent<MeshRenderer>();
    c.cam = go->AddComponent<SecurityCameraBehavior>();
    c.cam->spotlightRend = c.lamp;
    c.cam->rayRend = c.ray;
    c.cam->objMove = c.sweep;
    go->SetActive(true);
    return c;
}

// Lamp and ray must both match. If they ever disagreed, Red and White would both be false, so a
// false Red does not imply White.
bool Red(const Camera& c) { return c.lamp->material()->GetColor("_Color") == kRed && c.ray->material()->GetColor("_Color") == kRed; }
bool White(const Camera& c) { return c.lamp->material()->GetColor("_Color") == kWhite && c.ray->material()->GetColor("_Color") == kWhite; }

TEST(SecurityCamera, InOutAndBackWithinTheGraceTimeKeepsItRedAndStill) {
    TestWorld w(runner::kAssets);
    runner::Rig r = runner::MakeRig(w, {.heroAt = {0, 0, 8}});
    Camera c = MakeCamera(w);
    w.Frames(2);
    // The camera is already sweeping, so the hero is put at its current x rather than at a fixed
    // spot.
    r.hero->transform()->set_position({c.cam->transform()->position().x, 0, 0});
    w.Frames(3);
    ASSERT_TRUE(Red(c));
    EXPECT_FALSE(c.sweep->isActive);
    const Vector3 stoppedAt = c.cam->transform()->position();
    r.hero->transform()->set_position({0, 0, 8});
    w.Seconds(1.0);
    r.hero->transform()->set_position({stoppedAt.x, 0, 0});
    w.Frames(3);
    // This second exit must restart the grace time. Counted from the first exit, 1.5 s would run
    // out about half a second into the wait below and the lamp would turn white too early.
    r.hero->transform()->set_position({0, 0, 8});
    w.Seconds(1.0);  // 1.0 after the second exit: still within its grace time
    EXPECT_TRUE(Red(c));
    EXPECT_FALSE(c.sweep->isActive);
    EXPECT_EQ(c.cam->transform()->position(), stoppedAt);
    // 1.0 + 0.6 = 1.6 s after the second exit, just past the 1.5 s limit.
    w.Seconds(0.6);
    EXPECT_TRUE(White(c));
    EXPECT_TRUE(c.sweep->isActive);
    w.Seconds(0.5);
    EXPECT_NE(c.cam->transform()->position(), stoppedAt);
}

TEST(SecurityCamera, AHeroOffItsFeetIsNotSeen) {
    TestWorld w(runner::kAssets);
    runner::Rig r = runner::MakeRig(w, {.heroAt = {0, 0, 8}});
    Camera c = MakeCamera(w);
    w.Frames(2);
    // The hero is then placed just as in the test above that turns the lamp red, so the balance
    // state is the one thing that can keep it unseen.
    r.balance->SetState(PuppetBehaviourState::Unpinned);
    r.hero->transform()->set_position({c.cam->transform()->position().x, 0, 0});
    w.Frames(3);
    EXPECT_FALSE(Red(c));
    EXPECT_TRUE(c.sweep->isActive);
}

TEST(SecurityCamera, AnAlertSendsEveryGuardToTheCameraAndSkipsEnemiesThatAreNoGuards) {
    TestWorld w(runner::kAssets);
    ag::AddArena();
    runner::Rig r = runner::MakeRig(w, {.heroAt = {0, 0, 15}});
    std::vector<NavMeshPuppet*> guards;
    for (float x : {-10.0f, 10.0f}) {
        ag::Body b = ag::AddBody("Guard", {x, 0, -15}, "Animators/Guard.json");
        b.go->set_tag("Enemy");
        auto* g = b.go->AddComponent<NavMeshPuppet>();
        g->puppet = b.puppet;
        g->pm = b.pm;
        g->agent = b.agent;
        g->animator = b.animator;
        // A running timeout, so that the 0 expected after the alert has to come from AlertGuards.
        g->timeout = 4.0f;
        b.go->SetActive(true);
        guards.push_back(g);
    }
    w.Create("Drone")->set_tag("Enemy");  // an enemy without a guard on it
    Camera c = MakeCamera(w);
    w.Frames(2);
    // Two guards and the drone: the list holds the tagged enemies whether or not they carry a
    // NavMeshPuppet, so AlertGuards has to cope with an entry that has none.
    ASSERT_EQ(c.cam->allGuards.size(), 3u);
    c.cam->AlertGuards(r.hero->transform());
    for (NavMeshPuppet* g : guards) {
        // The hero's transform is what was passed in, yet the guards are sent to the camera's.
        EXPECT_EQ(g->destinationTransform.get(), c.cam->transform());
        EXPECT_TRUE(g->isAlert);
        EXPECT_FLOAT_EQ(g->timeout, 0.0f);
    }
}

}  // namespace
