/*
 * Loads puppets from scene files and checks what the loader makes of them. The first test reads a
 * ragdoll whose muscles are listed by hand, compares the loaded values and then moves the animated
 * side to see the bodies follow. The second loads characters whose ragdolls are built for them,
 * and copies one while it is live. The last writes small broken scenes to a temporary folder, one
 * fault at a time, and matches the reported path and message; it ends with a sound scene made from
 * the same pieces, to show that the faults alone cause the failures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/puppet/PuppetBehaviour.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/puppet/PuppetTestRig.h"

using namespace engine;
using namespace zorvan::test::puppet;
using zorvan::test::Fixture;
using zorvan::test::TempDir;
using zorvan::test::TestWorld;

namespace {

// Gives null both when no object has the name and when the object has no Puppet, so one null check
// by the caller covers both.
Puppet* PuppetOn(const char* name) {
    GameObject* go = GameObject::Find(name);
    return go ? go->GetComponent<Puppet>() : nullptr;
}

TEST(PuppetContent, HandDescribedRagdollFollowsItsTargets) {
    TestWorld w(Fixture("puppet"));
    ASSERT_TRUE(w.Load("Scenes/Dummy.json"));
    Puppet* p = PuppetOn("Dummy");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->muscles.size(), 2u);
    EXPECT_EQ(p->muscles[1].name, "Thigh");
    EXPECT_FLOAT_EQ(p->muscles[1].muscleWeight, 0.8f);
    EXPECT_FLOAT_EQ(p->killSettings.killDuration, 0.5f);
    EXPECT_FLOAT_EQ(p->killSettings.deadMuscleWeight, 0.2f);
    EXPECT_TRUE(p->killSettings.freezePermanently);
    // Compared with a default-built settings object rather than a number, so the check still holds
    // when the default changes.
    EXPECT_FLOAT_EQ(p->killSettings.deadMuscleDamper, PuppetKillSettings{}.deadMuscleDamper);
    EXPECT_EQ(GameObject::Find("Dummy")->GetComponent<PuppetBehaviour>()->puppet.get(), p);

    Transform* anim = p->transform()->Find("Anim");
    Transform* thighTarget = p->muscles[1].target.get();
    Rigidbody* thigh = p->muscles[1].body.get();
    ASSERT_NE(thighTarget, nullptr);
    ASSERT_NE(thigh, nullptr);
    EXPECT_EQ(thigh->gameObject()->name, "Thigh");
    EXPECT_NE(thigh->transform(), thighTarget);
    w.Frames(2);
    // The puppet gives every bone a hit receiver that knows it.
    for (auto& m : p->muscles) {
        auto* r = m.body->GetComponent<MuscleHitReceiver>();
        ASSERT_NE(r, nullptr) << m.name;
        EXPECT_EQ(r->puppet.get(), p) << m.name;
    }
    // The body may be turned against its target by a fixed amount. That turn is taken before the
    // motion starts and applied to the target again in the loop, so the angle measured there is
    // drift alone.
    const Quaternion offset = Quaternion::Inverse(thighTarget->rotation()) * thigh->transform()->rotation();
    float worst = 0.0f, worstTurn = 0.0f;
    // Moves the targets in equal small steps to 0.6 m and 30 degrees at frame 90; frame 45 stands
    // at 0.3 m and 15 degrees. The largest error of the whole run counts, so a lag that is caught
    // up by the end still fails.
    for (int f = 1; f <= 90; ++f) {
        anim->set_localPosition({0.6f * f / 90.0f, 0, 0});
        anim->set_localRotation(Quaternion::Euler(0, 30.0f * f / 90.0f, 0));
        w.Frames(1);
        worst = std::max(worst, Vector3::Distance(thigh->transform()->position(), thighTarget->position()));
        worstTurn = std::max(worstTurn, Quaternion::Angle(thighTarget->rotation() * offset, thigh->transform()->rotation()));
    }
    EXPECT_LT(worst, 0.03f);
    EXPECT_LT(worstTurn, 3.0f);
}

TEST(PuppetContent, TemplateCharactersGetTheirOwnRagdolls) {
    TestWorld w(Fixture("puppet"));
    ASSERT_TRUE(w.Load("Scenes/Crowd.json"));
    w.Frames(20);
    const int ragdollLayer = LayerMask::NameToLayer("Ragdoll");
    ASSERT_GE(ragdollLayer, 0);
    // Looks at direct children; a ragdoll built twice under one character would give 2.
    auto countRagdolls = [](Transform* root) {
        int n = 0;
        for (Transform* c : root->children()) n += c->gameObject()->name == "Ragdoll" ? 1 : 0;
        return n;
    };
    // The ancestry checks tie bodies and targets to p itself: a copy whose references still
    // pointed into the original could stand well on its targets and yet fail here. A failing
    // ASSERT leaves just this lambda, not the test.
    auto check = [&](Puppet* p, const std::string& who) {
        ASSERT_NE(p, nullptr) << who;
        ASSERT_EQ(p->muscles.size(), 11u) << who;
        EXPECT_EQ(countRagdolls(p->transform()), 1) << who;
        float worst = 0.0f;
        for (auto& m : p->muscles) {
            EXPECT_TRUE(m.body->transform()->IsChildOf(p->transform())) << who << " " << m.name;
            EXPECT_TRUE(m.target->IsChildOf(p->transform())) << who << " " << m.name;
            EXPECT_EQ(m.body->gameObject()->layer(), ragdollLayer) << who << " " << m.name;
            worst = std::max(worst, Vector3::Distance(m.body->transform()->position(), m.target->position()));
        }
        EXPECT_LT(worst, 0.03f) << who << " does not stand on its targets";
    };
    Puppet* left = PuppetOn("Left");
    Puppet* right = PuppetOn("Right");
    check(left, "left");
    check(right, "right");
    float mass = 0.0f;
    for (auto& m : left->muscles) mass += m.body->mass();
    EXPECT_NEAR(mass, 60.0f, 1e-3f);

    // A copy of a live character copies its ragdoll and does not build a second one.
    GameObject* copy = Object::Instantiate(left->gameObject(), Vector3(0, 0, 3), Quaternion::identity);
    w.Frames(20);
    Puppet* cp = copy->GetComponent<Puppet>();
    check(cp, "copy");
    for (size_t i = 0; i < cp->muscles.size(); ++i) EXPECT_NE(cp->muscles[i].body.get(), left->muscles[i].body.get());
    // Checked again because making the copy must leave the original's muscles, bodies and pose as
    // they were.
    check(left, "left after the copy");
}

// Each case puts one faulty object first in a scene and expects the load to fail with an error at
// an exact path, and nothing of the scene to stay in the world. Because the faulty object comes
// first, the expected paths start with /objects/0.
TEST(PuppetContent, FaultyPuppetsAreReportedWhereTheyAre) {
    // Objects after the first, for references.
    const std::string others = R"(,
        {"name": "T", "id": "t", "children": [{"name": "T1", "id": "t1"}]},
        {"name": "R", "id": "r", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]},
        {"name": "R1", "id": "r1", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"},
            {"type": "ConfigurableJoint", "connectedBody": {"ref": "r"}}]},
        {"name": "R2", "id": "r2", "components": [{"type": "Rigidbody"},
            {"type": "ConfigurableJoint", "connectedBody": {"ref": "loose"}}]},
        {"name": "Loose", "id": "loose", "components": [{"type": "Rigidbody"}]})";
    struct Case {
        const char* name;
        std::string first;  // the faulty object
        const char* path;
        const char* message;
    };
    const std::string good = R"({"name": "Hips", "target": {"ref": "t"}, "body": {"ref": "r"}})";
    // The second argument is pasted after the closing bracket of the muscle list, so it must bring
    // its own leading comma and becomes a sibling key of muscles.
    auto puppet = [](const std::string& muscles, const std::string& more = "") {
        return R"({"name": "P", "components": [{"type": "Puppet", "muscles": [)" + muscles + "]" + more + "}]}";
    };
    // A named muscle is reported with its name, an unnamed one by number alone: muscle 0 (Hips)
    // against muscle 1. Indexes in a path count from zero in the order written, so a PuppetRig
    // listed after the Puppet is components/1.
    const std::vector<Case> cases = {
        {"no muscles and no rig", R"({"name": "P", "components": [{"type": "Puppet"}]})", "/objects/0/components/0/muscles",
         "Puppet: no muscles"},
        {"muscle without a body", puppet(R"({"name": "Hips", "target": {"ref": "t"}})"), "/objects/0/components/0/muscles/0/body",
         "muscle 0 (Hips) has no body"},
        {"muscle without a target", puppet(good + R"(, {"body": {"ref": "r1"}})"), "/objects/0/components/0/muscles/1/target",
         "muscle 1 has no target"},
        {"target inside the ragdoll", puppet(R"({"target": {"ref": "r"}, "body": {"ref": "r"}})"),
         "/objects/0/components/0/muscles/0/target", "the target is part of the ragdoll"},
        {"two muscles on one body", puppet(good + R"(, {"target": {"ref": "t1"}, "body": {"ref": "r"}})"),
         "/objects/0/components/0/muscles/1/body", "uses the body of muscle 0"},
        {"joint to a body outside the puppet", puppet(R"({"target": {"ref": "t"}, "body": {"ref": "r2"}})"),
         "/objects/0/components/0/muscles/0/body", "its joint connects to a body that is not a muscle"},
        {"pin weight out of range", puppet(good, R"(, "pinWeight": 2)"), "/objects/0/components/0/pinWeight",
         "pinWeight must lie in 0..1"},
        {"unknown muscle key", puppet(R"({"target": {"ref": "t"}, "body": {"ref": "r"}, "bone": 1})"),
         "/objects/0/components/0/muscles/0/bone", "unknown key \"bone\" of muscle (expected one of name, target, body, pinWeight, muscleWeight)"},
        {"unknown kill settings key", puppet(good, R"(, "killSettings": {"freeze": true})"),
         "/objects/0/components/0/killSettings/freeze", "unknown key \"freeze\" of kill settings"},
        {"kill settings that are not an object", puppet(good, R"(, "killSettings": 3)"), "/objects/0/components/0/killSettings",
         "expected kill settings {killDuration, deadMuscleWeight"},
        {"kill settings of the wrong type", puppet(good, R"(, "killSettings": {"killDuration": "slow"})"),
         "/objects/0/components/0/killSettings/killDuration", "expected a number"},
        {"rig on an incomplete skeleton",
         R"({"name": "P", "components": [{"type": "Puppet"}, {"type": "PuppetRig"}], "children": [{"name": "Hips"}]})",
         "/objects/0/components/1/targetRoot", "the target skeleton has no Spine, Head, UpperArm.L"},
        {"rig and listed muscles", R"({"name": "P", "components": [{"type": "Puppet", "muscles": [)" + good +
                                       R"(]}, {"type": "PuppetRig", "targetRoot": {"ref": "t"}}]})",
         "/objects/0/components/0/muscles", "a PuppetRig builds the muscles"},
        {"rig on an unknown layer", R"({"name": "P", "components": [{"type": "PuppetRig", "layer": "Nope", "targetRoot": {"ref": "t"}}]})",
         "/objects/0/components/0/layer", "no layer named \"Nope\""},
        {"behaviour without a puppet", R"({"name": "B", "components": [{"type": "PuppetBehaviour"}]})",
         "/objects/0/components/0/puppet", "no Puppet on this object or a parent"},
    };
    for (const Case& c : cases) {
        TempDir assets;
        assets.Write("Scenes/Bad.json", R"({"objects": [)" + c.first + others + "]}");
        TestWorld w(assets.path());
        ContentErrors errors;
        EXPECT_FALSE(w.rt().module<SceneLoader>()->LoadNowByPath("Scenes/Bad.json", &errors)) << c.name;
        bool found = false;
        // Path and file must match exactly, the message just in part, so the wording around the
        // expected text is free to change.
        for (auto& e : errors)
            if (e.path == c.path && e.message.find(c.message) != std::string::npos && e.file == "Scenes/Bad.json") found = true;
        EXPECT_TRUE(found) << c.name << ": wanted " << c.path << " \"" << c.message << "\", got\n" << FormatErrors(errors);
        // The rig case reports every missing bone in one message; the others one fault each.
        EXPECT_LE(errors.size(), 2u) << c.name << "\n" << FormatErrors(errors);
        EXPECT_EQ(GameObject::Find("P"), nullptr) << c.name << ": a faulty scene keeps nothing";
    }

    // The faults above are each alone: the same objects with a sound puppet load.
    TempDir assets;
    // This is the control for the table: if the shared objects were broken themselves, the cases
    // above would fail to load for the wrong reason.
    assets.Write("Scenes/Good.json", R"({"objects": [)" + puppet(good + R"(, {"target": {"ref": "t1"}, "body": {"ref": "r1"}})") +
                                         others + "]}");
    TestWorld w(assets.path());
    EXPECT_TRUE(w.Load("Scenes/Good.json"));
}

}  // namespace
