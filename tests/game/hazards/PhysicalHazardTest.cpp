// Crates, boulders and sliding blocks through real frames and physics.
#include <gtest/gtest.h>

#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Physical.h"
#include "tests/game/hazards/PlayLevel.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::play;

namespace {

// The centre lies at -0.25, half of the 0.5 height, which brings the top to y = 0 where the
// characters are placed. A different scale.y would need a different centre.
Json Ground(Vector3 scale = {30, 0.5f, 6}) {
    return Place("Prefabs/Level/Platform.json", "Ground", {0, -0.25f, 0}, {{"scale", {scale.x, scale.y, scale.z}}});
}

// Wraps one component's changes in the list form that overrides take: Fields("Rigidbody",
// {{"useGravity", false}}) gives a single entry with the component's name and its fields.
Json Fields(const std::string& component, const Json& fields) {
    return Json::array({{{"component", component}, {"fields", fields}}});
}

TEST(PhysicalHazard, ACrateHangsDuringPlanningAndCrushesTheEnemyUnderItOnPlay) {
    for (bool addForce : {true, false}) {
        SCOPED_TRACE(addForce ? "addForce: hit at the crate" : "no addForce: hit at the origin");
        Level level(LevelScene(Json::array({
            Ground(),
            Place("Prefabs/Play/Enemy.json", "Victim", {2, 0, 0}),
            Place("Prefabs/Hazards/Crate.json", "Crate", {2, 5, 0},
                  {{"overrides", Fields("Zorvan_Obstacle_Physical", {{"addForce", addForce}})}}),
        })));
        ASSERT_TRUE(level.loaded());
        auto* victim = level.Get<RecordingEnemy>("Victim");
        GameObject* crate = level.Find("Crate");
        auto* body = crate->GetComponent<Rigidbody>();
        Vector3 crateAtHit;
        // Records where the crate is at the moment of the defeat. It keeps moving afterwards, so a
        // position read once RunUntil returns could already differ from the one passed to the
        // victim.
        victim->onDefeat = [&](const DefeatCall&) { crateAtHit = crate->transform()->position(); };

        // A body free to fall would drop almost 5 units in this second under normal gravity, so
        // staying at 5 shows that it is held.
        level.Seconds(1.0);
        EXPECT_TRUE(body->isKinematic());
        EXPECT_NEAR(crate->transform()->position().y, 5.0f, 1e-5f) << "frozen while the portals are planned";
        EXPECT_TRUE(victim->defeats.empty());

        level.Play();
        // Falling about 3 units takes roughly 0.8 seconds, well within the limit, which only ends
        // a run where the crate never hits.
        ASSERT_TRUE(level.RunUntil([&] { return !victim->defeats.empty(); }, 3.0));
        EXPECT_FALSE(body->isKinematic());
        const DefeatCall& call = victim->defeats.front();
        EXPECT_FALSE(call.animated);
        EXPECT_FLOAT_EQ(call.force, 40000.0f);
        // Together the two bounds say that the crate had left its start height of 5 and was still
        // above the victim, so it hit by falling and not by some contact at Play.
        EXPECT_GT(crateAtHit.y, 1.8f) << "it struck from above";
        EXPECT_LT(crateAtHit.y, 5.0f);
        // addForce chooses the point handed to the victim: the crate's own position when set, the
        // world origin when not.
        const Vector3 expected = addForce ? crateAtHit : Vector3::zero;
        EXPECT_LT(Vector3::Distance(call.hitPosition, expected), 1e-5f) << call.hitPosition;
        EXPECT_FALSE(victim->isAlive);
        EXPECT_EQ(victim->gameObject()->layer(), 25);
    }
}

// The victim is chosen by the body's layer, not its tag.
TEST(PhysicalHazard, ItDefeatsCharacterBodiesByTheirLayer) {
    struct Case {
        const char* templatePath;
        const char* layer;
        bool defeated;
    };
    // The first and last case use the same enemy and differ only in the layer, so the layer alone
    // must explain why one dies and the other survives.
    const std::vector<Case> cases = {
        {"Prefabs/Play/Enemy.json", "Enemy", true},
        {"Prefabs/Play/Player.json", "Player", true},
        {"Prefabs/Play/Hostage.json", "Hostage", true},
        {"Prefabs/Play/Enemy.json", "Hazard", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templatePath) + " on layer " + c.layer);
        Level level(LevelScene(Json::array({
            Ground(),
            Place(c.templatePath, "Victim", {0, 0, 0}, {{"layer", c.layer}}),
            Place("Prefabs/Hazards/Crate.json", "Crate", {0, 4, 0}),
        })));
        ASSERT_TRUE(level.loaded());
        level.Play();
        GameObject* victim = level.Find("Victim");
        auto* character = victim->GetComponent<Zorvan_Character>();
        level.Seconds(2.0);
        // Needed for the case that survives: without it, a crate that never arrived would pass as
        // a victim that was spared.
        EXPECT_LT(level.Find("Crate")->transform()->position().y, 2.6f) << "the crate came down on it";
        EXPECT_EQ(!character->isAlive, c.defeated);
    }
}

