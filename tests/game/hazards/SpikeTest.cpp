// Spikes through real frames: they pin the first character body that touches them.
#include <gtest/gtest.h>

#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Spike.h"
#include "tests/game/hazards/PlayLevel.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::play;

namespace {

// Sends characters running along x into spikes at the origin and checks which bodies get caught
// and what state they are left in. Each test builds its scene from the ground, the spikes and one
// or two runners, starts the run, and uses the spike's enabled flag as the sign of a catch: on
// means still armed, off means it holds a body. The caught body is then checked by a shared set of
// expectations, and a body that was not caught is checked for the opposite state.
Json Ground() { return Place("Prefabs/Level/Platform.json", "Ground", {0, -0.25f, 0}, {{"scale", {30, 0.5, 6}}}); }

// A character running +x into the spikes at the origin.
Json Runner(const std::string& templatePath, const std::string& name, float x) {
    // The 90° yaw turns the character's forward direction onto +x, so a negative start x puts the
    // spikes ahead of it. The override replaces just the behavior and speed of the template's
    // character component.
    return Place(templatePath, name, {x, 0, 0},
                 {{"rotation", {0, 90, 0}},
                  {"overrides", Json::array({{{"component", "Zorvan_Character"}, {"fields", {{"behavior", "RunForward"}, {"speed", 2}}}}})}});
}

// Being pinned shows in four ways together: the body is kinematic, all its constraints are frozen,
// it hangs under the spikes' transform, and its collider is off. The body must carry both a
// Rigidbody and a Collider, as both are dereferenced directly.
void ExpectPinned(GameObject* body, Transform* spikes) {
    auto* rb = body->GetComponent<Rigidbody>();
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeAll);
    EXPECT_EQ(body->transform()->parent(), spikes);
    EXPECT_FALSE(body->GetComponent<Collider>()->enabled());
}

TEST(Spike, AHostageRunningIntoSpikesIsPinnedThereAndStaysAlive) {
    Level level(LevelScene(Json::array({Ground(), Place("Prefabs/Hazards/Spikes.json", "Spikes", {0, 0, 0}),
                                        Runner("Prefabs/Play/Hostage.json", "Hostage", -3),
                                        Place("Prefabs/Play/Player.json", "Hero", {-8, 0, 0})}),
                           {{"hostageSurvive", true}}));
    ASSERT_TRUE(level.loaded());
    GameObject* hostage = level.Find("Hostage");
    auto* character = hostage->GetComponent<RecordingHostage>();
    auto* spike = level.Get<Zorvan_Obstacle_Spike>("Spikes");
    level.Play();
    ASSERT_TRUE(level.RunUntil([&] { return !spike->enabled(); }, 3.0)) << "the spike switches itself off once it holds a body";
    ExpectPinned(hostage, spike->transform());
    // Kept as a copy, so that the position one second later can be compared with the place of the
    // catch. The spikes' centre is at x 0, so an x below -0.3 means the body was stopped before
    // reaching the middle.
    const Vector3 pinnedAt = hostage->transform()->position();
    EXPECT_LT(pinnedAt.x, -0.3f) << "caught where it touched the spikes' edge";

    level.Seconds(1.0);
    EXPECT_LT(Vector3::Distance(hostage->transform()->position(), pinnedAt), 1e-3f) << "held in place";
    EXPECT_TRUE(character->isAlive);
    EXPECT_TRUE(character->defeats.empty()) << "the spike does not defeat";
    // The rules are evaluated by a direct call, so the state read next reflects the pinned hostage
    // at this moment.
    level.gc()->CheckWinCondition();
    EXPECT_EQ(level.gc()->state, GameState::won) << "a pinned hostage is alive for the rules";
}

// The spike is disabled after its first body and gets no more contacts from the engine.
TEST(Spike, ASpikeHoldsOnlyTheFirstBody) {
    Level level(LevelScene(Json::array({Ground(), Place("Prefabs/Hazards/Spikes.json", "Spikes", {0, 0, 0}),
                                        Runner("Prefabs/Play/Enemy.json", "First", -2), Runner("Prefabs/Play/Hostage.json", "Second", -5)})));
    ASSERT_TRUE(level.loaded());
    auto* spike = level.Get<Zorvan_Obstacle_Spike>("Spikes");
    level.Play();
    ASSERT_TRUE(level.RunUntil([&] { return !spike->enabled(); }, 3.0));
    ExpectPinned(level.Find("First"), spike->transform());
    // The second runner starts 3 units behind the first and needs this extra time to arrive.
    // Without it, the checks below could pass just because it had not come near the spikes yet.
    level.Seconds(3.0);
    GameObject* second = level.Find("Second");
    EXPECT_GT(second->transform()->position().x, -1.0f) << "the second runner reached the spikes";
    EXPECT_FALSE(second->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_EQ(second->transform()->parent(), nullptr);
    EXPECT_TRUE(second->GetComponent<Collider>()->enabled());
}

// Only bodies on the character layers are pinned; anything else passes and leaves the spike armed.
TEST(Spike, OnlyCharacterLayersArePinned) {
    struct Case {
        const char* templatePath;
        const char* layer;
        bool pinned;
    };
    // The last two rows use the same hostage template and differ only in the layer, so their
    // different results come from the layer and not from the kind of character.
    const std::vector<Case> cases = {
        {"Prefabs/Play/Enemy.json", "Enemy", true},
        {"Prefabs/Play/Player.json", "Player", true},
        {"Prefabs/Play/Hostage.json", "Hostage", true},
        {"Prefabs/Play/Hostage.json", "Hazard", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templatePath) + " on layer " + c.layer);
        Json runner = Runner(c.templatePath, "Runner", -3);
        // Set on the placement before the level is built from it, so the runner has this layer
        // from the start.
        runner["layer"] = c.layer;
        // A new level for each case, because a spike that has caught a body is switched off and
        // could not serve the next one.
        Level level(LevelScene(Json::array({Ground(), Place("Prefabs/Hazards/Spikes.json", "Spikes", {0, 0, 0}), runner})));
        ASSERT_TRUE(level.loaded());
        auto* spike = level.Get<Zorvan_Obstacle_Spike>("Spikes");
        level.Play();
        // A fixed time instead of waiting for the spike to switch off, since in the Hazard case
        // that never happens. The runner has 3 units to cover at speed 2, about 1.5 s if speed is
        // in units per second, so it has time to arrive.
        level.Seconds(3.0);
        GameObject* body = level.Find("Runner");
        if (c.pinned) {
            EXPECT_FALSE(spike->enabled());
            ExpectPinned(body, spike->transform());
        } else {
            EXPECT_TRUE(spike->enabled());
            EXPECT_FALSE(body->GetComponent<Rigidbody>()->isKinematic());
            EXPECT_EQ(body->transform()->parent(), nullptr);
        }
    }
}

}  // namespace
