/*
 * Checks the angles, placement and pointer control of an orbit camera. The first two tests set yaw
 * and pitch directly and look at the rotation and the resulting position; the third turns
 * autoUpdate off and drives the controller by hand. There UpdateInput changes only the angles and
 * UpdateTransform then moves the object, so the order of those calls decides what each check can
 * see.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "engine/vcam/OrbitCameraController.h"
#include "tests/engine/vcam/VcamTestSupport.h"

using namespace engine;
using zorvan::test::TestWorld;
using zorvan::test::vcam::ExpectNear;

namespace {

// Compass angle in degrees on the ground plane: 0 along +Z, 90 along +X. Height is ignored, so a
// tilted vector keeps its heading.
float Heading(Vector3 v) { return std::atan2(v.x, v.z) * Mathf::Rad2Deg; }

TEST(OrbitCameraController, ItsRotationTurnsStickInputIntoWorldHeadings) {
    TestWorld w;
    auto* orbit = w.Create("Orbit")->AddComponent<OrbitCameraController>();
    struct Case {
        float yaw, pitch;
        Vector3 input;
        float heading;
    };
    // Yaw adds to the stick's own direction and pitch leaves the heading alone: right is 90, so at
    // yaw 90 it becomes 180, and left is -90, so at yaw -45 it becomes -135.
    const Case cases[] = {
        {0, 0, {0, 0, 1}, 0},      {90, 0, {0, 0, 1}, 90},   {90, 35, {0, 0, 1}, 90},
        {90, 35, {1, 0, 0}, 180},  {-45, 10, {-1, 0, 0}, -135},
    };
    for (const Case& c : cases) {
        orbit->yaw = c.yaw;
        orbit->pitch = c.pitch;
        EXPECT_NEAR(Heading(orbit->rotation() * c.input), c.heading, 1e-3f) << c.yaw << " " << c.pitch;
    }
}

TEST(OrbitCameraController, PlacesItselfOnItsOrbitLookingAtTheTarget) {
    TestWorld w;
    GameObject* hero = w.Create("Hero");
    hero->transform()->set_position(Vector3(3, 0, 4));
    auto* orbit = w.Create("Orbit")->AddComponent<OrbitCameraController>();
    orbit->target = hero->transform();
    orbit->targetOffset = Vector3(0, 1, 0);
    orbit->distance = 5;
    orbit->yaw = 90;
    orbit->pitch = 0;
    w.Frames(1);
    // The pivot is the hero plus the offset, (3, 1, 4). Yaw 90 looks along +X, so the camera
    // stands 5 units back at x = 3 - 5 = -2.
    ExpectNear(orbit->transform()->position(), Vector3(-2, 1, 4), 1e-4f, "west of the hero, looking east");
    ExpectNear(orbit->transform()->forward(), Vector3(1, 0, 0), 1e-4f, "facing");

    orbit->pitch = 200;  // past its limit
    w.Frames(1);
    // The limit is applied by the update and written back to the field, not just used for the
    // placement.
    EXPECT_FLOAT_EQ(orbit->pitch, orbit->maxPitch);
    EXPECT_NEAR(Vector3::Distance(orbit->transform()->position(), orbit->pivot()), 5.0f, 1e-4f);
}

TEST(OrbitCameraController, SwitchedOffItMovesOnlyWhenItsOwnerSaysSo) {
    TestWorld w;
    auto& input = *w.rt().module<InputState>();
    auto* orbit = w.Create("Orbit")->AddComponent<OrbitCameraController>();
    orbit->rotateWithPointer = true;
    orbit->autoUpdate = false;
    orbit->pitch = 0;
    orbit->transform()->set_position(Vector3(9, 9, 9));
    input.QueuePointerDown({100, 100});
    w.Frames(1);
    input.QueuePointerMove({200, 100});
    w.Frames(1);
    EXPECT_EQ(orbit->yaw, 0.0f) << "its own update is off";
    ExpectNear(orbit->transform()->position(), Vector3(9, 9, 9), 1e-5f, "and it stays put");

    orbit->UpdateInput();  // the press it sees now is where the drag starts
    input.QueuePointerMove({250, 150});
    w.Frames(1);
    orbit->UpdateInput();
    // Only movement since the first UpdateInput counts: 250 - 200 = 50 pixels at 0.2 degrees each
    // give 10. The earlier 100 pixels, made while updates were off, are not caught up.
    EXPECT_NEAR(orbit->yaw, 50 * 0.2f, 1e-4f);
    EXPECT_NEAR(orbit->pitch, -50 * 0.2f, 1e-4f);
    ExpectNear(orbit->transform()->position(), Vector3(9, 9, 9), 1e-5f, "input alone does not move it");
    orbit->UpdateTransform(0.0f);
    // The pitch is now -10 degrees, and at the default distance of 6 that puts the camera 6 *
    // sin(10°), about 1.04, below the pivot.
    EXPECT_NEAR(orbit->transform()->position().y, orbit->pivot().y - 6.0f * std::sin(10.0f * Mathf::Deg2Rad), 1e-3f)
        << "a drag upwards looks up from below the target";

    input.QueuePointerUp({250, 150});
    w.Frames(1);
    // Reading the release in its own call ends the drag before the pointer turns up at (0, 0).
    // Counted as one drag, the 250 pixels to the left would have turned the yaw by 50 degrees.
    orbit->UpdateInput();
    input.QueuePointerDown({0, 0});
    w.Frames(1);
    orbit->UpdateInput();
    EXPECT_NEAR(orbit->yaw, 10.0f, 1e-4f) << "a new press does not jump";
}

}  // namespace
