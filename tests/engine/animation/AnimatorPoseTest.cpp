/*
 * Checks what an Animator writes into the scene: poses of child objects, blends between states and
 * layers, root motion and animation events. Apart from the fixture scene at the end, each test
 * writes a small JSON controller into a temporary folder, rigs an object to it, steps whole frames
 * and compares transforms or the shared event journal. A frame advances time by 1/60 s, so
 * expected values follow from frame counts: 30 frames are half of a clip of length 1. Rest values
 * and children are set up before the first frame, since curves find objects by path and values
 * without a curve stay at rest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/internal/AnimationSystem.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/animation/AnimationTestSupport.h"

using namespace engine;
using anim_test::AnimationWorld;
using anim_test::Clip;
using anim_test::json;
using anim_test::OneLayer;

namespace {

// Each key is a [time, value] pair. The tests expect a straight line between two keys, so {{0, 0},
// {1, 2}} gives 1 at time 0.5, and a single key holds its value throughout. The braces become
// nested arrays and not an object because each pair starts with a number instead of a string.
json Curve(const std::string& path, const std::string& property, json keys) {
    return {{"path", path}, {"property", property}, {"keys", std::move(keys)}};
}

// The state carries no length of its own; that sits in the clip. Without `loop` it is a one-shot,
// which keeps its last pose once the clip has ended.
json ClipState(const std::string& name, json clip, bool loop = false) {
    return {{"name", name}, {"loop", loop}, {"clip", std::move(clip)}};
}

void ExpectNear(Vector3 got, Vector3 want, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

// Reads the animated child in Update and in LateUpdate, to show where in the frame the pose lands.
class PoseWatcher final : public Behaviour {
public:
    // Set by the test before the first frame, as both callbacks read through it unchecked. Each
    // callback adds one entry per frame, so the same index in both lists means the same frame.
    Transform* watched = nullptr;
    std::vector<float> inUpdate, inLateUpdate;
    void Update() override { inUpdate.push_back(watched->localPosition().x); }
    void LateUpdate() override { inLateUpdate.push_back(watched->localPosition().x); }
};

// Each transform curve drives a single component, so the others must keep their rest values: the
// arm's y stays 5 and the hand's x angle stays 10. After 10 frames the light's curve is at 1 -
// (10/60) / 0.5 = 0.67, still on; at 30 frames it reaches 0 and the light goes off. The `Ghost`
// curve finds no object and must not stop the other curves.
TEST(AnimatorPose, CurvesMoveChildrenAndReturnToRest) {
    AnimationWorld w;
    w.Write("Animators/Pose.json",
            OneLayer(json::array({ClipState("Move", Clip(1, json::array({
                                                     Curve("Arm", "localPosition.x", {{0, 0}, {1, 2}}),
                                                     Curve("Arm/Hand", "localEulerAngles.y", {{0, 0}, {1, 90}}),
                                                     Curve("", "localScale.y", {{0, 1}, {1, 3}}),
                                                     Curve("Arm/Light", "active", {{0, 1}, {0.5, 0}}),
                                                     Curve("Ghost", "localPosition.y", {{0, 1}}),
                                                 }))),
                                  {{"name", "Still"}, {"length", 1}}})));
    GameObject* rig = nullptr;
    Animator* a = w.Rig("Rig", "Animators/Pose.json", &rig);
    GameObject* arm = w.world->Create("Arm", rig->transform());
    GameObject* hand = w.world->Create("Hand", arm->transform());
    GameObject* light = w.world->Create("Light", arm->transform());
    // These are the rest values that `Still` has to bring back. The arm's x of -1 lies outside the
    // curve's range of 0 to 2, so a pose that was not applied, or not undone, shows at once.
    arm->transform()->set_localPosition({-1, 5, 0});
    hand->transform()->set_localEulerAngles({10, 0, 0});
    auto* watcher = rig->AddComponent<PoseWatcher>();
    watcher->watched = arm->transform();

    w.world->Frames(10);
    EXPECT_TRUE(light->activeSelf()) << "the active curve is still above one half";
    // The pose is written after Update and before LateUpdate of the same frame.
    ASSERT_GE(watcher->inUpdate.size(), 2u);
    EXPECT_FLOAT_EQ(watcher->inUpdate[0], -1.0f);
    // Time advances before the pose is written, so the first pose is already one frame into the
    // clip: 2 units per second for 1/60 s is 0.033, not the 0 of the first key. The next Update
    // still reads that value, as nothing resets it between frames.
    EXPECT_NEAR(watcher->inLateUpdate[0], 2.0f / 60.0f, 1e-5f);
    EXPECT_NEAR(watcher->inUpdate[1], 2.0f / 60.0f, 1e-5f);

    // 30 frames in all reach the middle of the clip: the arm's x is 1, the hand has turned 45 of
    // its 90 degrees, and the scale is half way from 1 to 3.
    w.world->Frames(20);
    ExpectNear(arm->transform()->localPosition(), {1, 5, 0});
    ExpectNear(hand->transform()->localEulerAngles(), {10, 45, 0}, 1e-2f);
    EXPECT_NEAR(rig->transform()->localScale().y, 2.0f, 1e-3f);
    EXPECT_FALSE(light->activeSelf());
    // Counted after 30 frames: the missing object is reported once, not once a frame.
    EXPECT_EQ(w.world->log.Count("Animator on 'Rig': no object at path 'Ghost' for the curves of \"Animators/Pose.json\""), 1u);

    w.world->Frames(60);
    ExpectNear(arm->transform()->localPosition(), {2, 5, 0});  // a one-shot holds its last pose

    // A state that animates none of it puts every animated value back to its rest pose.
    a->Play("Still");
    // One frame is enough, because Play switches at once without a fade.
    w.world->Frames(1);
    ExpectNear(arm->transform()->localPosition(), {-1, 5, 0});
    ExpectNear(hand->transform()->localEulerAngles(), {10, 0, 0}, 1e-2f);
    EXPECT_NEAR(rig->transform()->localScale().y, 1.0f, 1e-5f);
    EXPECT_TRUE(light->activeSelf());
}

// At 0.1 s of a 0.25 s fade, B has a share of 0.4. x goes from 0 towards 4 and gives 1.6. A has no
// curve for y, so the rest value 1 stands in for it: 1 + 0.4 * (2 - 1) = 1.4. Taking the absent
// curve as 0 would give 0.8.
TEST(AnimatorPose, CrossFadeBlendsBothStates) {
    AnimationWorld w;
    w.Write("Animators/Blend.json",
            OneLayer(json::array({ClipState("A", Clip(1, json::array({Curve("Arm", "localPosition.x", {{0, 0}})})), true),
                                  ClipState("B", Clip(1, json::array({Curve("Arm", "localPosition.x", {{0, 4}}),
                                                                      Curve("Arm", "localPosition.y", {{0, 2}})})),
                                            true)})));
    GameObject* rig = nullptr;
    Animator* a = w.Rig("Rig", "Animators/Blend.json", &rig);
    Transform* arm = w.world->Create("Arm", rig->transform())->transform();
    arm->set_localPosition({0, 1, 0});
    w.world->Frames(1);
    a->CrossFade("B", 0.25f);
    w.world->Frames(6);  // 0.1 s of 0.25
    // y is animated by B only: it blends from its rest value.
    ExpectNear(arm->localPosition(), {1.6f, 1.4f, 0});
    // The 15th frame completes the 0.25 s; from then on B alone sets the pose and the transition
    // is reported as over.
    w.world->Frames(9);
    ExpectNear(arm->localPosition(), {4, 2, 0});
    EXPECT_FALSE(a->IsInTransition(0));
}

// The upper layer pulls the base result towards its own values by its weight. At 0.25, x is 2 +
// 0.25 * (4 - 2) = 2.5; y has no curve in the base, so it starts from the rest value 0 and becomes
// 0.25.
TEST(AnimatorPose, LayerWeightsBlendOverTheBase) {
    AnimationWorld w;
    json controller = OneLayer(json::array({ClipState("B", Clip(1, json::array({Curve("Arm", "localPosition.x", {{0, 2}})})), true)}));
    controller["layers"].push_back({{"name", "Upper"},
                                    {"weight", 0.5},
                                    {"defaultState", "U"},
                                    {"states", json::array({ClipState("U", Clip(1, json::array({Curve("Arm", "localPosition.x", {{0, 4}}),
                                                                                                 Curve("Arm", "localPosition.y", {{0, 1}})})),
                                                                      true)})}});
    w.Write("Animators/Layers.json", controller);
    GameObject* rig = nullptr;
    Animator* a = w.Rig("Rig", "Animators/Layers.json", &rig);
    Transform* arm = w.world->Create("Arm", rig->transform())->transform();
    // No frame has run yet, so the layer queries must already know the controller.
    EXPECT_EQ(a->layerCount(), 2);
    EXPECT_EQ(a->GetLayerIndex("Upper"), 1);
    EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.5f) << "from the file";
    a->SetLayerWeight(0, 0.2f);
    EXPECT_FLOAT_EQ(a->GetLayerWeight(0), 1.0f) << "the base layer always counts fully";

    struct Case {
        float weight;
        Vector3 arm;
    };
    // Weight 0 comes back at the end to show that each frame blends afresh from the base: nothing
    // of the full weight before it may remain in the arm.
    const std::vector<Case> cases = {{0.0f, {2, 0, 0}}, {0.25f, {2.5f, 0.25f, 0}}, {0.5f, {3, 0.5f, 0}}, {1.0f, {4, 1, 0}}, {0.0f, {2, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        a->SetLayerWeight(1, c.weight);
        w.world->Frames(1);
        ExpectNear(arm->localPosition(), c.arm);
    }
}

// A registered mover outlives the test that set it, and the lambda used below captures a local by
// reference. Replacing it with an empty function on scope exit, which also happens after a failed
// ASSERT, keeps later tests from calling into a stack frame that is gone.
struct MoverGuard {
    ~MoverGuard() { SetRootMotionMover("AnimTestBody", {}); }
};

// Stands for a physics body: the animator must hand it the motion instead of moving the transform.
class FakeBody final : public Behaviour {
public:
    // This name ties the type to its mover, so it has to match the string passed to
    // SetRootMotionMover.
    static void Register() { RegisterType<FakeBody, Behaviour>("AnimTestBody"); }
};

// With `rootMotion` set, the curves on the animated object itself become movement added frame by
// frame instead of values written to the transform. An object placed at x = 5 therefore walks on
// from 5 and is not pulled to the curve's 0.
json WalkController(json curves) {
    json state = ClipState("Walk", Clip(1, std::move(curves)), true);
    state["rootMotion"] = true;
    return OneLayer(json::array({state}));
}

// A yaw of 90 degrees turns the curve's +z into world +x, so one loop takes the object from x = 5
// to 6 and two loops to 7. At the end of a loop the curve drops from 1 to 0; the delta has to
// count across that drop, or the object would be thrown back by a unit.
TEST(AnimatorRootMotion, MovesByDeltasAlongTheObjectsFacing) {
    struct Case {
        const char* name;
        bool apply;
        int frames;
        Vector3 position;
    };
    const std::vector<Case> cases = {
        {"one loop", true, 60, {6, 0, 0}},
        {"keeps going across the loop", true, 120, {7, 0, 0}},
        {"reported, not applied", false, 60, {5, 0, 0}},
    };
    AnimationWorld w;
    w.Write("Animators/Walk.json", WalkController(json::array({Curve("", "localPosition.z", {{0, 0}, {1, 1}})})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = nullptr;
        Animator* a = w.Rig("Walker", "Animators/Walk.json", &go);
        a->applyRootMotion = c.apply;
        go->transform()->SetPositionAndRotation({5, 0, 0}, Quaternion::Euler(0, 90, 0));
        w.world->Frames(c.frames);
        ExpectNear(go->transform()->position(), c.position);
        // Holds in the unapplied case as well: the delta is still reported, and it is in world
        // axes, along +x and not the curve's z.
        ExpectNear(a->deltaPosition(), {1.0f / 60.0f, 0, 0}, 1e-5f);
        EXPECT_TRUE(Approximately(a->deltaRotation(), Quaternion::identity));
        EXPECT_TRUE(Approximately(go->transform()->rotation(), Quaternion::Euler(0, 90, 0)));
        // The cases share one world, so this walker is removed before the next one is made.
        Object::DestroyImmediate(go);
    }
}

// 90 degrees per loop are 1.5 per frame. From a start at 90, 30 frames give 135 and 120 frames
// give 270, so the turn adds up over loops. The comparison uses the angle between quaternions, as
// different Euler angles can describe the same rotation.
TEST(AnimatorRootMotion, RotationTurnsTheObject) {
    AnimationWorld w;
    w.Write("Animators/Turn.json", WalkController(json::array({Curve("", "localEulerAngles.y", {{0, 0}, {1, 90}})})));
    GameObject* go = nullptr;
    Animator* a = w.Rig("Turner", "Animators/Turn.json", &go);
    a->applyRootMotion = true;
    go->transform()->SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 90, 0));
    w.world->Frames(30);
    EXPECT_LT(Quaternion::Angle(go->transform()->rotation(), Quaternion::Euler(0, 135, 0)), 0.05f);
    EXPECT_LT(Quaternion::Angle(a->deltaRotation(), Quaternion::Euler(0, 1.5f, 0)), 0.01f);
    ExpectNear(go->transform()->position(), {1, 2, 3});
    w.world->Frames(90);  // two loops in all
    EXPECT_LT(Quaternion::Angle(go->transform()->rotation(), Quaternion::Euler(0, 270, 0)), 0.05f);
}

TEST(AnimatorRootMotion, BodyReceivesTargetsInsteadOfTheTransform) {
    // Declared first so that it is destroyed last. The world goes first of all, so no frame can
    // call the mover after `targets` has ended.
    MoverGuard guard;
    FakeBody::Register();
    std::vector<Vector3> targets;
    SetRootMotionMover("AnimTestBody", [&](Component* body, Vector3 position, Quaternion rotation) {
        EXPECT_NE(dynamic_cast<FakeBody*>(body), nullptr);
        EXPECT_TRUE(Approximately(rotation, Quaternion::Euler(0, 90, 0)));
        targets.push_back(position);
    });
    AnimationWorld w;
    w.Write("Animators/Walk.json", WalkController(json::array({Curve("", "localPosition.z", {{0, 0}, {1, 1}})})));
    GameObject* go = nullptr;
    Animator* a = w.Rig("Walker", "Animators/Walk.json", &go);
    a->applyRootMotion = true;
    go->AddComponent<FakeBody>();
    go->transform()->SetPositionAndRotation({5, 0, 0}, Quaternion::Euler(0, 90, 0));
    w.world->Frames(60);
    // One call per frame. The transform stays at x = 5 because this mover only records what it is
    // given.
    ASSERT_EQ(targets.size(), 60u);
    ExpectNear(go->transform()->position(), {5, 0, 0});
    // Until the body moves the transform, each target builds on the last one.
    ExpectNear(targets.back(), {6, 0, 0});
    // Once something moves the transform (the body's step), motion continues from there.
    go->transform()->set_position({10, 0, 0});
    w.world->Frames(1);
    ExpectNear(targets.back(), {10 + 1.0f / 60.0f, 0, 0});
}

// The test sets no mover, so the engine's own handling of a Rigidbody is what runs. Being
// kinematic, the body goes where it is told and is not driven by forces. 60 frames of motion would
// end at 6; the last frame's share is still waiting for a physics step, which leaves about 5.983.
TEST(AnimatorRootMotion, KinematicRigidbodyIsMovedThroughThePhysicsStep) {
    AnimationWorld w;
    w.Write("Animators/Walk.json", WalkController(json::array({Curve("", "localPosition.z", {{0, 0}, {1, 1}})})));
    GameObject* go = nullptr;
    Animator* a = w.Rig("Cart", "Animators/Walk.json", &go);
    a->applyRootMotion = true;
    auto* body = go->AddComponent<Rigidbody>();
    body->set_isKinematic(true);
    body->set_useGravity(false);
    go->transform()->SetPositionAndRotation({5, 0, 0}, Quaternion::Euler(0, 90, 0));
    w.world->Frames(60);
    // Frames without a physics step must not lose their motion: all but the last frame's has landed.
    ExpectNear(go->transform()->position(), {6 - 1.0f / 60.0f, 0, 0}, 2e-3f);
    EXPECT_TRUE(Approximately(go->transform()->rotation(), Quaternion::Euler(0, 90, 0), 1e-4f));
}

// Event times are fractions of the state's length, here 0.5 s or 30 frames, and an event fires in
// the first frame that reaches its time: 0.25 is frame 7.5, so 8, and 0.75 is frame 22.5, so 23.
// Frame 30 ends one loop and starts the next, which is why `Begin` comes there and not at 31. The
// events are listed out of order in the JSON but must fire in order of time.
TEST(AnimatorEvents, FireAtTheirTimesOncePerLoopOnTheMostDerivedOperation) {
    AnimationWorld w;
    json walk = {{"name", "Walk"}, {"length", 0.5}, {"loop", true},
                 {"events", json::parse(R"([{"time": 0.75, "op": "Shout", "arg": "hey"}, {"time": 0, "op": "Begin"},
                                            {"time": 0.25, "op": "Step"}, {"time": 0.5, "op": "Hit", "arg": 2.5}])")}};
    json once = {{"name", "Once"}, {"length", 0.25}, {"events", json::parse(R"([{"time": 1, "op": "Step"}])")}};
    w.Write("Animators/Events.json", OneLayer(json::array({walk, once})));
    GameObject* go = nullptr;
    Animator* a = w.Rig("Walker", "Animators/Events.json", &go);
    go->AddComponent<anim_test::DerivedEventProbe>();
    w.world->Frames(60);  // two loops of 30 frames
    EXPECT_EQ(anim_test::EventProbe::Journal(), (std::vector<std::string>{
                                                    "Walker Begin @1", "Walker derived Step @8", "Walker Hit 25 @15",
                                                    "Walker Shout hey @23", "Walker Begin @30", "Walker derived Step @38",
                                                    "Walker Hit 25 @45", "Walker Shout hey @53", "Walker Begin @60"}));

    // A one-shot's event at its end fires once, however long it holds there.
    anim_test::EventProbe::Journal().clear();
    // Started after frame 60 with a length of 0.25 s, or 15 frames, it reaches its end at frame
    // 75. The remaining 45 frames must add nothing.
    a->Play("Once");
    w.world->Frames(60);
    EXPECT_EQ(anim_test::EventProbe::Journal(), (std::vector<std::string>{"Walker derived Step @75"}));
    EXPECT_FALSE(w.world->log.Contains("Animator on"));
}

// Each event before the last fails in its own way: an unknown operation, an argument of the wrong
// type, and a handler that throws. `Step` at 0.4 of 30 frames is frame 12 and must still arrive.
TEST(AnimatorEvents, FaultyHandlersNeverStopTheFrame) {
    AnimationWorld w;
    json odd = {{"name", "Odd"}, {"length", 0.5},
                {"events", json::parse(R"([{"time": 0.1, "op": "Dance"}, {"time": 0.2, "op": "Hit", "arg": "strong"},
                                           {"time": 0.3, "op": "Boom"}, {"time": 0.4, "op": "Step"}])")}};
    // `Step` has the same time as `Vanish` and follows it in the list, so the animator still has
    // an event to deal with when its object is destroyed.
    json vanish = {{"name", "Vanish"}, {"length", 0.5},
                   {"events", json::parse(R"([{"time": 0.1, "op": "Vanish"}, {"time": 0.1, "op": "Step"}])")}};
    w.Write("Animators/Odd.json", OneLayer(json::array({odd, vanish})));
    GameObject* go = nullptr;
    Animator* a = w.Rig("Walker", "Animators/Odd.json", &go);
    go->AddComponent<anim_test::DerivedEventProbe>();
    w.world->Frames(30);
    EXPECT_EQ(w.world->log.Count("Animator on 'Walker': no component has an operation 'Dance' for the event of state 'Odd'"), 1u);
    EXPECT_EQ(w.world->log.Count("Animator on 'Walker': the event 'Hit' of state 'Odd' does not fit AnimTestDerivedProbe.Hit, "
                                 "which takes a float"),
              1u);
    EXPECT_TRUE(w.world->log.Contains("Exception in AnimTestDerivedProbe.Boom on \"Walker\": boom"));
    EXPECT_EQ(anim_test::EventProbe::Journal(), (std::vector<std::string>{"Walker derived Step @12"})) << "later events still fire";

    // A handler that destroys the object outright ends that animator's frame; others go on.
    GameObject* other = nullptr;
    Animator* b = w.Rig("Other", "Animators/Odd.json", &other);
    a->Play("Vanish");
    // `Vanish` fires at 0.1 of 30 frames, the third of these ten. After that `a` points to a
    // destroyed component, so the checks go through Find, the other animator and the system's
    // count.
    w.world->Frames(10);
    EXPECT_EQ(GameObject::Find("Walker"), nullptr);
    EXPECT_NEAR(b->GetCurrentAnimatorStateInfo(0).normalizedTime, 10.0f / 30.0f, 1e-4f);
    EXPECT_EQ(w.world->rt().module<AnimationSystem>()->animatorCount(), 1u);
}

// Built on a TestWorld over the fixture folder instead of an AnimationWorld, so the test registers
// the probe types itself, before the scene that uses them is loaded, and empties the shared
// journal at its end.
TEST(AnimatorScene, FixtureGuardPlaysThroughItsController) {
    anim_test::DerivedEventProbe::Register();
    zorvan::test::TestWorld w(zorvan::test::Fixture("animation"));
    ASSERT_TRUE(w.Load("Scenes/Guard.json"));
    GameObject* guard = GameObject::Find("Guard");
    ASSERT_NE(guard, nullptr);
    auto* a = guard->GetComponent<Animator>();
    Transform* leg = guard->transform()->Find("Leg");
    w.Frames(2);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    a->SetFloat("Speed", 1.0f);
    w.Frames(1);
    EXPECT_TRUE(a->IsInTransition(0));
    w.Frames(12);  // the 0.2 s fade is over
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    const float legX = leg->localPosition().x;
    w.Frames(15);
    EXPECT_NE(leg->localPosition().x, legX) << "the clip file's curve moves the leg";
    EXPECT_FALSE(anim_test::EventProbe::Journal().empty()) << "Walk's footsteps reached the probe";
    a->SetTrigger("Hit");
    w.Frames(1);
    // `Hurt` is reported as the next state, not the current one, because this transition fades
    // too.
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Hurt"));
    anim_test::EventProbe::Journal().clear();
}

}  // namespace
