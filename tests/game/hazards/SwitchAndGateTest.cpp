// Destroy-on-touch switches and the rotators that listen to them, through real frames.
#include <gtest/gtest.h>

#include "Scripts/Zorvan/DestroyOnTouch.h"
#include "Scripts/Zorvan/RotateToAngle.h"
#include "tests/game/hazards/PlayLevel.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::play;

namespace {

// A switch at the origin and a ball dropped onto it from 1.5 units above.
Json Switch(bool triggerCollider, bool reactsToTriggers) {
    // The two flags are independent: the first decides whether the collider is solid, the second
    // which kind of contact the component answers to. Mismatched pairs are therefore possible and
    // are tested below. The id is the name by which a gate's connector reference finds this
    // switch.
    return {{"name", "Switch"},
            {"id", "switch"},
            {"components", Json::array({
                               {{"type", "BoxCollider"}, {"isTrigger", triggerCollider}, {"size", {1, 0.4, 1}}},
                               {{"type", "DestroyOnTouch"}, {"isTrigger", reactsToTriggers}},
                           })}};
}

Json Ball() {
    // With radius 0.2 the ball's underside starts at y 1.3, and the switch's top is at 0.2, so it
    // falls 1.1 units before contact.
    return {{"name", "Ball"},
            {"position", {0, 1.5, 0}},
            {"components", Json::array({{{"type", "Rigidbody"}, {"mass", 1}}, {{"type", "SphereCollider"}, {"radius", 0.2}}})}};
}

TEST(DestroyOnTouch, VanishesOnlyOnItsKindOfContactWhileTheLevelRuns) {
    struct Case {
        const char* name;
        bool triggerCollider;  // the contact the ball makes: passing through, or landing on it
        bool reactsToTriggers;
        bool play;
        bool vanishes;
    };
    // The switch vanishes only in the rows where both flags agree and the level is running: the
    // first and the fourth. The two mismatched rows and the two planning rows must leave it in
    // place.
    const std::vector<Case> cases = {
        {"trigger switch, ball passes through", true, true, true, true},
        {"trigger switch, ball lands on it", false, true, true, false},
        {"collision switch, ball passes through", true, false, true, false},
        {"collision switch, ball lands on it", false, false, true, true},
        {"trigger switch while planning", true, true, false, false},
        {"collision switch while planning", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(LevelScene(Json::array({Switch(c.triggerCollider, c.reactsToTriggers), Ball()})));
        ASSERT_TRUE(level.loaded());
        GameObject* sw = level.Find("Switch");
        auto* touch = sw->GetComponent<DestroyOnTouch>();
        // Each raise adds one entry holding the switch's active state at that instant. The length
        // thus gives the number of raises, and the value shows whether the event came before the
        // deactivation.
        std::vector<bool> activeWhenRaised;
        touch->destroyed.Subscribe(nullptr, std::function<void()>([&] { activeWhenRaised.push_back(sw->activeSelf()); }));
        if (c.play) level.Play();
        level.Seconds(1.5);
        // Applies to the two solid switches that stay. A ball resting on the top at y 0.2 has its
        // centre near 0.4, while this scene has no floor to stop one that fell through.
        if (!c.triggerCollider && !c.vanishes) {
            EXPECT_GT(level.Find("Ball")->transform()->position().y, 0.0f) << "the ball rests on the solid switch";
        }
        EXPECT_EQ(!sw->activeSelf(), c.vanishes);
        EXPECT_EQ(activeWhenRaised.size(), c.vanishes ? 1u : 0u);
        if (!activeWhenRaised.empty()) {
            EXPECT_TRUE(activeWhenRaised[0]) << "the event comes before the object goes";
        }
        EXPECT_NE(level.Find("Switch"), nullptr) << "deactivated, not destroyed";
    }
}

// A gate (at rest, turned 0°) and its switch; targetEuler (0, 0, -90) lies 90° away.
Json Gate(bool withBody, bool connected) {
    // At 3 degrees a step the 90 degrees take 30 steps, the figure the step-counting test relies
    // on.
    Json rotator = {{"type", "RotateToAngle"}, {"targetEuler", {0, 0, -90}}, {"rotationSpeed", 3}};
    // Without a connector the field is left out altogether rather than set to null.
    if (connected) rotator["assignedConnector"] = {{"ref", "switch"}};
    Json components = Json::array();
    if (withBody) {
        components.push_back({{"type", "Rigidbody"}, {"id", "rb"}, {"isKinematic", true}, {"useGravity", false}});
        // Links the rotator to the kinematic body added just above; without this field it has only
        // its transform to turn.
        rotator["rb"] = {{"ref", "rb"}};
    }
    components.push_back(rotator);
    return {{"name", "Gate"}, {"position", {3, 1, 0}}, {"components", components}};
}

// Compares whole rotations, so the result is an unsigned angle and does not depend on whether
// Euler angles read -90 or 270. It is 90 at rest and 0 at the target.
float DegreesToTarget(Transform* t) { return Quaternion::Angle(t->rotation(), Quaternion::Euler(0, 0, -90)); }

// Steps are counted exactly (a 60 fps frame holds at most one). A body's move lands with the
// physics step, so a rotator with a body reads the target back, and stops, one step later.
TEST(RotateToAngle, TurnsThreeDegreesAStepToItsTargetThenSwitchesOff) {
    struct Case {
        const char* name;
        bool withBody;
        int stopsAfter;
    };
    const std::vector<Case> cases = {{"transform", false, 30}, {"kinematic body", true, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(LevelScene(Json::array({Switch(true, true), Gate(c.withBody, true)})));
        ASSERT_TRUE(level.loaded());
        level.Frames(2);
        auto* rotator = level.Get<RotateToAngle>("Gate");
        Transform* gate = rotator->transform();
        ASSERT_NEAR(DegreesToTarget(gate), 90.0f, 1e-3f);

        // Raising the event by hand replaces the ball and the touch, so the count of steps starts
        // from an exactly known moment.
        level.Get<DestroyOnTouch>("Switch")->destroyed.Raise();
        EXPECT_TRUE(rotator->allowRotation);
        const int start = level.fixedSteps();
        // Going on to 40 steps, past the 30 or 31 needed, also shows that the gate stays at its
        // target. A frame without a physics step leaves n unchanged and repeats the same
        // expectations.
        while (level.fixedSteps() - start < 40) {
            level.Frames(1);
            const int n = level.fixedSteps() - start;
            SCOPED_TRACE("after step " + std::to_string(n));
            // After 10 steps 60 degrees remain, after 30 none; from there the max holds the
            // expected value at 0.
            EXPECT_NEAR(DegreesToTarget(gate), std::max(0.0f, 90.0f - 3.0f * static_cast<float>(n)), 0.01f);
            // At n = 30 the plain transform is already switched off, while the gate with a body is
            // at its target but still enabled until step 31.
            EXPECT_EQ(rotator->enabled(), n < c.stopsAfter);
        }
    }
}

TEST(RotateToAngle, NeverTurnsWhileItsConnectorStays) {
    for (bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "connector never touched" : "no connector");
        Level level(LevelScene(Json::array({Switch(true, true), Gate(true, connected)})));
        ASSERT_TRUE(level.loaded());
        // The level is put into its run so that the gate's stillness cannot be put down to
        // planning. The scene has no ball, so nothing touches the switch.
        level.Play();
        level.Seconds(3.0);
        auto* rotator = level.Get<RotateToAngle>("Gate");
        EXPECT_FALSE(rotator->allowRotation);
        EXPECT_TRUE(rotator->enabled());
        EXPECT_NEAR(DegreesToTarget(rotator->transform()), 90.0f, 1e-3f);
    }
}

// The whole chain: a ball falls through the trigger switch during the run and the gate swings.
TEST(RotateToAngle, TheShippedGateSwingsOnceItsSwitchIsTouched) {
    // The override points the gate's connector at the id given to the switch in the placement
    // above it; the two strings must match.
    Level level(LevelScene(Json::array({
        Place("Prefabs/Hazards/Switch.json", "Switch", {0, 0, 0}, {{"id", "switch"}}),
        Place("Prefabs/Hazards/Gate.json", "Gate", {3, 1, 0},
              {{"overrides", Json::array({{{"component", "RotateToAngle"}, {"fields", {{"assignedConnector", {{"ref", "switch"}}}}}}})}}),
        Ball(),
    })));
    ASSERT_TRUE(level.loaded());
    auto* rotator = level.Get<RotateToAngle>("Gate");
    level.Play();
    // The rotator switching itself off marks the end of the turn, so the angle and the bar's
    // position are read only after the swing is complete.
    ASSERT_TRUE(level.RunUntil([&] { return !rotator->enabled(); }, 3.0));
    EXPECT_FALSE(level.Find("Switch")->activeSelf());
    EXPECT_NEAR(DegreesToTarget(rotator->transform()), 0.0f, 0.01f);
    // The bar hangs from the hinge: turned -90° about z, it points down.
    EXPECT_LT(Vector3::Distance(level.Find("Bar")->transform()->position(), {3, 0.4f, 0}), 1e-3f);
}

}  // namespace
