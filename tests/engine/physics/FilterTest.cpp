/*
 * Checks which colliders may touch: by the layer matrix from the project settings, by layers or
 * single pairs ignored at run time, and by layers changed while objects are already in contact.
 * Most tests drop a ball on a floor and judge by two signs, the recorded contact messages and the
 * height the ball ends at. Ray queries and invalid arguments are covered at the end.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace zorvan::test::physics {
namespace {

using Log = std::vector<std::string>;

// Layers 8 and 9 never meet by the project's settings; the rest is decided at run time.
const char* kSettings = R"({
  "layers": {"8": "Shots", "9": "Walls", "10": "Props", "11": "Ghosts"},
  "ignoreLayerCollisions": [["Shots", "Walls"]]
})";

// What is done at run time on top of the settings file, after the objects exist and before the
// first step.
enum class Rule { None, IgnoreLayers, IgnoreThenRestoreLayers, IgnorePair, IgnoreOtherPair };

struct FilterCase {
    const char* name;
    int ballLayer, floorLayer;
    bool floorIsTrigger;
    Rule rule;
    bool touches;
};

// A forbidden pair must stay silent whether the floor is solid or a trigger, and the order of the
// two layers must not matter.
TEST(PhysicsFilter, LayerMatrixAndIgnoredPairs) {
    const std::vector<FilterCase> cases = {
        {"same layer", 0, 0, false, Rule::None, true},
        {"same layer, trigger", 0, 0, true, Rule::None, true},
        {"ignored in the settings", 8, 9, false, Rule::None, false},
        {"ignored in the settings, either order", 9, 8, false, Rule::None, false},
        {"other layers still meet", 8, 10, false, Rule::None, true},
        {"ignored in the settings, trigger", 8, 9, true, Rule::None, false},
        {"layers ignored at run time", 0, 11, false, Rule::IgnoreLayers, false},
        {"layers ignored at run time, trigger", 0, 11, true, Rule::IgnoreLayers, false},
        {"run-time ignore undone", 0, 11, false, Rule::IgnoreThenRestoreLayers, true},
        {"pair ignored", 0, 0, false, Rule::IgnorePair, false},
        {"pair ignored, trigger", 0, 0, true, Rule::IgnorePair, false},
        {"another pair ignored", 0, 0, false, Rule::IgnoreOtherPair, true},
    };
    TempDir assets;
    assets.Write("ProjectSettings.json", kSettings);
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w(assets.path());
        Log log;
        GameObject* floor = Box(w, "Floor", {0, -0.5f, 0}, {10, 1, 10}, c.floorIsTrigger);
        floor->set_layer(c.floorLayer);
        Record(floor, log, "floor");
        // Stands at x = 20, far off the floor that ends at x = 5, so the ball never meets it. It
        // only gives the case of another ignored pair a collider to name.
        GameObject* other = Box(w, "Other", {20, 0, 0}, {1, 1, 1});
        GameObject* ball = Ball(w, "Ball", {0, 1.0f, 0});
        ball->set_layer(c.ballLayer);
        Body(ball);
        auto* ballCol = ball->GetComponent<Collider>();
        auto* floorCol = floor->GetComponent<Collider>();
        switch (c.rule) {
            case Rule::None: break;
            case Rule::IgnoreLayers: Physics::IgnoreLayerCollision(c.ballLayer, c.floorLayer); break;
            case Rule::IgnoreThenRestoreLayers:
                // Ignored in one order and restored in the other, so this passes only if the
                // matrix treats both orders as the same entry.
                Physics::IgnoreLayerCollision(c.ballLayer, c.floorLayer, true);
                Physics::IgnoreLayerCollision(c.floorLayer, c.ballLayer, false);
                break;
            case Rule::IgnorePair: Physics::IgnoreCollision(floorCol, ballCol); break;
            case Rule::IgnoreOtherPair: Physics::IgnoreCollision(other->GetComponent<Collider>(), ballCol); break;
        }
        // 40 steps are 0.8 s. To leave a trigger floor the ball must fall from y = 1 to below
        // -1.5, which takes about 36 steps, so a much shorter run would miss the exit.
        Steps(w, 40);
        // The ball falls through a trigger floor and out of it again within the run.
        const Log touched = c.floorIsTrigger ? Log({"floor: trigger enter Ball", "floor: trigger exit Ball"})
                                             : Log({"floor: collision enter Ball"});
        EXPECT_EQ(log, c.touches ? touched : Log{});
        if (!c.floorIsTrigger) {
            // Ignored solids pass through each other as well as staying silent.
            const float y = ball->transform()->position().y;
            if (c.touches) {
                EXPECT_NEAR(y, 0.5f, 0.05f);
            } else {
                EXPECT_LT(y, -1.0f);
            }
        }
        // Ignoring a pair of colliders must leave the layer matrix alone, so that case expects
        // false here although nothing touched. The other silent cases are silent because of their
        // layers and expect true.
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(c.ballLayer, c.floorLayer),
                  !c.touches && c.rule != Rule::IgnorePair);
    }
}

// The rule changes while the contact is being held, so the step has to end that contact with an
// exit and let a ball that was resting fall.
TEST(PhysicsFilter, IgnoringLayersWhileTouchingLetsGo) {
    TestWorld w;
    Log log;
    GameObject* floor = Box(w, "Floor", {0, -0.5f, 0}, {10, 1, 10});
    floor->set_layer(4);
    GameObject* ball = Ball(w, "Ball", {0, 0.6f, 0});
    Body(ball);
    Record(ball, log, "ball");
    Steps(w, 30);
    ASSERT_EQ(log, Log({"ball: collision enter Floor"}));
    // Measured before the change, as the fall is judged from where the ball really came to rest.
    const float resting = ball->transform()->position().y;
    Physics::IgnoreLayerCollision(0, 4);
    Steps(w, 30);
    EXPECT_EQ(log, Log({"ball: collision enter Floor", "ball: collision exit Floor"}));
    EXPECT_LT(ball->transform()->position().y, resting - 1.0f) << "the floor no longer holds the ball";
}

TEST(PhysicsFilter, ChangingLayerAtRunTimeTakesEffect) {
    TempDir assets;
    assets.Write("ProjectSettings.json", kSettings);
    TestWorld w(assets.path());
    Log log;
    GameObject* floor = Box(w, "Floor", {0, -0.5f, 0}, {10, 1, 10});
    floor->set_layer(9);
    GameObject* ball = Ball(w, "Ball", {0, 0.6f, 0});
    // Layer 10 still meets layer 9, so the ball first lands; only the later move to 8 brings in
    // the ignored pair from the settings.
    ball->set_layer(10);
    Body(ball);
    Record(ball, log, "ball");
    Steps(w, 30);
    ASSERT_EQ(log, Log({"ball: collision enter Floor"}));
    ball->set_layer(8);  // shots pass through walls
    Steps(w, 30);
    EXPECT_EQ(log, Log({"ball: collision enter Floor", "ball: collision exit Floor"}));
    // 30 steps of free fall cover about 1.8, which takes the ball from its rest at 0.5 to about
    // -1.3.
    EXPECT_LT(ball->transform()->position().y, -1.0f);
}

// The matrix governs contacts between bodies only. A ray has no layer of its own, so it must still
// hit a wall on an ignored layer.
TEST(PhysicsFilter, RaysIgnoreTheCollisionMatrix) {
    TestWorld w;
    Physics::IgnoreLayerCollision(0, 6);
    GameObject* wall = Box(w, "Wall", {0, 0, 5}, {4, 4, 1});
    wall->set_layer(6);
    RaycastHit hit;
    // An assertion, because the collider in hit is read next and is only of use after a hit.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3::forward, &hit));
    EXPECT_EQ(hit.collider->gameObject(), wall);
}

// Each bad call must log one error and change nothing. The errors are counted before the query, so
// the count covers just the two calls above it.
TEST(PhysicsFilter, BadLayersAreRefused) {
    TestWorld w;
    Physics::IgnoreLayerCollision(3, 40);
    Physics::IgnoreCollision(nullptr, nullptr);
    EXPECT_EQ(Errors(w).size(), 2u);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 40));
}

}  // namespace
}  // namespace zorvan::test::physics