// Notes, at each solid contact of the hazard it sits on, whether the character was still alive once
// the hazard's own handler had run (components hear a contact in their order, this one last).
class StrikeProbe final : public Behaviour {
public:
    // Null until the test sets it; contacts before that are ignored.
    Zorvan_Character* victim = nullptr;
    struct Strike {
        std::string part;
        bool aliveAfter;
    };
    // In order of contact, so the front entry is the first touch.
    std::vector<Strike> strikes;
    void OnCollisionEnter(const Collision& c) override {
        // Lets through contacts with the victim's own hierarchy, bones included, and leaves out
        // others such as the ground. The part's name is kept for the failure message.
        if (victim && c.transform->IsChildOf(victim->transform())) strikes.push_back({c.gameObject->name, victim->isAlive});
    }
};

// A hazard that strikes any part of a character's body, its ragdoll bones included, strikes the
// character at once.
TEST(PhysicalHazard, AStrikeOnAnyBodyPartKillsInTheStepOfContact) {
    struct Case {
        const char* name;
        const char* character;
        const char* hazard;
        Vector3 hazardAt;
        Vector3 velocity;  // given to the hazard at Play
    };
    // The head stands a little above the capsule: a hazard set down gently touches it alone.
    const std::vector<Case> cases = {
        {"a crate set down on a villain's head", "Prefabs/Characters/EnemyMelee.json", "Prefabs/Hazards/Crate.json", {0.05f, 2.4f, 0}, {}},
        {"a crate set down on the hero's head", "Prefabs/Characters/Player.json", "Prefabs/Hazards/Crate.json", {0.05f, 2.4f, 0}, {}},
        {"a crate set down on a hostage's head", "Prefabs/Characters/Hostage.json", "Prefabs/Hazards/Crate.json", {0.05f, 2.4f, 0}, {}},
        {"a boulder set down on a gunman's head", "Prefabs/Characters/EnemyRanged.json", "Prefabs/Hazards/Boulder.json", {0, 2.55f, 0}, {}},
        {"a crate dropped on a villain", "Prefabs/Characters/EnemyMelee.json", "Prefabs/Hazards/Crate.json", {0, 4.5f, 0}, {}},
        {"a boulder thrown at a villain's chest", "Prefabs/Characters/EnemyRanged.json", "Prefabs/Hazards/Boulder.json",
         {-3, 1.5f, 0}, {6, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(LevelScene(Json::array({
            Ground(),
            Place(c.character, "Victim", {0, 0, 0}, {{"rotation", {0, -90, 0}}}),
            Place(c.hazard, "Hazard", c.hazardAt),
        })));
        ASSERT_TRUE(level.loaded());
        auto* victim = level.Find("Victim")->GetComponent<Zorvan_Character>();
        GameObject* hazard = level.Find("Hazard");
        // Added after the hazard was loaded with its own components, so the probe comes behind
        // them and sees the victim as the hazard's handler left it.
        auto* probe = hazard->AddComponent<StrikeProbe>();
        probe->victim = victim;
        level.Frames(2);
        level.Play();
        level.Frames(1);
        // The hazard is kinematic until Play has run for a frame, and a velocity given earlier
        // would not drive it. A zero vector marks the cases that simply fall.
        if (c.velocity.sqrMagnitude() > 0) hazard->GetComponent<Rigidbody>()->set_velocity(c.velocity);
        ASSERT_TRUE(level.RunUntil([&] { return !probe->strikes.empty(); }, 3.0)) << "the hazard never touched the character";
        // Looks at the first strike only: a death at a second touch would satisfy the check on the
        // victim below but not this one.
        EXPECT_FALSE(probe->strikes.front().aliveAfter) << "struck on " << probe->strikes.front().part << " and still alive";
        EXPECT_FALSE(victim->isAlive);
    }
}

// A portal lying across the flight of a body that gravity does not pull: only the exit rule acts.
TEST(PhysicalHazard, ABoulderKeepsItsSpeedThroughAPortalAndHeadsAlongTheTwin) {
    Level level(LevelScene(Json::array({
        Place("Prefabs/Hazards/Boulder.json", "Boulder", {-6, 1, 0}, {{"overrides", Fields("Rigidbody", {{"useGravity", false}})}}),
    })));
    ASSERT_TRUE(level.loaded());
    // A faces +x, straight against the line of flight. B is pitched 30 degrees upwards, so its
    // forward is about (0, 0.5, 0.87), a direction the boulder could not have kept from its entry.
    level.PlacePortals({{-2, 1, 0}, {0, 90, 0}}, {{4, 5, 0}, {-30, 0, 0}});
    const Vector3 bForward = level.portalB()->transform()->forward();
    GameObject* boulder = level.Find("Boulder");
    auto* body = boulder->GetComponent<Rigidbody>();
    auto* hazard = boulder->GetComponent<Zorvan_Obstacle_Physical>();
    level.Play();
    level.Frames(1);
    ASSERT_FALSE(body->isKinematic());
    // At 5 per second the 4 units to A take about 0.8 seconds, inside the 2 second limit.
    body->set_velocity({5, 0, 0});

    // The hazard's last portal is null until it passes through one, so it serves as the signal for
    // the passage. What it then holds is the exit, not the portal that was entered.
    ASSERT_TRUE(level.RunUntil([&] { return hazard->lastPortalForTests() != nullptr; }, 2.0));
    EXPECT_EQ(hazard->lastPortalForTests(), level.portalB());
    EXPECT_NEAR(body->velocity().magnitude(), 5.0f, 1e-3f);
    EXPECT_LT(AngleBetween(body->velocity(), bForward), 0.05f) << body->velocity();
    EXPECT_LT(AngleBetween(boulder->transform()->forward(), bForward), 0.05f);

    const Vector3 out = boulder->transform()->position();
    // The cross product with a unit vector is the distance from the line along it. This checks the
    // axis and leaves open how far along it the boulder already is.
    EXPECT_LT(Vector3::Cross(out - Vector3(4, 5, 0), bForward).magnitude(), 1e-3f) << "it starts on B's axis";
    level.Seconds(1.0);
    const Vector3 later = boulder->transform()->position();
    // The distance measured along B's forward: 5 per second for one second gives 5, and the next
    // check rules out sideways drift.
    EXPECT_NEAR(Vector3::Dot(later - out, bForward), 5.0f, 0.1f);
    EXPECT_LT(Vector3::Cross(later - Vector3(4, 5, 0), bForward).magnitude(), 1e-3f);
    // The record is cleared once the boulder has moved away from the exit.
    EXPECT_EQ(hazard->lastPortalForTests(), nullptr);
}

TEST(PhysicalHazard, ASelfDrivenBlockWaitsForPlayThenDrivesOnAlongTheTwin) {
    // The ground is 30 deep instead of 6 because the block leaves B along +z. The default would
    // end at z = 3, just about where the last second of driving takes it.
    Level level(LevelScene(Json::array({
        Ground({30, 0.5f, 30}),
        Place("Prefabs/Hazards/SlidingBlock.json", "Block", {-5, 0.5f, 0}, {{"rotation", {0, 90, 0}}}),
    })));
    ASSERT_TRUE(level.loaded());
    // The block enters along +x and B faces +z, so a right turn of direction is expected. B lies
    // at the block's own height of 0.5, which lets it drive on over the ground.
    level.PlacePortals({{-2, 1, 0}, {0, 90, 0}}, {{6, 0.5f, 0}, {0, 0, 0}});
    GameObject* block = level.Find("Block");
    auto* hazard = block->GetComponent<Zorvan_Obstacle_Physical>();
    level.Seconds(0.5);
    EXPECT_LT(Vector3::Distance(block->transform()->position(), {-5, 0.5f, 0}), 1e-4f) << "still while planning";

    level.Play();
    // The 3 units from -5 to A at -2 take about one second at the block's speed of 3.
    ASSERT_TRUE(level.RunUntil([&] { return hazard->lastPortalForTests() != nullptr; }, 3.0));
    EXPECT_LT(AngleBetween(block->transform()->forward(), Vector3::forward), 0.05f) << "turned to B's forward";
    const Vector3 out = block->transform()->position();
    EXPECT_NEAR(out.x, 6.0f, 1e-3f);
    EXPECT_NEAR(out.z, 0.0f, 1e-3f);

    // The block moves per fixed step, and a second of frames need not hold exactly 50 of them, so
    // the steps that really ran are counted.
    const int steps = level.fixedSteps();
    level.Seconds(1.0);
    const Vector3 later = block->transform()->position();
    // Each step covers 3 * 0.02 = 0.06 units, about 3 units over 50 steps. The tolerance of 0.05
    // is smaller than one step, so even a single step without movement would fail.
    EXPECT_NEAR(later.z - out.z, 3.0f * 0.02f * static_cast<float>(level.fixedSteps() - steps), 0.05f) << "drives on at its speed";
    EXPECT_NEAR(later.x, 6.0f, 0.05f);
    EXPECT_NEAR(later.y, 0.5f, 0.05f);
}

}  // namespace
