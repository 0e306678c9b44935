// The hazard crossing rule through real frames: shots flying into one portal of the pair.
#include <gtest/gtest.h>

#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Projectile.h"
#include "tests/game/hazards/PlayLevel.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::play;

namespace {

// A shot flying +x along y = 1 from x = -6 at 10 units/s, not yet fired.
Json ShotToTheRight(const Json& fields = Json::object()) {
    Json f = {{"target", {{"ref", "target"}}}, {"speed", 10}, {"autoDestroyTime", 0}};
    for (auto& [k, v] : fields.items()) f[k] = v;
    return Json::array({
        {{"name", "Target"}, {"id", "target"}, {"position", {30, 1, 0}}},
        Place("Prefabs/Hazards/Shot.json", "Shot", {-6, 1, 0},
              {{"active", false}, {"overrides", Json::array({{{"component", "Zorvan_Obstacle_Projectile"}, {"fields", f}}})}}),
    });
}

// A faces the shot's way (+x) across its path; B sits above, exiting straight up.
const Pose kA{{-2, 1, 0}, {0, 90, 0}};
const Pose kB{{4, 5, 0}, {-90, 0, 0}};

TEST(PortalCrossing, AShotLeavesTheTwinAlongItsForwardAtItsSpeed) {
    Level level(LevelScene(ShotToTheRight()));
    ASSERT_TRUE(level.loaded());
    level.PlacePortals(kA, kB);
    Portal* b = level.portalB();
    ASSERT_EQ(level.portalA()->linkedPortal.get(), b);
    const Vector3 bForward = b->transform()->forward();
    ASSERT_LT(AngleBetween(bForward, Vector3::up), 0.01f);

    level.Play();
    GameObject* shot = level.Find("Shot");
    shot->SetActive(true);
    auto* projectile = shot->GetComponent<Zorvan_Obstacle_Projectile>();

    ASSERT_TRUE(level.RunUntil([&] { return shot->transform()->position().y > 4.0f; }, 2.0));
    // On the twin's axis, heading along it.
    const Vector3 first = shot->transform()->position();
    EXPECT_NEAR(first.x, 4.0f, 1e-4f);
    EXPECT_NEAR(first.z, 0.0f, 1e-4f);
    EXPECT_LT(AngleBetween(shot->transform()->forward(), bForward), 0.01f);
    EXPECT_EQ(projectile->lastPortalForTests(), b) << "still inside B, which it must not cross back through";

    const int stepsBefore = level.fixedSteps();
    level.Seconds(0.5);
    const Vector3 later = shot->transform()->position();
    const float travelled = later.y - first.y;
    EXPECT_NEAR(travelled, 10.0f * 0.02f * static_cast<float>(level.fixedSteps() - stepsBefore), 1e-3f);
    EXPECT_NEAR(later.x, 4.0f, 1e-4f);
    EXPECT_TRUE(projectile->enabled()) << "touching B on the way out does not end the shot";
    for (auto& m : level.log().Messages()) printf("LOG %s\n", m.c_str());
    EXPECT_EQ(projectile->lastPortalForTests(), nullptr) << "once out of B's trigger both portals are live again";
}

}  // namespace
