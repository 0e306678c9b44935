/*
 * Runs position and look-at constraints through real frames in a small test world and compares the
 * resulting poses with ones worked out by hand. At places the objects, Mover supplies motion
 * during Update, and LateProbe captures what LateUpdate sees, which pins down when in the frame a
 * constraint applies. The case tables build a fresh world per row, so no pose carries over. The
 * last test loads constraints from scene JSON instead and checks the fields and the reported
 * error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/constraints/LookAtConstraint.h"
#include "engine/constraints/PositionConstraint.h"
#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::TempDir;
using zorvan::test::TestWorld;

namespace {

void ExpectNear(Vector3 got, Vector3 want, float tol, const std::string& what) {
    EXPECT_LT(Vector3::Distance(got, want), tol) << what << ": got " << got << ", want " << want;
}

GameObject* At(TestWorld& w, const std::string& name, Vector3 p) {
    GameObject* go = w.Create(name);
    go->transform()->set_position(p);
    return go;
}

// Moves its object in Update, as an animation or a script would.
class Mover final : public Behaviour {
public:
    Vector3 step;
    void Update() override { transform()->set_position(transform()->position() + step); }
};

// Records where the object was when LateUpdate ran and what a later camera would see.
class LateProbe final : public Behaviour {
public:
    // Must be set before the first frame runs, because LateUpdate dereferences it without a check.
    Transform* watched = nullptr;
    Vector3 seen;
    void LateUpdate() override { seen = watched->position(); }
};

// The goal is the weighted average of the sources plus the offset, and the constraint weight
// blends towards it from the object's own position. Weights 3 and 1 give (3*4/4, 1*8/4, 0) = (3,
// 2, 0); half weight from (0, 0, -2) to (4, 0, 0) gives (2, 0, -1). When the source weights sum to
// zero there is no average to take, and the object stays put.
TEST(PositionConstraint, FollowsTheWeightedSourcesOnTheAxesItAffects) {
    struct Case {
        const char* name;
        std::vector<float> sourceWeights;
        float weight;
        Vector3 offset;
        bool affectY;
        Vector3 expected;
    };
    // Sources at (4, 0, 0) and (0, 8, 0); the object starts at (0, 0, -2).
    const Case cases[] = {
        {"one source", {1, 0}, 1, {}, true, {4, 0, 0}},
        {"two equal", {1, 1}, 1, {}, true, {2, 4, 0}},
        {"three to one", {3, 1}, 1, {}, true, {3, 2, 0}},
        {"with an offset", {1, 0}, 1, {0, 1, 0}, true, {4, 1, 0}},
        {"half weight", {1, 0}, 0.5f, {}, true, {2, 0, -1}},
        {"y left alone", {1, 1}, 1, {}, false, {2, 0, 0}},
        {"no weight at all", {0, 0}, 1, {}, true, {0, 0, -2}},
        {"constraint weight 0", {1, 1}, 0, {}, true, {0, 0, -2}},
    };
    for (const Case& c : cases) {
        TestWorld w;
        GameObject* a = At(w, "A", {4, 0, 0});
        GameObject* b = At(w, "B", {0, 8, 0});
        GameObject* hint = At(w, "Hint", {0, 0, -2});
        auto* pc = hint->AddComponent<PositionConstraint>();
        pc->AddSource(a->transform(), c.sourceWeights[0]);
        pc->AddSource(b->transform(), c.sourceWeights[1]);
        pc->weight = c.weight;
        pc->translationOffset = c.offset;
        pc->affectY = c.affectY;
        // More than one frame, so that a blend feeding on its own result would show: at half
        // weight x would reach 3.5 instead of 2.
        w.Frames(3);
        ExpectNear(hint->transform()->position(), c.expected, 1e-4f, c.name);
    }
}

// The blend starts from where the object was before the constraint moved it, not from last frame's
// output. Blending from the output would give 5, 7.5, 8.75 and so on, ending close to 10 after 30
// frames.
TEST(PositionConstraint, HalfWeightDoesNotCreepFrameAfterFrame) {
    TestWorld w;
    GameObject* hero = At(w, "Hero", {10, 0, 0});
    GameObject* hint = At(w, "Hint", {0, 0, 0});
    auto* pc = hint->AddComponent<PositionConstraint>();
    pc->AddSource(hero->transform());
    pc->weight = 0.5f;
    w.Frames(30);
    ExpectNear(hint->transform()->position(), {5, 0, 0}, 1e-4f, "half way, not most of the way");
    // Moved by something else, it blends from there.
    hint->transform()->set_position(Vector3(0, 4, 0));
    // The outside write becomes the new starting point: half way from (0, 4, 0) to (10, 0, 0) is
    // (5, 2, 0).
    w.Frames(1);
    ExpectNear(hint->transform()->position(), {5, 2, 0}, 1e-4f, "from its new place");
}

// In frame 5 the hero steps to 5 in Update, the probe's LateUpdate still reads the 4 left by frame
// 4, and then the constraint brings the hint to 5 before the frame ends.
TEST(PositionConstraint, AppliesAfterLateUpdateSoTheFrameEndsOnTheSource) {
    TestWorld w;
    GameObject* hero = At(w, "Hero", {0, 0, 0});
    hero->AddComponent<Mover>()->step = Vector3(0, 0, 1);
    GameObject* hint = At(w, "Hint", {0, 0, 0});
    hint->AddComponent<PositionConstraint>()->AddSource(hero->transform());
    auto* probe = w.Create("Probe")->AddComponent<LateProbe>();
    probe->watched = hint->transform();
    w.Frames(5);
    EXPECT_NEAR(hero->transform()->position().z, 5.0f, 1e-5f);
    EXPECT_NEAR(hint->transform()->position().z, 5.0f, 1e-5f) << "on the hero when the frame ends";
    EXPECT_NEAR(probe->seen.z, 4.0f, 1e-5f) << "LateUpdate still sees last frame's place";
}

// In case 2 the constraint itself stays active and enabled; with its one source destroyed it has
// nothing to follow, so it must hold the position rather than fall back to the origin or its
// starting place.
TEST(PositionConstraint, SwitchedOffItLeavesTheObjectWhereItIs) {
    for (int how : {0, 1, 2}) {
        TestWorld w;
        GameObject* hero = At(w, "Hero", {0, 0, 0});
        hero->AddComponent<Mover>()->step = Vector3(1, 0, 0);
        GameObject* hint = At(w, "Hint", {0, 0, 0});
        auto* pc = hint->AddComponent<PositionConstraint>();
        pc->AddSource(hero->transform());
        w.Frames(3);
        ASSERT_NEAR(hint->transform()->position().x, 3.0f, 1e-5f);
        if (how == 0) pc->constraintActive = false;
        if (how == 1) pc->set_enabled(false);
        if (how == 2) Object::DestroyImmediate(hero);  // a source that is gone does not count
        w.Frames(3);
        EXPECT_NEAR(hint->transform()->position().x, 3.0f, 1e-5f) << "case " << how;
        if (how == 0) {
            pc->constraintActive = true;
            // The hero walked on while the constraint was off, to 6, and takes one more step in
            // this frame, so the hint jumps straight to 7.
            w.Frames(1);
            EXPECT_NEAR(hint->transform()->position().x, 7.0f, 1e-5f) << "on again";
        }
    }
}

// The eye starts facing +x and the target lies along +z, so half weight must settle midway, at (1,
// 0, 1) normalized, and stay there over the four frames. A roll of 90 takes up from +y to -x, and
// 90 degrees of yaw in the offset take the aim from +z to +x.
TEST(LookAtConstraint, AimsAtTheWeightedSourcesWithUpRollAndOffset) {
    struct Case {
        const char* name;
        float roll;
        Vector3 rotationOffset;
        bool upObject;
        float weight;
        Vector3 forward, up;
    };
    // The object at the origin, the source at (0, 0, 5) and a second one at (5, 0, 5) weighing nothing.
    const Case cases[] = {
        {"plain", 0, {}, false, 1, {0, 0, 1}, {0, 1, 0}},
        {"rolled", 90, {}, false, 1, {0, 0, 1}, {-1, 0, 0}},
        {"turned by the offset", 0, {0, 90, 0}, false, 1, {1, 0, 0}, {0, 1, 0}},
        {"up from an object", 0, {}, true, 1, {0, 0, 1}, {1, 0, 0}},
        {"half weight", 0, {}, false, 0.5f, Vector3(1, 0, 1).normalized(), {0, 1, 0}},
    };
    for (const Case& c : cases) {
        TestWorld w;
        GameObject* eye = At(w, "Eye", {0, 0, 0});
        eye->transform()->set_eulerAngles(Vector3(0, 90, 0));  // facing +x before the constraint
        GameObject* target = At(w, "Target", {0, 0, 5});
        GameObject* ignored = At(w, "Ignored", {5, 0, 5});
        GameObject* upObj = w.Create("Up");
        upObj->transform()->set_eulerAngles(Vector3(0, 0, -90));  // its up is +x
        auto* la = eye->AddComponent<LookAtConstraint>();
        la->AddSource(target->transform());
        // If this source counted as much as the first, the aim would shift to the midpoint (2.5,
        // 0, 5) and the forward checks would fail.
        la->AddSource(ignored->transform(), 0.0f);
        la->roll = c.roll;
        la->rotationOffset = c.rotationOffset;
        if (c.upObject) la->worldUpObject = upObj->transform();
        la->weight = c.weight;
        w.Frames(4);
        ExpectNear(eye->transform()->forward(), c.forward, 1e-4f, std::string(c.name) + " forward");
        ExpectNear(eye->transform()->up(), c.up, 1e-4f, std::string(c.name) + " up");
    }
}

TEST(ConstraintContent, SourcesAreWrittenInTheSceneAndFaultsNamed) {
    TempDir assets;
    assets.Write("Scenes/Ok.json", R"({"objects": [{"name": "Hero", "id": "hero"},
      {"name": "Hint", "components": [{"type": "PositionConstraint", "constraintActive": false, "weight": 0.5,
        "translationOffset": [0, 1, 0], "affectZ": false, "sources": [{"sourceTransform": {"ref": "hero"}, "weight": 2}]}]}]})");
    assets.Write("Scenes/Bad.json", R"({"objects": [{"name": "Eye", "components": [{"type": "LookAtConstraint",
        "sources": [{"weight": 1}, {"weight": -1}]}]}]})");
    // The world reads from this directory, so the files are written first, and `assets` is
    // declared earlier so that it outlives the world.
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/Ok.json"));
    auto* pc = GameObject::Find("Hint")->GetComponent<PositionConstraint>();
    ASSERT_EQ(pc->sourceCount(), 1);
    EXPECT_EQ(pc->sources[0].sourceTransform.get(), GameObject::Find("Hero")->transform());
    EXPECT_EQ(pc->sources[0].weight, 2.0f);
    EXPECT_FALSE(pc->constraintActive);
    EXPECT_EQ(pc->weight, 0.5f);
    EXPECT_EQ(pc->translationOffset, Vector3(0, 1, 0));
    EXPECT_FALSE(pc->affectZ);

    ContentErrors errors;
    EXPECT_FALSE(w.rt().module<SceneLoader>()->LoadNowByPath("Scenes/Bad.json", &errors));
    // The first source has no sourceTransform and still brings no error. The negative weight is
    // the single fault, and the path names it by its zero-based index, 1.
    ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
    EXPECT_EQ(errors[0].path, "/objects/0/components/0/sources/1/weight");
    EXPECT_NE(errors[0].message.find("LookAtConstraint on \"Eye\""), std::string::npos) << errors[0].message;
}

}  // namespace
