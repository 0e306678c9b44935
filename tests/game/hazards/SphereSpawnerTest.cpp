// The sphere spawner over a whole run: when copies appear and how long each one lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Physical.h"
#include "tests/game/hazards/PlayLevel.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::play;

namespace {

// Runs a level with one sphere spawner and checks the release times and lifespan of its copies.
// The census is fed once per frame and turns the set of spheres present into a birth and a
// disappearance time for each object id. The test looks once during planning, then follows the run
// frame by frame, and ends the level midway to see the releases stop. Times count from the moment
// after Play, and -1 stands for an event not seen yet.
struct Life {
    double born = -1, gone = -1;  // frame times relative to Play
};

// Follows every sphere frame by frame: when it was first seen and when it was no longer there.
class Census {
public:
    void Look(double now) {
        std::map<ObjectId, bool> seen;
        for (auto* s : Object::FindObjectsOfType<Zorvan_Obstacle_Physical>()) {
            const ObjectId id = s->gameObject()->GetInstanceID();
            seen[id] = true;
            // Only the first sighting writes the birth time; later frames find the id already in
            // the map and leave it alone.
            if (!lives_.count(id)) lives_[id].born = now;
        }
        // The first frame without the id fixes the disappearance time, since the test for a
        // negative value blocks later writes.
        for (auto& [id, life] : lives_)
            if (life.gone < 0 && !seen.count(id)) life.gone = now;
    }
    std::vector<Life> lives() const {
        std::vector<Life> out;
        for (auto& [id, life] : lives_) out.push_back(life);
        // The map is ordered by object id, so sorting by birth is what lets index i stand for the
        // i-th release.
        std::sort(out.begin(), out.end(), [](const Life& a, const Life& b) { return a.born < b.born; });
        return out;
    }

private:
    std::map<ObjectId, Life> lives_;
};

TEST(SphereSpawner, ReleasesACopyEveryIntervalWhileTheLevelRunsEachLivingItsLifetime) {
    Json spawner = {{"name", "Spawner"},
                    {"position", {0, 3, 0}},
                    {"components", Json::array({{{"type", "SphereSpawner"}, {"spherePrefab", {{"template", "Prefabs/Hazards/Sphere.json"}}}}})}};
    Level level(LevelScene(Json::array({Place("Prefabs/Level/Platform.json", "Ground", {0, -0.25f, 0}, {{"scale", {30, 0.5, 30}}}), spawner})));
    ASSERT_TRUE(level.loaded());
    Census census;
    level.Seconds(3.0);
    census.Look(0);
    EXPECT_TRUE(census.lives().empty()) << "nothing during planning";

    level.Play();
    const double start = level.time();
    while (level.time() - start < 25.0) {
        level.Frames(1);
        census.Look(level.time() - start);
    }
    level.gc()->state = GameState::won;  // the level ends: no more spheres
    // The third sphere, born near 20 s, should go near 27 s, after the win. Watching on to 40 s
    // also covers the 30 s mark, where a further release would raise the count to four.
    while (level.time() - start < 40.0) {
        level.Frames(1);
        census.Look(level.time() - start);
    }

    const double frame = 1.0 / 60.0 + 1e-6;
    auto lives = census.lives();
    ASSERT_EQ(lives.size(), 3u) << "at run times 0, 10 and 20 s";
    for (size_t i = 0; i < lives.size(); ++i) {
        SCOPED_TRACE("sphere " + std::to_string(i));
        EXPECT_NEAR(lives[i].born, 10.0 * static_cast<double>(i), frame);
        // Stops here if the sphere was never seen to go, because the -1 marker would make the
        // subtraction below meaningless.
        ASSERT_GE(lives[i].gone, 0.0);
        EXPECT_NEAR(lives[i].gone - lives[i].born, 7.0, frame);
    }
}

}  // namespace
