/*
 * Checks a solver that turns one bone so that a chosen local axis points at a target, whatever the
 * rotation of the bone and its parent. MakeRig builds parent, bone and target, and AimedAxis reads
 * back the direction the bone ends up with. Order within a frame matters: the pose writer sets the
 * bone in Update, the solver aims from that pose, and the probe reads the result in LateUpdate.
 * The last test covers loading from a scene, where a bad value must give one error at its path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ik/AimSolver.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::TempDir;
using zorvan::test::TestWorld;

namespace {

// Plays the part of the animator: writes the bone's pose every frame in Update.
class PoseWriter final : public Behaviour {
public:
    // To be set before the next frame runs, since Update writes through it.
    Transform* bone = nullptr;
    Quaternion pose;
    void Update() override { bone->set_localRotation(pose); }
};

// What game code sees in LateUpdate.
class LateProbe final : public Behaviour {
public:
    Transform* bone = nullptr;
    Vector3 axis{0, 0, 1};
    // World direction of the axis at the latest LateUpdate, kept for the test to read after the
    // frame.
    Vector3 seen;
    void LateUpdate() override { seen = bone->rotation() * axis; }
};

void ExpectDirection(Vector3 got, Vector3 want, const std::string& label) {
    // Compares by angle, in degrees, so the lengths of the vectors do not matter.
    EXPECT_LT(Vector3::Angle(got, want), 0.05f) << label << ": got " << got << ", want " << want;
}

// Gives the aimed axis in world space. An unset bone means the solver's own transform, and the
// axis is normalised because one case uses (0, 0, 3).
Vector3 AimedAxis(AimSolver* s) {
    Transform* b = s->bone ? s->bone.get() : s->transform();
    return b->rotation() * s->axis.normalized();
}

struct AimRig {
    GameObject* parent;
    GameObject* bone;
    GameObject* target;
    AimSolver* solver;
};

// The solver sits on the parent, so its own transform and the bone differ and a mix-up would show.
// The bone has no local offset, so its world position is parentPos. Weight and clamp stay at their
// defaults until a test sets them.
AimRig MakeRig(TestWorld& w, Vector3 parentPos, Vector3 parentEuler, Vector3 boneEuler, Vector3 axis, Vector3 targetPos) {
    AimRig r;
    r.parent = w.Create("Chest");
    r.parent->transform()->set_position(parentPos);
    r.parent->transform()->set_eulerAngles(parentEuler);
    r.bone = w.Create("Neck", r.parent->transform());
    r.bone->transform()->set_localPosition(Vector3::zero);
    r.bone->transform()->set_localEulerAngles(boneEuler);
    r.target = w.Create("Target");
    r.target->transform()->set_position(targetPos);
    r.solver = r.parent->AddComponent<AimSolver>();
    r.solver->bone = Ref<Transform>(r.bone->transform());
    r.solver->target = Ref<Transform>(r.target->transform());
    r.solver->axis = axis;
    return r;
}

TEST(AimSolver, TurnsTheBoneAxisTowardTheTarget) {
    const float s45 = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Vector3 parentPos, parentEuler, boneEuler, axis, target;
        float weight, clamp;
        Vector3 expected;
    };
    // The clamp comes before the weight: a 90 degree turn with clamp 60 and weight 0.5 ends at 30
    // degrees, (0.5, 0, 0.866), where weighting first would give 45. The aim starts from the
    // bone's position: from (1, 0, 0) to (1, 3, 4) is (0, 3, 4), hence (0, 0.6, 0.8).
    const std::vector<Case> cases = {
        {"straight ahead", {}, {}, {}, {0, 0, 1}, {0, 0, 5}, 1, 180, {0, 0, 1}},
        {"to the right", {}, {}, {}, {0, 0, 1}, {5, 0, 0}, 1, 180, {1, 0, 0}},
        {"straight up", {}, {}, {}, {0, 0, 1}, {0, 5, 0}, 1, 180, {0, 1, 0}},
        {"right behind (half turn)", {}, {}, {}, {0, 0, 1}, {0, 0, -5}, 1, 180, {0, 0, -1}},
        {"diagonal", {}, {}, {}, {0, 0, 1}, {3, 4, 0}, 1, 180, {0.6f, 0.8f, 0}},
        {"half weight goes half way", {}, {}, {}, {0, 0, 1}, {5, 0, 0}, 0.5f, 180, {s45, 0, s45}},
        {"zero weight keeps the pose", {}, {}, {}, {0, 0, 1}, {5, 0, 0}, 0, 180, {0, 0, 1}},
        {"clamped to 30 degrees", {}, {}, {}, {0, 0, 1}, {5, 0, 0}, 1, 30, {0.5f, 0, 0.8660254f}},
        {"weight scales the clamped turn", {}, {}, {}, {0, 0, 1}, {5, 0, 0}, 0.5f, 60, {0.5f, 0, 0.8660254f}},
        // Local axis and parent rotation must be composed, and the bone's own position used.
        {"rotated parent, x axis, offset bone", {1, 0, 0}, {0, 90, 0}, {0, 0, 0}, {1, 0, 0}, {1, 3, 4}, 1, 180, {0, 0.6f, 0.8f}},
        {"rotated bone, y axis", {0, 2, 0}, {0, 0, 0}, {30, 40, 50}, {0, 1, 0}, {0, 2, -7}, 1, 180, {0, 0, -1}},
        {"unnormalised axis", {}, {}, {}, {0, 0, 3}, {0, -2, 0}, 1, 180, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        TestWorld w;
        AimRig r = MakeRig(w, c.parentPos, c.parentEuler, c.boneEuler, c.axis, c.target);
        r.solver->weight = c.weight;
        r.solver->clampDegrees = c.clamp;
        const Vector3 boneBefore = r.bone->transform()->position();
        w.Frames(1);
        ExpectDirection(AimedAxis(r.solver), c.expected, c.name);
        EXPECT_TRUE(Approximately(r.bone->transform()->position(), boneBefore, 1e-5f)) << c.name << ": only turns";
        // A second and later frame must not turn it further.
        w.Frames(5);
        // With no animator to reset the bone, a solver that built on its own last result would
        // creep on: at half weight from 45 degrees to 67.5 in the second frame.
        ExpectDirection(AimedAxis(r.solver), c.expected, std::string(c.name) + " after more frames");
    }
}

TEST(AimSolver, StartsFromTheAnimatedPoseEveryFrame) {
    TestWorld w;
    // The target is straight ahead and the pose points a quarter turn to the right, so weight 0.5
    // must land at 45 degrees in each of the ten frames and not drift toward the target.
    AimRig r = MakeRig(w, {}, {}, {}, {0, 0, 1}, {0, 0, 5});
    auto* anim = r.parent->AddComponent<PoseWriter>();
    anim->bone = r.bone->transform();
    anim->pose = Quaternion::Euler(0, 90, 0);  // the animation points the axis along +x
    auto* probe = r.parent->AddComponent<LateProbe>();
    probe->bone = r.bone->transform();
    r.solver->weight = 0.5f;
    const float s45 = std::sqrt(0.5f);
    for (int i = 0; i < 10; ++i) {
        w.Frames(1);
        ExpectDirection(AimedAxis(r.solver), {s45, 0, s45}, "half way from the animated pose, frame " + std::to_string(i));
        // Holds only if the solver runs after Update and before LateUpdate; any later and the
        // probe would see the raw pose along +x.
        ExpectDirection(probe->seen, {s45, 0, s45}, "LateUpdate sees the aimed pose");
    }
    // The animation changes: the aim follows from the new pose.
    anim->pose = Quaternion::Euler(0, -90, 0);
    w.Frames(1);
    ExpectDirection(AimedAxis(r.solver), {-s45, 0, s45}, "after the animation turned");
}

TEST(AimSolver, DisabledLeavesTheBoneAlone) {
    TestWorld w;
    AimRig r = MakeRig(w, {}, {}, {10, 20, 0}, {0, 0, 1}, {5, 0, 0});
    // Switched off before a frame has run, so the rotation can be compared exactly.
    r.solver->set_enabled(false);
    const Quaternion before = r.bone->transform()->localRotation();
    w.Frames(3);
    EXPECT_EQ(r.bone->transform()->localRotation(), before);

    // With an animation playing, a disabled solver shows exactly the animated pose.
    auto* anim = r.parent->AddComponent<PoseWriter>();
    anim->bone = r.bone->transform();
    anim->pose = Quaternion::Euler(0, 45, 0);
    r.solver->set_enabled(true);
    w.Frames(2);
    ExpectDirection(AimedAxis(r.solver), {1, 0, 0}, "enabled");
    r.solver->set_enabled(false);
    // One frame is enough: the pose writer sets the rotation anew in Update and nothing turns it
    // afterwards.
    w.Frames(1);
    EXPECT_TRUE(Approximately(r.bone->transform()->localRotation(), anim->pose.normalized(), 1e-6f));
}

TEST(AimSolver, MissingTargetOrBoneDoesNothingAndLogsNothing) {
    TestWorld w;
    AimRig r = MakeRig(w, {}, {}, {0, 30, 0}, {0, 0, 1}, {5, 0, 0});
    const Quaternion before = r.bone->transform()->localRotation();
    // The solver keeps its reference to the destroyed target; it must then leave the bone as it is
    // and log no error.
    Object::DestroyImmediate(r.target);
    w.Frames(2);
    EXPECT_EQ(r.bone->transform()->localRotation(), before);
    for (auto& e : w.log.entries) EXPECT_NE(e.type, LogType::Error) << e.message;

    // No bone given: the solver's own object is the bone.
    GameObject* head = w.Create("Head");
    GameObject* look = w.Create("Look");
    look->transform()->set_position({0, 0, -3});
    auto* s = head->AddComponent<AimSolver>();
    s->target = Ref<Transform>(look->transform());
    w.Frames(1);
    // The axis is not set here, so this also relies on its default pointing along forward. The
    // target lies behind, which asks for a half turn.
    ExpectDirection(head->transform()->forward(), {0, 0, -1}, "own transform");
}

TEST(AimSolver, SceneContentIsChecked) {
    struct Case {
        const char* name;
        const char* component;
        const char* path;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"zero axis", R"({"type": "AimSolver", "axis": [0, 0, 0]})", "/objects/0/components/0/axis", "axis must not be zero"},
        {"weight above 1", R"({"type": "AimSolver", "weight": 1.5})", "/objects/0/components/0/weight", "weight must lie in 0..1"},
        {"negative clamp", R"({"type": "AimSolver", "clampDegrees": -5})", "/objects/0/components/0/clampDegrees", "clampDegrees"},
        {"wrong type", R"({"type": "AimSolver", "axis": "up"})", "/objects/0/components/0/axis", "expected an array of 3 numbers"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, as they all write the same file name.
        TempDir assets;
        assets.Write("Scenes/Aim.json",
                     std::string(R"({"objects": [{"name": "Head", "components": [)") + c.component + "]}]}");
        TestWorld w(assets.path());
        ContentErrors errors;
        EXPECT_FALSE(w.rt().module<SceneLoader>()->LoadNowByPath("Scenes/Aim.json", &errors)) << c.name;
        // Checked before errors[0] is read, and it also rules out follow-up errors from a single
        // bad value.
        ASSERT_EQ(errors.size(), 1u) << c.name << "\n" << FormatErrors(errors);
        EXPECT_EQ(errors[0].file, "Scenes/Aim.json") << c.name;
        EXPECT_EQ(errors[0].path, c.path) << c.name;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << c.name << ": " << errors[0].message;
    }

    TempDir assets;
    // The reference goes by the id "t", not by the name, and must resolve to that object's
    // Transform.
    assets.Write("Scenes/Aim.json", R"({"objects": [
        {"name": "Target", "id": "t", "position": [0, 0, 4]},
        {"name": "Head", "components": [{"type": "AimSolver", "target": {"ref": "t"}, "axis": [0, 0, 1], "weight": 0.5}]}]})");
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/Aim.json"));
    auto* s = GameObject::Find("Head")->GetComponent<AimSolver>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->target.get(), GameObject::Find("Target")->transform());
    EXPECT_FLOAT_EQ(s->weight, 0.5f);
}

}  // namespace
