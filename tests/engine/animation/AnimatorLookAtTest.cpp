// The IK pass: look-at goals set from OnAnimatorIK turn the spine and head towards a point.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Transform.h"
#include "tests/engine/animation/AnimationTestSupport.h"

using namespace engine;
using anim_test::AnimationWorld;
using anim_test::json;

namespace {

// Sets the goals it holds in every IK pass while `active`, and notes the layers asked.
class LookGoal final : public Behaviour {
public:
    // Must be set before the first frame, because OnAnimatorIK uses it unchecked while `active`
    // holds. MakeCharacter does this for the goal it adds.
    Animator* animator = nullptr;
    bool active = true;
    float weight = 1, body = 0, head = 1, clamp = 0;
    Vector3 target;
    std::vector<int> layersAsked;
    void OnAnimatorIK(int layer) override {
        // Noted before the `active` check, so a pass in which no goal is set still counts as
        // asked.
        layersAsked.push_back(layer);
        if (!active) return;
        animator->SetLookAtWeight(weight, body, head, 0.0f, clamp);
        animator->SetLookAtPosition(target);
    }
};

// Plain pointers into the scene of the AnimationWorld given to MakeCharacter; use them only while
// that world is alive.
struct Character {
    Animator* animator;
    Transform* spine;
    Transform* head;
    LookGoal* goal;
};

// A standing figure at the origin facing +z; the second layer has the IK pass when asked.
Character MakeCharacter(AnimationWorld& w, bool ikPass) {
    // The state has a length but no curves, so a turn seen in the spine or head can only come from
    // the IK pass.
    json stand = {{"name", "Stand"}, {"length", 1}, {"loop", true}};
    json layers = json::array({{{"name", "Base"}, {"defaultState", "Stand"}, {"states", {stand}}},
                               {{"name", "Upper"}, {"defaultState", "Stand"}, {"states", {stand}}, {"ikPass", ikPass}}});
    w.Write("Animators/Look.json", {{"parameters", json::array()}, {"layers", layers}});
    GameObject* rig = nullptr;
    Character c{};
    c.animator = w.Rig("Rig", "Animators/Look.json", &rig);
    Transform* hips = w.world->Create("Hips", rig->transform())->transform();
    // The offsets stack up to 1 + 0.2 + 0.42 = 1.62, the height of the targets used below. If one
    // changes, the targets are no longer level with the head and the expected angles stop holding.
    hips->set_localPosition({0, 1, 0});
    c.spine = w.world->Create("Spine", hips)->transform();
    c.spine->set_localPosition({0, 0.2f, 0});
    c.head = w.world->Create("Head", c.spine)->transform();
    c.head->set_localPosition({0, 0.42f, 0});
    c.goal = rig->AddComponent<LookGoal>();
    c.goal->animator = c.animator;
    return c;
}

float Facing(Transform* t, Vector3 direction) { return Vector3::Angle(t->rotation() * Vector3::forward, direction); }

// The target to the right is 90 degrees away from the head's forward, so half the weight leaves
// 45. The one behind is 180 away, and a full clamp stops the head at 90, leaving 90. With the body
// at full weight the spine turns the whole 90 and carries the head, its child, along.
TEST(AnimatorLookAt, GoalsTurnTheSpineAndHeadAsFarAsTheirWeightsAndClampAllow) {
    const Vector3 headAt{0, 1.62f, 0};
    struct Case {
        const char* name;
        float weight, body, head, clamp;
        Vector3 target;
        float headFromTarget;  // degrees between the head's forward and the target after the pass
        float spineFromForward;  // degrees the spine turned from +z
    };
    const std::vector<Case> cases = {
        {"the head alone, to the right", 1, 0, 1, 0, headAt + Vector3(5, 0, 0), 0, 0},
        {"half the weight turns half way", 0.5f, 0, 1, 0, headAt + Vector3(5, 0, 0), 45, 0},
        {"clamped fully: no more than 90 degrees", 1, 0, 1, 1, headAt + Vector3(0, 0, -5), 90, 0},
        {"the body turns too and the head finishes", 1, 1, 1, 0, headAt + Vector3(5, 0, 0), 0, 90},
        {"no weight: nothing turns", 0, 1, 1, 0, headAt + Vector3(5, 0, 0), 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so no turn is carried over from the case before.
        AnimationWorld w;
        Character ch = MakeCharacter(w, true);
        ch.goal->weight = c.weight;
        ch.goal->body = c.body;
        ch.goal->head = c.head;
        ch.goal->clamp = c.clamp;
        ch.goal->target = c.target;
        w.world->Frames(2);
        EXPECT_NEAR(Facing(ch.head, c.target - ch.head->position()), c.headFromTarget, 0.5f);
        EXPECT_NEAR(Facing(ch.spine, Vector3::forward), c.spineFromForward, 0.5f);
        ASSERT_FALSE(ch.goal->layersAsked.empty());
        EXPECT_EQ(ch.goal->layersAsked.back(), 1) << "only the layer with the IK pass asks";
    }
}

TEST(AnimatorLookAt, AGoalHoldsItsTurnWithoutCreepingAndLastsOnlyWhileSet) {
    AnimationWorld w;
    Character ch = MakeCharacter(w, true);
    ch.goal->weight = 0.5f;
    ch.goal->target = {5, 1.62f, 0};
    // The target is 90 degrees to the right. If each pass started from the previous result, half
    // the weight would take the head to 45, then 67.5, then 78.75; starting from the pose each
    // time keeps it at 45.
    for (int i = 0; i < 10; ++i) w.world->Frames(1);
    EXPECT_NEAR(Facing(ch.head, Vector3::forward), 45.0f, 0.5f) << "no clip writes the head, still it does not turn further";
    ch.goal->active = false;
    w.world->Frames(1);
    EXPECT_NEAR(Facing(ch.head, Vector3::forward), 0.0f, 0.5f) << "without a goal the head is back in its pose";
}

TEST(AnimatorLookAt, WithoutAnIkPassNobodyIsAsked) {
    AnimationWorld w;
    Character ch = MakeCharacter(w, false);
    // The goal is active with full weight, so a pass that ran by mistake would turn the head by 90
    // degrees.
    ch.goal->target = {5, 1.62f, 0};
    w.world->Frames(3);
    EXPECT_TRUE(ch.goal->layersAsked.empty());
    EXPECT_NEAR(Facing(ch.head, Vector3::forward), 0.0f, 1e-3f);
}

}  // namespace
