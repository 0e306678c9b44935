// The danger arrow: its angle relative to the hero's facing, and the arrow's turn.
#include <gtest/gtest.h>

#include "Scripts/DangerIndicator.h"
#include "engine/core/GameObject.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;

namespace {

// Angles run clockwise from the hero's facing, with right positive and left negative. The arrow
// turns by the opposite sign about z, so a danger at 90 degrees gives an arrow rotation of -90.
TEST(DangerIndicator, PointsAtTheDangerRelativeToWhereTheHeroFaces) {
    struct Case {
        const char* what;
        float heroYaw;
        Vector3 danger;
        bool useDirection;
        float dangerYaw;
        float angle;
    };
    // With useDirection the position must not count. A danger at (30, 0, 30) would give 45 degrees
    // by position, but flying along +z it gives 180. In the last case a yaw of -90 turns forward
    // to -x, so the danger comes from the right although it sits on the hero.
    const Case cases[] = {
        {"straight behind (sign test 0 stays positive)", 0, {0, 0, -5}, false, 0, 180},
        {"to the right", 0, {5, 0, 0}, false, 0, 90},
        {"to the left", 0, {-5, 0, 0}, false, 0, -90},
        {"ahead", 0, {0, 0, 5}, false, 0, 0},
        {"to the right of a hero facing right: ahead", 90, {5, 0, 0}, false, 0, 0},
        {"above the hero counts flat", 0, {5, 7, 0}, false, 0, 90},
        // With its own direction: a danger flying +z comes from behind the hero.
        {"own direction along +z", 0, {30, 0, 30}, true, 0, 180},
        {"own direction along -x comes from the right", 0, {0, 0, 0}, true, -90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        GameObject* hero = w.Create("Hero");
        hero->transform()->set_rotation(Quaternion::Euler(0, c.heroYaw, 0));
        GameObject* danger = w.Create("Danger");
        danger->transform()->set_position(c.danger);
        danger->transform()->set_rotation(Quaternion::Euler(0, c.dangerYaw, 0));
        GameObject* arrow = w.Create("Arrow");
        auto* ind = w.Create("Indicator")->AddComponent<DangerIndicator>();
        ind->indicator = arrow->transform();
        ind->otherTransform = danger->transform();
        ind->player = hero->transform();
        ind->useDirection = c.useDirection;
        w.Frames(1);
        EXPECT_NEAR(ind->lastAngle(), c.angle, 1e-3f);
        // Compares orientations and not Euler angles, since 180 and -180 degrees about z are the
        // same turn.
        EXPECT_LT(Quaternion::Angle(arrow->transform()->rotation(), Quaternion::Euler(0, 0, -c.angle)), 0.01f);
    }
}

TEST(DangerIndicator, DangerOnTheHeroGivesNoDirection) {
    TestWorld w;
    GameObject* hero = w.Create("Hero");
    // The hero stands at the origin too, so the offset has no length; the result has to be exactly
    // 0.
    EXPECT_EQ(DangerIndicator::GetHitAngle(hero->transform(), Vector3::zero), 0.0f);
}

}  // namespace
