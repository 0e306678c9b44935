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
    // Caller fields win over the defaults: an "autoDestroyTime" of 2.5 replaces the 0, which lets
    // the shot live on without limit.
    for (auto& [k, v] : fields.items()) f[k] = v;
    return Json::array({
        {{"name", "Target"}, {"id", "target"}, {"position", {30, 1, 0}}},
        Place("Prefabs/Hazards/Shot.json", "Shot", {-6, 1, 0},
              {{"active", false}, {"overrides", Json::array({{{"component", "Zorvan_Obstacle_Projectile"}, {"fields", f}}})}}),
    });
}

// A faces the shot's way (+x) across its path; B sits above, exiting straight up.
const Pose kA{{-2, 1, 0}, {0, 90, 0}};
// Yaw 90 turns the forward axis from +z to +x, and pitch -90 turns it from +z to +y; a positive
// pitch would point B at the floor.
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
    // Activating the shot fires it. This comes after Play because portals are ignored until the
    // level executes.
    shot->SetActive(true);
    auto* projectile = shot->GetComponent<Zorvan_Obstacle_Projectile>();

    // Before the crossing the shot stays at y = 1, so a height above 4 can hold only once it has
    // come out of B, which is centred at y = 5.
    ASSERT_TRUE(level.RunUntil([&] { return shot->transform()->position().y > 4.0f; }, 2.0));
    // On the twin's axis, heading along it.
    const Vector3 first = shot->transform()->position();
    EXPECT_NEAR(first.x, 4.0f, 1e-4f);
    EXPECT_NEAR(first.z, 0.0f, 1e-4f);
    EXPECT_LT(AngleBetween(shot->transform()->forward(), bForward), 0.01f);
    EXPECT_EQ(projectile->lastPortalForTests(), b) << "still inside B, which it must not cross back through";

    // The expected distance comes from the physics steps that really ran, since a frame may hold
    // no step at all. For 25 steps in the half second it is 10 * 0.02 * 25 = 5 units.
    const int stepsBefore = level.fixedSteps();
    level.Seconds(0.5);
    const Vector3 later = shot->transform()->position();
    const float travelled = later.y - first.y;
    EXPECT_NEAR(travelled, 10.0f * 0.02f * static_cast<float>(level.fixedSteps() - stepsBefore), 1e-3f);
    EXPECT_NEAR(later.x, 4.0f, 1e-4f);
    EXPECT_TRUE(projectile->enabled()) << "touching B on the way out does not end the shot";
    EXPECT_EQ(projectile->lastPortalForTests(), nullptr) << "once out of B's trigger both portals are live again";
}

TEST(PortalCrossing, AShotOutOfTheTwinsTriggerCanEnterTheTwinAgain) {
    Level level(LevelScene(ShotToTheRight()));
    ASSERT_TRUE(level.loaded());
    level.PlacePortals(kA, kB);
    level.Play();
    GameObject* shot = level.Find("Shot");
    shot->SetActive(true);
    auto* projectile = shot->GetComponent<Zorvan_Obstacle_Projectile>();
    // 6.5 is 1.5 units past B's centre, far enough for the shot to have left B's trigger; the
    // assertion below confirms it before B is moved.
    ASSERT_TRUE(level.RunUntil([&] { return shot->transform()->position().y > 6.5f; }, 2.0));
    ASSERT_EQ(projectile->lastPortalForTests(), nullptr);

    // B dragged into the shot's way above it: the shot enters B and comes out of A, along A's forward.
    const float y = shot->transform()->position().y;
    // Two units ahead is about 0.2 s of flight, well within the one second allowed below.
    level.portalB()->Move({4, y + 2.0f, 0});
    // The shot climbs from above 6.5, so dropping below 2 can only mean it came out of A, which
    // stands at y = 1.
    ASSERT_TRUE(level.RunUntil([&] { return shot->transform()->position().y < 2.0f; }, 1.0));
    EXPECT_NEAR(shot->transform()->position().y, 1.0f, 1e-4f);
    EXPECT_LT(AngleBetween(shot->transform()->forward(), Vector3::right), 0.01f);
    // The roles have swapped: A is now the portal it came out of and must not go back through.
    EXPECT_EQ(projectile->lastPortalForTests(), level.portalA());
    // 0.3 s carries the shot about 3 units, from A at x = -2 to near x = 1.
    level.Seconds(0.3);
    EXPECT_GT(shot->transform()->position().x, -2.0f) << "it flies on from A along A's forward";
    EXPECT_NEAR(shot->transform()->position().y, 1.0f, 1e-4f);
}

