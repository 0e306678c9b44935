/*
 * Runs a camera rig frame by frame and compares the output camera with positions worked out by
 * hand. The tests build a fresh Rig, change the animator, the targets or the child cameras, and
 * advance the world with Frames before reading CameraAt, because the rig moves the camera during a
 * frame and not at the moment of the change. Expected positions are the hero's position plus the
 * live child's follow offset, turned by its binding.
 */
#include "tests/engine/vcam/VcamTestSupport.h"

using namespace engine;
using zorvan::test::vcam::ExpectNear;
using zorvan::test::vcam::Rig;

namespace {

// The damping expectation below holds only while Frames advances the world by this step.
constexpr float kFrame = 1.0f / 60.0f;

TEST(StateDrivenCamera, TheStateOfItsAnimatorPicksTheLiveChild) {
    Rig r;
    r.w->Frames(1);
    EXPECT_EQ(r.rig->liveChild(), r.near) << "the animator starts in Default";
    ExpectNear(r.CameraAt(), Vector3(0, 2, -6), 1e-4f, "behind the hero");
    EXPECT_LT(Vector3::Angle(r.main->transform()->forward(), (Vector3::zero - Vector3(0, 2, -6)).normalized()), 0.01f)
        << "looking at the hero";

    r.animator->Play("RollerCoaster");
    r.w->Frames(1);
    EXPECT_EQ(r.rig->liveChild(), r.high);
    EXPECT_TRUE(r.rig->isBlending());
    ExpectNear(r.CameraAt(), Vector3(0, 2, -6), 1e-4f, "a blend starts where the camera was");
    // Thirty frames of 1/60 s are 0.5 s, the middle of the blend. An ease that is symmetric passes
    // the midpoint there: (0, 2, -6) and (0, 10, -2) give (0, 6, -4), and the view angles 60 and
    // 40 give 50.
    r.w->Frames(30);  // half of the 1 s blend
    ExpectNear(r.CameraAt(), Vector3(0, 6, -4), 0.05f, "half way, eased");
    EXPECT_NEAR(r.main->fieldOfView, 50.0f, 0.2f);
    // With the 30 frames above this makes 61 after the starting frame, one more than the 60 that
    // last 1 s, so rounding in the summed time cannot leave the blend unfinished.
    r.w->Frames(31);
    EXPECT_FALSE(r.rig->isBlending());
    ExpectNear(r.CameraAt(), Vector3(0, 10, -2), 1e-4f, "at the new shot");
    EXPECT_FLOAT_EQ(r.main->fieldOfView, 40.0f);

    // An entry's own blend of 0 cuts.
    r.animator->Play("Finish");
    r.w->Frames(1);
    EXPECT_EQ(r.rig->liveChild(), r.near);
    ExpectNear(r.CameraAt(), Vector3(0, 2, -6), 1e-4f, "cut");

    // A state without an entry keeps the live child.
    r.animator->Play("Unused");
    r.w->Frames(3);
    EXPECT_EQ(r.rig->liveChild(), r.near);
    EXPECT_FALSE(r.rig->isBlending());
}

TEST(StateDrivenCamera, WithoutAMatchingStateThePriorityDecides) {
    Rig r;
    // With no entries left the priorities count: near has 10 and high is raised from 5 to 20.
    r.rig->states.clear();
    r.high->priority = 20;
    r.w->Frames(1);
    EXPECT_EQ(r.rig->liveChild(), r.high);
    r.high->gameObject()->SetActive(false);
    r.w->Frames(1);
    EXPECT_EQ(r.rig->liveChild(), r.near) << "an inactive child is not a candidate";
}

TEST(StateDrivenCamera, AnAnimatorFadeStartsTheCameraBlend) {
    Rig r;
    r.w->Frames(1);
    r.animator->CrossFade("RollerCoaster", 0.5f);
    // One frame is far less than the 0.5 s fade, so the animator is still between the two states
    // when the rig chooses.
    r.w->Frames(1);
    EXPECT_EQ(r.rig->liveChild(), r.high) << "the state being faded to";
    EXPECT_TRUE(r.rig->isBlending());
}

TEST(StateDrivenCamera, ACutMidBlendStartsFromThePictureNow) {
    Rig r;
    r.w->Frames(1);
    r.animator->Play("RollerCoaster");
    // The first frame starts the blend and the other 30 bring it half way, to about (0, 6, -4).
    r.w->Frames(31);
    const Vector3 mid = r.CameraAt();
    r.animator->Play("Default");
    r.w->Frames(1);
    ExpectNear(r.CameraAt(), mid, 0.05f, "no jump back to the old shot");
    r.w->Frames(61);
    ExpectNear(r.CameraAt(), Vector3(0, 2, -6), 1e-4f, "then on to the new one");
}

TEST(StateDrivenCamera, TargetsGoToTheChildrenAndClearingThemStopsTheCamera) {
    Rig r;
    r.w->Frames(1);
    r.hero->transform()->set_position(Vector3(0, 0, 10));
    r.w->Frames(1);
    ExpectNear(r.CameraAt(), Vector3(0, 2, 4), 1e-4f, "follows the hero");

    r.rig->follow = nullptr;
    r.rig->lookAt = nullptr;
    // Taken before the hero moves, so that a camera still tracking him would show up as a changed
    // angle.
    const Quaternion looking = r.main->transform()->rotation();
    r.hero->transform()->set_position(Vector3(5, 0, 30));
    r.w->Frames(5);
    ExpectNear(r.CameraAt(), Vector3(0, 2, 4), 1e-4f, "keeps its place");
    EXPECT_LT(Quaternion::Angle(r.main->transform()->rotation(), looking), 0.01f) << "and its view";

    // A child's own target wins over the rig's.
    GameObject* other = r.w->Create("Other");
    other->transform()->set_position(Vector3(-20, 0, 0));
    r.near->follow = other->transform();
    r.rig->follow = r.hero->transform();
    // The child's target at x = -20 plus the offset (0, 2, -6) gives (-20, 2, -6). The rig's
    // target, the hero at (5, 0, 30), would have given (5, 2, 24).
    r.w->Frames(1);
    ExpectNear(r.CameraAt(), Vector3(-20, 2, -6), 1e-4f, "its own follow target");
}

TEST(StateDrivenCamera, OffsetBindingsAndDamping) {
    struct Case {
        VirtualCamera::Binding binding;
        Vector3 heroEuler;
        Vector3 at;
    };
    // A heading of 90 degrees turns +z into +x, so the offset's -6 along z becomes -6 along x
    // while its height of 2 stays.
    const Case cases[] = {
        {VirtualCamera::Binding::World, {0, 90, 0}, {0, 2, -6}},
        {VirtualCamera::Binding::TargetHeading, {0, 90, 0}, {-6, 2, 0}},    // behind a hero facing +x
        {VirtualCamera::Binding::TargetHeading, {30, 90, 0}, {-6, 2, 0}},   // its pitch does not count
        {VirtualCamera::Binding::Target, {0, 0, 180}, {0, -2, -6}},         // upside down, so is the offset
    };
    for (const Case& c : cases) {
        Rig r;
        r.near->binding = c.binding;
        r.hero->transform()->set_eulerAngles(c.heroEuler);
        r.w->Frames(1);
        ExpectNear(r.CameraAt(), c.at, 1e-3f, "binding " + std::to_string(static_cast<int>(c.binding)));
    }
    Rig r;
    r.near->followDamping = 0.5f;
    // Puts the camera at its resting place of z = -6 first, so the damped move starts from a known
    // gap of 10.
    r.w->Frames(1);
    r.hero->transform()->set_position(Vector3(0, 0, 10));
    r.w->Frames(1);
    // The share closed in one frame is 1 - exp(-(1/60) / 0.5), about 0.033, so z goes from -6 to
    // about -5.67.
    EXPECT_NEAR(r.CameraAt().z, -6.0f + 10.0f * (1.0f - std::exp(-kFrame / 0.5f)), 1e-3f) << "closes part of the gap";
    // 300 frames are 5 s, ten times the damping time, which leaves about 10 * exp(-10) = 0.0005 of
    // the gap, inside the tolerance.
    r.w->Frames(300);
    EXPECT_NEAR(r.CameraAt().z, 4.0f, 1e-3f) << "and settles";
}

TEST(StateDrivenCamera, ItDrivesTheCameraItIsGiven) {
    Rig r;
    auto* second = r.w->Create("Second")->AddComponent<Camera>();
    r.rig->outputCamera = second;
    r.main->transform()->set_position(Vector3(50, 50, 50));
    r.w->Frames(1);
    ExpectNear(second->transform()->position(), Vector3(0, 2, -6), 1e-4f, "the given camera");
    ExpectNear(r.CameraAt(), Vector3(50, 50, 50), 1e-4f, "the main camera untouched");
}

TEST(StateDrivenCamera, FaultyRigsSayWhatIsWrongOnceAndTheGameGoesOn) {
    Rig r;
    r.rig->states.push_back({"Missing", r.near, -1.0f});
    // Several frames, so that a message repeated per frame would be counted more than once.
    r.w->Frames(10);
    auto lines = [&](const std::string& text) {
        size_t n = 0;
        for (const std::string& m : r.w->log.Messages()) n += m.find(text) != std::string::npos;
        return n;
    };
    EXPECT_EQ(lines("has no state \"Missing\""), 1u);
    EXPECT_EQ(r.rig->liveChild(), r.near);

    // The entries in states stay in place although their cameras are gone. From here on r.near and
    // r.high must not be used.
    Object::DestroyImmediate(r.near->gameObject());
    Object::DestroyImmediate(r.high->gameObject());
    r.main->transform()->set_position(Vector3(1, 2, 3));
    r.w->Frames(10);
    EXPECT_EQ(lines("has no VirtualCamera child"), 1u);
    ExpectNear(r.CameraAt(), Vector3(1, 2, 3), 1e-5f, "the camera stays where it is");
}

}  // namespace
