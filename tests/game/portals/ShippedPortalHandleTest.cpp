// The shipped portal's handle, pressed where a player sees the portal: anywhere on its ring, in the
// shipped level view. The upper part of the ring turns the portal; a press on one portal's ring
// never takes hold of its neighbour.
#include <cmath>

#include "tests/game/flow/FlowWorld.h"

namespace zorvan::test::flow {
namespace {

using engine::Quaternion;

std::string ShippedAssets() { return std::string(ZORVAN_SOURCE_DIR) + "/Assets"; }

// The ring's tube runs from 0.8 to 1.2 around the portal's centre, in the plane the camera sees.
constexpr float kRingRadii[] = {0.85f, 1.0f, 1.1f};

// A point of a portal's ring at `degrees` from its forward axis towards its top.
Vector3 OnRing(Portal* p, float degrees, float radius) {
    const float a = degrees * 3.14159265f / 180.0f;
    engine::Transform* t = p->transform();
    return t->position() + (t->forward() * std::cos(a) + t->up() * std::sin(a)) * radius;
}

// A booted shipped level with portal 1 at `a` and portal 2 at `b`, both placed by taps.
void PlaceTwo(FlowWorld& f, Vector3 a, Vector3 b) {
    f.Boot();
    f.Tap(a);
    f.Tap(b);
    ASSERT_TRUE(f.portal1()->gameObject()->activeSelf());
    ASSERT_TRUE(f.portal2()->gameObject()->activeSelf());
}

TEST(ShippedPortalHandle, APressAnywhereOnTheRingSelectsThatPortal) {
    struct Case {
        const char* name;
        float turnDegrees;  // the portal's top turned from straight up towards the right
    };
    for (const Case& c : std::vector<Case>{{"upright", 0.0f}, {"turned", 60.0f}}) {
        SCOPED_TRACE(c.name);
        FlowWorld f(ShippedAssets());
        PlaceTwo(f, {-2.5f, 4, 0}, {2.5f, 9, 0});
        Portal* a = f.portal1();
        // The upright rotation, its top turned about the view axis.
        a->transform()->set_rotation(Quaternion::Euler(c.turnDegrees, 90.0f, 0.0f));
        for (int degrees = 0; degrees < 360; degrees += 30) {
            for (float r : kRingRadii) {
                SCOPED_TRACE(testing::Message() << degrees << "° at radius " << r);
                const Vector3 press = OnRing(a, static_cast<float>(degrees), r);
                f.input()->SelectPortal(nullptr, false);
                f.Down(press);
                EXPECT_EQ(f.input()->selectedPortal.get(), a) << "the press missed the handle";
                EXPECT_EQ(f.input()->rotatingPortal.get(), a);
                // Clearly inside or outside the turn zone (the top of the ring) away from its edge.
                const float height = r * std::sin(static_cast<float>(degrees) * 3.14159265f / 180.0f);
                if (height > 0.8f) {
                    EXPECT_GT(f.input()->localHitPoint.y, 0.9f) << "the top of the ring must turn";
                }
                if (height < 0.5f) {
                    EXPECT_LE(f.input()->localHitPoint.y, 0.9f) << "below the top the ring must move";
                }
                f.Up(press);
            }
        }
    }
}

// Press, trip the drag watch, drag to `to`, release.
void DragFrom(FlowWorld& f, Vector3 from, Vector3 to) {
    f.Down(from);
    f.Move(from + Vector3(0.1f, 0.1f, 0));
    f.Move(from + Vector3(0.2f, 0.2f, 0));
    for (int i = 1; i <= 6; ++i) f.Move(from + (to - from) * (static_cast<float>(i) / 6.0f));
    f.Up(to);
}

TEST(ShippedPortalHandle, TheRingOfOnePortalNeverMovesItsNeighbour) {
    // Rings 0.1 apart: each press lands on one portal's ring right beside the other's.
    const Vector3 left{-1.25f, 5, 0}, right{1.25f, 5, 0};
    struct Case {
        const char* name;
        bool pressLeft;
        float degrees;
        bool turns;
    };
    const std::vector<Case> cases = {
        {"left ring, facing its neighbour", true, 0.0f, false},
        {"right ring, facing its neighbour", false, 180.0f, false},
        {"left ring, near its top", true, 30.0f, false},
        {"right ring, its top", false, 90.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld f(ShippedAssets());
        PlaceTwo(f, left, right);
        Portal* pressed = c.pressLeft ? f.portal1() : f.portal2();
        Portal* other = c.pressLeft ? f.portal2() : f.portal1();
        const Vector3 otherAt = other->transform()->position();
        const Quaternion otherTurn = other->transform()->rotation();
        const Vector3 pressedAt = pressed->transform()->position();
        const Quaternion upright = pressed->transform()->rotation();
        f.input()->portalRotateSpeed = 60.0f;  // one frame closes the whole angle
        const Vector3 press = OnRing(pressed, c.degrees, 1.1f);
        DragFrom(f, press, press + Vector3(0, -3, 0));
        EXPECT_EQ(f.input()->localHitPoint.y > 0.9f, c.turns);
        const float moved = (pressed->transform()->position() - pressedAt).magnitude();
        const float turned = Quaternion::Angle(pressed->transform()->rotation(), upright);
        if (c.turns) {
            EXPECT_LT(moved, 1e-3f);
            EXPECT_GT(turned, 30.0f) << "the top of the ring did not turn the portal";
        } else {
            EXPECT_GT(moved, 2.0f) << "the ring did not move its portal";
            EXPECT_LT(turned, 0.01f);
        }
        EXPECT_LT((other->transform()->position() - otherAt).magnitude(), 1e-4f) << "the neighbour moved";
        EXPECT_LT(Quaternion::Angle(other->transform()->rotation(), otherTurn), 0.01f) << "the neighbour turned";
    }
}

}  // namespace
}  // namespace zorvan::test::flow
