/*
 * Checks the camera's projection against numbers worked out by hand, and how cameras are found and
 * ordered. The projection tests go from world to pixel, back again, and along rays, on a 540×960
 * screen unless a test changes it. Pixels count from the bottom left, and the z of a screen point
 * is its depth in front of the camera. The last tests cover the static lookups, whose results
 * depend on enabled state, tag, depth and the order in which cameras were enabled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "engine/view/Camera.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;

namespace {

constexpr float kPixelTolerance = 1e-3f;

// tan(30°) for the default 60° vertical field of view.
const float kTan30 = std::tan(30.0f * Mathf::Deg2Rad);
// On the default 540×960 screen.
const float kAspect = 540.0f / 960.0f;

// The position is set before LookAt, because the direction to look in is taken from where the
// object stands. The component comes last, so cameras are enabled in the order of the calls, which
// the lookup tests rely on.
Camera* MakeCamera(zorvan::test::TestWorld& w, Vector3 at, Vector3 lookAt) {
    GameObject* go = w.Create("Camera");
    go->transform()->set_position(at);
    go->transform()->LookAt(lookAt);
    return go->AddComponent<Camera>();
}

TEST(CameraTest, WorldToScreenMatchesHandWorkedNumbers) {
    zorvan::test::TestWorld w;
    Camera* cam = MakeCamera(w, Vector3(0, 0, -10), Vector3::zero);

    // Perspective divide by hand: pixel = centre + half-size * (1/tan(fov/2)) [/ aspect for x] * offset / depth.
    struct Case {
        const char* what;
        Vector3 world;
        Vector3 screen;
    };
    // One unit up at depth 10 moves the pixel by 480 / tan(30°) / 10, about 83.1, to y = 563.1.
    // One unit right moves it by the same amount, since 270 / 0.5625 is again 480. Depth is
    // measured from the camera at z = -10, so a point at z = 5 has depth 15.
    const std::vector<Case> cases = {
        {"origin at the centre", Vector3(0, 0, 0), Vector3(270, 480, 10)},
        {"one unit up", Vector3(0, 1, 0), Vector3(270, 480 + 480 / kTan30 / 10 * 1, 10)},
        {"one unit right", Vector3(1, 0, 0), Vector3(270 + 270 / kTan30 / kAspect / 10 * 1, 480, 10)},
        {"one unit left and down", Vector3(-1, -1, 0),
         Vector3(270 - 270 / kTan30 / kAspect / 10, 480 - 480 / kTan30 / 10, 10)},
        {"farther away", Vector3(2, -3, 5), Vector3(270 + 270 / kTan30 / kAspect * 2 / 15, 480 - 480 / kTan30 * 3 / 15, 15)},
        {"on the camera axis behind the origin", Vector3(0, 0, 40), Vector3(270, 480, 50)},
    };
    for (const Case& c : cases) {
        const Vector3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, kPixelTolerance) << c.what;
        EXPECT_NEAR(s.y, c.screen.y, kPixelTolerance) << c.what;
        // Depth is in world units, not pixels, so it has its own tolerance.
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f) << c.what;
    }
}

TEST(CameraTest, ScreenToWorldUndoesWorldToScreen) {
    zorvan::test::TestWorld w;
    struct Setup {
        const char* what;
        Vector3 at, lookAt;
        bool orthographic;
    };
    // The view from above stands slightly off the vertical, at z = 0.5. Looking straight down
    // would make the view direction parallel to the up axis and leave the roll undefined.
    const std::vector<Setup> setups = {
        {"straight ahead", Vector3(0, 0, -10), Vector3::zero, false},
        {"tilted and turned", Vector3(3, 4, -6), Vector3(1, 0, 2), false},
        {"from above", Vector3(0, 12, 0.5f), Vector3::zero, false},
        {"orthographic, tilted", Vector3(-2, 5, -8), Vector3(0, 1, 0), true},
    };
    const std::vector<Vector3> points = {Vector3(0, 0, 0), Vector3(1, 2, 3), Vector3(-2.5f, 0.5f, 1), Vector3(0.3f, -1, -2)};
    for (const Setup& s : setups) {
        Camera* cam = MakeCamera(w, s.at, s.lookAt);
        cam->orthographic = s.orthographic;
        for (const Vector3& p : points) {
            const Vector3 screen = cam->WorldToScreenPoint(p);
            EXPECT_GT(screen.z, 0.0f) << s.what << ": the point is in front";
            // A pixel alone names a whole ray; the depth kept in screen.z picks the one point on
            // it that must come back.
            const Vector3 back = cam->ScreenToWorldPoint(screen);
            EXPECT_TRUE(Approximately(back, p, 1e-3f)) << s.what << ": " << p << " came back as " << back;
        }
        // The setups share one world, so each camera is removed before the next is made.
        Object::DestroyImmediate(cam->gameObject());
    }
}

TEST(CameraTest, RaysStartOnTheNearPlaneAndPassThroughTheirPixel) {
    zorvan::test::TestWorld w;
    Camera* cam = MakeCamera(w, Vector3(3, 4, -6), Vector3(1, 0, 2));
    const Vector3 forward = cam->transform()->forward();

    // (270, 480) is the middle of the screen, so its ray runs along the camera's axis.
    Ray centre = cam->ScreenPointToRay(Vector3(270, 480, 0));
    EXPECT_TRUE(Approximately(centre.direction, forward, 1e-5f)) << centre.direction;
    // 0.3 is the distance of the near plane, where the ray starts instead of at the camera.
    EXPECT_TRUE(Approximately(centre.origin, Vector3(3, 4, -6) + forward * 0.3f, 1e-4f)) << centre.origin;

    for (const Vector3& p : {Vector3(1, 2, 3), Vector3(-1, 0.5f, 0), Vector3(2, -1, 4)}) {
        const Vector3 pixel = cam->WorldToScreenPoint(p);
        const Ray r = cam->ScreenPointToRay(pixel);
        const Vector3 toPoint = p - r.origin;
        // With a direction of length 1 this is the distance along the ray to the spot closest to
        // p. The gap left between that spot and p is how far the ray misses.
        const float along = Vector3::Dot(toPoint, r.direction);
        EXPECT_GT(along, 0.0f);
        EXPECT_LT((r.GetPoint(along) - p).magnitude(), 1e-3f) << "the ray through the pixel of " << p << " misses it";
    }

    cam->orthographic = true;
    // The top left corner, where a perspective ray would lean away from the axis.
    Ray ortho = cam->ScreenPointToRay(Vector3(0, 960, 0));
    EXPECT_TRUE(Approximately(ortho.direction, forward, 1e-5f)) << "orthographic rays are parallel";
}

TEST(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
    zorvan::test::TestWorld w;
    Camera* cam = MakeCamera(w, Vector3(0, 0, -10), Vector3::zero);
    cam->orthographic = true;
    cam->orthographicSize = 5;
    struct Case {
        Vector3 world;
        Vector3 screen;
    };
    // With a size of 5 the view reaches 5 units up and down and 5 * 0.5625 = 2.8125 to each side.
    // A height of 5 therefore lands on pixel 480 + 480 = 960, and 2.5 on 480 + 240 = 720. The
    // second point is at depth 13 and still lands on the edge, as distance does not shrink
    // anything here.
    const std::vector<Case> cases = {
        {Vector3(0, 5, 0), Vector3(270, 960, 10)},
        {Vector3(0, -5, 3), Vector3(270, 0, 13)},
        {Vector3(5 * kAspect, 0, 0), Vector3(540, 480, 10)},
        {Vector3(-2.5f * kAspect, 2.5f, 0), Vector3(135, 720, 10)},
    };
    for (const Case& c : cases) {
        const Vector3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_TRUE(Approximately(s, c.screen, kPixelTolerance)) << c.world << " -> " << s;
    }
}

TEST(CameraTest, ClipSpaceIsOpenGLStyle) {
    zorvan::test::TestWorld w;
    Camera* cam = MakeCamera(w, Vector3(0, 0, -10), Vector3::zero);
    // The right-hand matrix applies first: world to view space, then view to clip space.
    // MultiplyPoint also divides by w, which the perspective needs.
    const Matrix4x4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();

    // The near plane at 0.3 maps to -1 and the far plane at 1000 to +1, the depth range OpenGL
    // uses.
    const Vector3 nearCentre = viewProj.MultiplyPoint(Vector3(0, 0, -10 + 0.3f));
    const Vector3 farCentre = viewProj.MultiplyPoint(Vector3(0, 0, -10 + 1000.0f));
    EXPECT_NEAR(nearCentre.z, -1.0f, 1e-4f);
    EXPECT_NEAR(farCentre.z, 1.0f, 1e-3f);

    const Vector3 right = viewProj.MultiplyPoint(Vector3(1, 0, 0));
    const Vector3 up = viewProj.MultiplyPoint(Vector3(0, 1, 0));
    EXPECT_GT(right.x, 0.0f) << "x is right on screen";
    EXPECT_GT(up.y, 0.0f) << "y is up on screen";

    // The point lies 15 units ahead of the camera at z = -10. World space has +z ahead, view space
    // has -z ahead, hence -15.
    const Vector3 inView = cam->worldToCameraMatrix().MultiplyPoint3x4(Vector3(0, 0, 5));
    EXPECT_NEAR(inView.z, -15.0f, 1e-4f) << "view space looks down -Z";
    EXPECT_TRUE(Approximately(cam->cameraToWorldMatrix().MultiplyPoint3x4(inView), Vector3(0, 0, 5), 1e-4f));
}

TEST(CameraTest, AspectFollowsTheScreen) {
    zorvan::test::TestWorld w;
    Camera* cam = MakeCamera(w, Vector3(0, 0, -10), Vector3::zero);
    EXPECT_NEAR(cam->aspect(), kAspect, 1e-6f);
    // Changes the screen after the camera was made, so an aspect stored at creation would fail the
    // next check.
    Screen::SetResolution(960, 540);
    EXPECT_NEAR(cam->aspect(), 960.0f / 540.0f, 1e-6f);
    const Vector3 s = cam->WorldToScreenPoint(Vector3(0, 1, 0));
    // Half the height is now 270, so one unit up at depth 10 moves the pixel by about 46.8, to
    // 316.8. The aspect does not enter into y.
    EXPECT_NEAR(s.y, 270 + 270 / kTan30 / 10, kPixelTolerance) << "the vertical field of view holds on any screen";
    EXPECT_NEAR(s.x, 480, kPixelTolerance);
}

TEST(CameraTest, MainIsTheFirstEnabledCameraOnAnActiveMainCameraObject) {
    zorvan::test::TestWorld w;
    // No camera exists yet, and the answer is null instead of a failure.
    EXPECT_EQ(Camera::main(), nullptr);

    Camera* untagged = MakeCamera(w, Vector3::zero, Vector3::forward);
    Camera* first = MakeCamera(w, Vector3::zero, Vector3::forward);
    Camera* second = MakeCamera(w, Vector3::zero, Vector3::forward);
    first->gameObject()->set_tag("MainCamera");
    second->gameObject()->set_tag("MainCamera");
    EXPECT_EQ(Camera::main(), first);

    // Switching off and on again moves the camera to the end of the enable order.
    first->set_enabled(false);
    EXPECT_EQ(Camera::main(), second) << "a disabled camera is skipped";
    first->set_enabled(true);
    EXPECT_EQ(Camera::main(), second) << "enable order decides, so the re-enabled camera is now behind";

    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), first) << "a camera on an inactive object is skipped";

    Object::DestroyImmediate(first->gameObject());
    // The second camera's object is still inactive and the remaining one has no tag, so nothing
    // qualifies.
    EXPECT_EQ(Camera::main(), nullptr);
    untagged->gameObject()->set_tag("MainCamera");
    EXPECT_EQ(Camera::main(), untagged) << "the tag is read when asked";
}

TEST(CameraTest, AllCamerasAreInDepthOrder) {
    zorvan::test::TestWorld w;
    Camera* a = MakeCamera(w, Vector3::zero, Vector3::forward);
    Camera* b = MakeCamera(w, Vector3::zero, Vector3::forward);
    Camera* c = MakeCamera(w, Vector3::zero, Vector3::forward);
    a->depth = 2;
    b->depth = -1;
    c->depth = 2;
    // Lowest depth first. a and c tie at 2 and keep the order in which they were enabled.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, a, c}));
    c->set_enabled(false);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, a}));
}

}  // namespace
