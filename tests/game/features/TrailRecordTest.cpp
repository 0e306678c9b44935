// The leader's breadcrumbs: the first is the world origin, a new one drops a unit behind the
// leader each physics step it is more than a unit from the last.
#include <gtest/gtest.h>

#include <vector>

#include "Scripts/Features/PlayerTrailRecord.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;

namespace {

void ExpectNear(Vector3 got, Vector3 want, const char* what) {
    EXPECT_LT(Vector3::Distance(got, want), 1e-4f) << what << ": got " << got.x << ", " << got.y << ", " << got.z;
}

TEST(TrailRecord, TheFirstStepDropsABreadcrumbOnlyPastAUnitFromTheOrigin) {
    struct Case {
        const char* what;
        Vector3 start;
        Vector3 euler;
        std::vector<Vector3> expected;  // after one physics step
        float distance;
    };
    const std::vector<Case> cases = {
        {"at the origin", {0, 0, 0}, {0, 0, 0}, {{0, 0, 0}}, 0.0f},
        {"exactly one unit out", {0, 0, 1}, {0, 0, 0}, {{0, 0, 0}}, 1.0f},
        {"one and a half out, facing +Z", {0, 0, 1.5f}, {0, 0, 0}, {{0, 0, 0}, {0, 0, 0.5f}}, 1.5f},
        {"far out, facing +X", {5, 0, 0}, {0, 90, 0}, {{0, 0, 0}, {4, 0, 0}}, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        GameObject* leader = w.Create("Leader");
        leader->transform()->set_position(c.start);
        leader->transform()->set_eulerAngles(c.euler);
        auto* trail = leader->AddComponent<PlayerTrailRecord>();
        w.rt().clock().frameTime = w.rt().clock().fixedDeltaTime;  // one physics step a frame
        w.Frames(1);
        ASSERT_EQ(trail->milestones.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) ExpectNear(trail->milestones[i], c.expected[i], "breadcrumb");
        EXPECT_NEAR(trail->dstFromMile, c.distance, 1e-4f);
        if (c.expected.size() > 1) ExpectNear(trail->lastMile, c.expected.back(), "lastMile");
    }
}

TEST(TrailRecord, AMovingLeaderLeavesBreadcrumbsAUnitBehindItAndTheLastCreatedIsInst) {
    TestWorld w;
    w.rt().clock().frameTime = w.rt().clock().fixedDeltaTime;
    GameObject* leader = w.Create("Leader");
    auto* trail = leader->AddComponent<PlayerTrailRecord>();
    w.Frames(1);
    // Walks along +Z, 0.3 units a step.
    for (int step = 1; step <= 10; ++step) {
        leader->transform()->set_position(Vector3(0, 0, 0.3f * static_cast<float>(step)));
        w.Frames(1);
    }
    // Nothing until z 1.2 is past a unit from the origin; from then on the last crumb lies a unit
    // behind, so every further step of 0.3 drops the next one.
    std::vector<float> zs;
    for (const Vector3& m : trail->milestones) zs.push_back(m.z);
    const std::vector<float> expected = {0.0f, 0.2f, 0.5f, 0.8f, 1.1f, 1.4f, 1.7f, 2.0f};
    ASSERT_EQ(zs.size(), expected.size());
    for (size_t i = 0; i < zs.size(); ++i) EXPECT_NEAR(zs[i], expected[i], 1e-4f) << i;
    EXPECT_EQ(PlayerTrailRecord::inst.get(), trail);
    auto* second = w.Create("Other")->AddComponent<PlayerTrailRecord>();
    EXPECT_EQ(PlayerTrailRecord::inst.get(), second) << "the last created wins";
    Object::Destroy(second->gameObject());
    w.Frames(1);
    EXPECT_FALSE(PlayerTrailRecord::inst) << "a destroyed instance reads as absent";
}

}  // namespace
