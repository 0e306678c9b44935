// Particle streams through real frames: their reach, and the copy a portal in the stream starts.
#include <gtest/gtest.h>

#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Particles.h"
#include "engine/fx/ParticleSystem.h"
#include "tests/game/hazards/PlayLevel.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::play;

namespace {

Json Jet(float startSpeed, float reach, Vector3 at = {0, 5, 0}, Vector3 euler = {0, 90, 0}) {
    return {{"name", "Jet"},
            {"position", {at.x, at.y, at.z}},
            {"rotation", {euler.x, euler.y, euler.z}},
            {"components", Json::array({
                               {{"type", "ParticleSystem"},
                                {"main", {{"startSpeed", startSpeed}, {"startLifetime", 3}}},
                                {"emission", {{"rateOverTime", 30}}}},
                               {{"type", "Zorvan_Obstacle_Particles"}, {"raycastDistance", reach}},
                           })}};
}

std::vector<Zorvan_Obstacle_Particles*> Streams() { return Object::FindObjectsOfType<Zorvan_Obstacle_Particles>(); }

TEST(ParticleStream, ParticlesLiveJustLongEnoughToTravelTheReach) {
    struct Case {
        const char* name;
        Json emitter;
        float lifetime;
    };
    const std::vector<Case> cases = {
        {"reach 5 at speed 10", Jet(10, 5), 0.5f},
        {"reach 2 at speed 8", Jet(8, 2), 0.25f},
        {"the flame jet", Place("Prefabs/Hazards/FlameJet.json", "Jet", {0, 5, 0}), 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(LevelScene(Json::array({c.emitter})));
        ASSERT_TRUE(level.loaded());
        EXPECT_FLOAT_EQ(level.Get<ParticleSystem>("Jet")->main.startLifetime, c.lifetime);
    }
}

// Without a usable start speed there is no lifetime to fit; the emitter says so and is left alone.
TEST(ParticleStream, AnEmitterWithoutAUsableStartSpeedLogsInsteadOfDividingByZero) {
    struct Case {
        const char* name;
        Json emitter;
        const char* says;
    };
    Json bare = {{"name", "Jet"},
                 {"position", {0, 5, 0}},
                 {"components", Json::array({{{"type", "Zorvan_Obstacle_Particles"}, {"raycastDistance", 5}}})}};
    const std::vector<Case> cases = {
        {"no particle system", bare, "has no particle system"},
        {"start speed 0", Jet(0, 5), "has a start speed of 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(LevelScene(Json::array({c.emitter})));
        ASSERT_TRUE(level.loaded());
        size_t lines = 0;
        for (auto& e : level.log().entries)
            lines += e.type == LogType::Error && e.message.find("'Jet'") != std::string::npos &&
                     e.message.find(c.says) != std::string::npos;
        EXPECT_EQ(lines, 1u);
        if (auto* ps = level.Get<ParticleSystem>("Jet")) {
            EXPECT_FLOAT_EQ(ps->main.startLifetime, 3.0f) << "left as configured";
        }
        level.Play();
        level.Frames(10);
        EXPECT_EQ(Streams().size(), 1u);
    }
}

// The jet at (0, 5, 0) shoots +x; A stands 3 units ahead across it; B lies on the left, facing up.
const Pose kA{{3, 5, 0}, {0, 90, 0}};
const Pose kB{{-6, 1, 0}, {-90, 0, 0}};

TEST(ParticleStream, APortalInTheStreamStartsOneCopyAtTheTwin) {
    Level level(LevelScene(Json::array({Jet(10, 5)})));
    ASSERT_TRUE(level.loaded());
    level.PlacePortals(kA, kB);
    auto* jet = level.Get<Zorvan_Obstacle_Particles>("Jet");
    level.Frames(30);
    EXPECT_EQ(Streams().size(), 1u) << "nothing is copied while planning";

    level.Play();
    level.Frames(30);
    auto streams = Streams();
    ASSERT_EQ(streams.size(), 2u) << "one copy for the whole contact, not one per frame";
    Zorvan_Obstacle_Particles* copy = streams[0] == jet ? streams[1] : streams[0];
    Transform* b = level.portalB()->transform();
    EXPECT_LT(Vector3::Distance(copy->transform()->position(), b->position()), 1e-4f);
    EXPECT_GT(std::fabs(Quaternion::Dot(copy->transform()->rotation(), b->rotation())), 0.99999f) << "the twin's full rotation";
    EXPECT_EQ(copy->transform()->parent(), level.portalA()->transform());
    auto* copyParticles = copy->GetComponent<ParticleSystem>();
    EXPECT_EQ(jet->copyForTests(), copyParticles);
    EXPECT_TRUE(copyParticles->isPlaying());
    EXPECT_FLOAT_EQ(copyParticles->main.startLifetime, 0.5f);
    EXPECT_EQ(jet->lastPortalForTests(), level.portalB());
}

// A jet streaming into portal A a few frames after Play, and the copy portal B gives out.
struct StreamingJet {
    Level level{LevelScene(Json::array({Jet(10, 5)}))};
    Zorvan_Obstacle_Particles* jet = nullptr;
    Ref<GameObject> copy;
    StreamingJet() {
        if (!level.loaded()) return;
        level.PlacePortals(kA, kB);
        jet = level.Get<Zorvan_Obstacle_Particles>("Jet");
        level.Play();
        level.Frames(5);
        if (jet->copyForTests()) copy = Ref<GameObject>(jet->copyForTests()->gameObject());
    }
};

TEST(ParticleStream, TheCopyGoesWhenTheStreamLosesThePortalAndComesBackWithIt) {
    StreamingJet s;
    ASSERT_TRUE(s.level.loaded());
    ASSERT_TRUE(s.copy);
    Level& level = s.level;
    auto* jet = s.jet;
    Ref<GameObject> firstCopy = s.copy;

    level.portalA()->Move({3, 9, 0});
    level.Frames(1);
    EXPECT_FALSE(firstCopy) << "destroyed at the first frame whose ray hits nothing";
    EXPECT_EQ(jet->copyForTests(), nullptr);
    level.Frames(10);
    EXPECT_EQ(Streams().size(), 1u);

    // Found again: a fresh copy, again only one.
    level.portalA()->Move(kA.position);
    level.Frames(10);
    EXPECT_EQ(Streams().size(), 2u);
    ASSERT_NE(jet->copyForTests(), nullptr);
    EXPECT_LT(Vector3::Distance(jet->copyForTests()->transform()->position(), kB.position), 1e-4f);
}

// The copy hangs under the entry portal, which outlives every level: it must go with its emitter,
// or a later level would carry a live flame (and its burn zone) wherever that portal is placed.
TEST(ParticleStream, TheCopyDoesNotOutliveItsLevel) {
    StreamingJet s;
    ASSERT_TRUE(s.level.loaded());
    ASSERT_TRUE(s.copy);
    // The level going away destroys the emitter while the portals stay (and stay in its stream).
    Object::Destroy(s.jet->gameObject());
    s.level.Frames(3);
    EXPECT_FALSE(s.copy) << "the copy survived its emitter under the kept portal";
}

TEST(ParticleStream, AnythingButAPortalInTheStreamLeavesItAsItIs) {
    Level level(LevelScene(Json::array({Jet(10, 5), Place("Prefabs/Level/Wall.json", "Wall", {2, 5, 0})})));
    ASSERT_TRUE(level.loaded());
    level.PlacePortals(kA, kB);
    level.Play();
    level.Frames(30);
    EXPECT_EQ(Streams().size(), 1u) << "the wall hides the portal behind it";
    EXPECT_EQ(level.Get<Zorvan_Obstacle_Particles>("Jet")->lastPortalForTests(), nullptr);
}

}  // namespace
