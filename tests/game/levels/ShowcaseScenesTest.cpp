// The feature showcases play their scripted inputs headless without a warning, and end as their
// inputs make them: the switch's sets both off, both fists recorded and taking turns, the spills
// on the table and none on the drain.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/InputScript.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::TestWorld;

namespace {

const std::string kAssets = std::string(ZORVAN_SOURCE_DIR) + "/Assets";

bool Active(const char* name) {
    GameObject* go = GameObject::Find(name);
    return go && go->activeInHierarchy();
}

TEST(ShowcaseScenes, EachPlaysItsInputCleanlyAndEndsAsItShows) {
    const struct Case {
        const char* name;
        std::function<void()> check;  // at 6 s
    } cases[] = {
        {"Switch",
         [] {
             // Find sees only active objects: OFF left both sets off.
             for (const char* go : {"Red1", "Red2", "Red3", "Green1", "Green2", "Green3"}) EXPECT_FALSE(Active(go)) << go;
         }},
        {"Punch",
         [] {
             EXPECT_FALSE(Active("LeftPoint")) << "a recorded hand's handle is switched off";
             EXPECT_FALSE(Active("RightPoint"));
             ASSERT_TRUE(Active("LeftHand") && Active("RightHand"));
         }},
        {"Spill",
         [] {
             GameObject* go = GameObject::Find("Spills");
             ASSERT_TRUE(go);
             std::vector<Particle> marks;
             go->GetComponent<ParticleSystem>()->GetParticles(marks);
             EXPECT_GT(marks.size(), 20u);
             for (const Particle& m : marks) EXPECT_LT(m.position.x, 1.0f) << "a spill left on the drain";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w(kAssets);
        ASSERT_TRUE(w.Load(std::string("Scenes/Showcase/") + c.name + ".json"));
        InputScript script;
        std::string error;
        ASSERT_TRUE(LoadInputScript(kAssets + "/Scenes/Showcase/" + c.name + ".input.txt", script, error)) << error;
        w.rt().module<InputScriptPlayer>()->Play(std::move(script));
        w.Seconds(6.0);
        for (const LogEntry& e : w.log.entries) EXPECT_EQ(e.type, LogType::Log) << e.message;
        c.check();
    }
}

// The fists, once both are recorded, never rest together for long: one of them is always on its way.
TEST(ShowcaseScenes, ThePunchingFistsKeepTakingTurns) {
    TestWorld w(kAssets);
    ASSERT_TRUE(w.Load("Scenes/Showcase/Punch.json"));
    InputScript script;
    std::string error;
    ASSERT_TRUE(LoadInputScript(kAssets + "/Scenes/Showcase/Punch.input.txt", script, error)) << error;
    w.rt().module<InputScriptPlayer>()->Play(std::move(script));
    w.Seconds(2.2);
    Transform* left = GameObject::Find("LeftHand")->transform();
    Transform* right = GameObject::Find("RightHand")->transform();
    // Where each fist's path starts and ends: its place beside the body.
    const Vector3 leftRest(-1, 0, 0), rightRest(1, 0, 0);
    int leftTurns = 0, rightTurns = 0;
    bool leftOut = false, rightOut = false;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        w.Frames(1);
        const bool l = Vector3::Distance(left->localPosition(), leftRest) > 0.05f;
        const bool r = Vector3::Distance(right->localPosition(), rightRest) > 0.05f;
        EXPECT_FALSE(l && r) << "both fists out at frame " << frame;
        leftTurns += l && !leftOut;
        rightTurns += r && !rightOut;
        leftOut = l;
        rightOut = r;
    }
    EXPECT_GE(rightTurns, 3);
    EXPECT_GE(leftTurns, 3);
    EXPECT_LE(std::abs(leftTurns - rightTurns), 1) << "they alternate";
}

}  // namespace