// Nothing crosses while the level is not running, nor a shot that ignores portals.
TEST(PortalCrossing, PortalsAreIgnoredOutsideTheRunAndByShotsThatDoNotTeleport) {
    struct Case {
        const char* name;
        bool play;
        GameState forcedState;
        bool allowTeleport;
    };
    const std::vector<Case> cases = {
        {"planning", false, GameState::planning, true},
        {"won", true, GameState::won, true},
        {"lost", true, GameState::lost, true},
        {"allowTeleport false", true, GameState::execute, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(LevelScene(ShotToTheRight({{"allowTeleport", c.allowTeleport}})));
        ASSERT_TRUE(level.loaded());
        level.PlacePortals(kA, kB);
        if (c.play) level.Play();
        // Set after Play so that it overrides the state Play left. The last case forces execute,
        // which leaves allowTeleport as the sole reason not to cross.
        level.gc()->state = c.forcedState;
        GameObject* shot = level.Find("Shot");
        shot->SetActive(true);
        auto* projectile = shot->GetComponent<Zorvan_Obstacle_Projectile>();
        // The Ref turns false once the object is destroyed, so it is checked before the raw
        // pointer is used again.
        Ref<GameObject> alive(shot);
        level.Seconds(1.0);  // A lies 4 units ahead: passed after 0.4 s
        ASSERT_TRUE(alive);
        const Vector3 p = shot->transform()->position();
        EXPECT_GT(p.x, 0.0f);
        // Height is what tells the outcomes apart. Straight flight ends near x = -6 + 10 = 4,
        // which is also B's x, but a shot that had crossed would be above y = 4.
        EXPECT_NEAR(p.y, 1.0f, 1e-4f);
        EXPECT_NEAR(p.z, 0.0f, 1e-4f);
        EXPECT_LT(AngleBetween(shot->transform()->forward(), Vector3::right), 0.01f);
        EXPECT_TRUE(projectile->enabled());
        EXPECT_EQ(projectile->lastPortalForTests(), nullptr);
    }
}

TEST(PortalCrossing, AutoDestroyTimeCountsFromCreationAlsoAcrossACrossing) {
    struct Case {
        const char* name;
        float autoDestroyTime;
        bool portals;
        double destroyedAt;  // seconds after the shot was fired; < 0: never
    };
    const std::vector<Case> cases = {
        {"0 never", 0.0f, false, -1.0},
        {"negative never", -1.0f, false, -1.0},
        {"2.5 in the open", 2.5f, false, 2.5},
        {"2.5 through a portal", 2.5f, true, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(LevelScene(ShotToTheRight({{"autoDestroyTime", c.autoDestroyTime}})));
        ASSERT_TRUE(level.loaded());
        if (c.portals) level.PlacePortals(kA, kB);
        level.Play();
        GameObject* shot = level.Find("Shot");
        auto* projectile = shot->GetComponent<Zorvan_Obstacle_Projectile>();
        shot->SetActive(true);
        // Read right after activation, with no frame in between, so later times are measured from
        // the moment of firing.
        const double fired = level.time();
        Ref<GameObject> alive(shot);
        if (c.portals) {
            // Makes sure the crossing really happened, about 0.4 s into the flight. The deadline
            // still counts from firing, so a crossing that restarted the timer would keep the shot
            // alive past the second check below.
            ASSERT_TRUE(level.RunUntil([&] { return projectile->lastPortalForTests() != nullptr; }, 1.0));
        }
        if (c.destroyedAt < 0) {
            level.Seconds(10.0);
            EXPECT_TRUE(alive);
            continue;
        }
        // The lifetime is bracketed by 0.05 s on each side, which is three frames at 60 per
        // second: for 2.5 the shot must exist at 2.45 s and be gone by 2.55 s. The results of
        // RunUntil are not needed, as the Ref decides.
        level.RunUntil([&] { return level.time() >= fired + c.destroyedAt - 0.05; }, 5.0);
        EXPECT_TRUE(alive) << "still there at " << level.time() - fired << " s";
        level.RunUntil([&] { return level.time() >= fired + c.destroyedAt + 0.05; }, 5.0);
        EXPECT_FALSE(alive) << "gone by " << level.time() - fired << " s";
    }
}

}  // namespace
