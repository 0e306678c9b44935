// The scene switch: a callback hides one list, a switch flips two lists against each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Features/CallbackData.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Transform.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TempDir;
using zorvan::test::TestWorld;

namespace {

// "Switch": "A" and "B" on the disable list, "B" and "C" on the enable list. "Plain": "A" against
// "C". "Empty" has no lists.
const char* kScene = R"({"objects": [
  {"id": "a", "name": "A"}, {"id": "b", "name": "B"}, {"id": "c", "name": "C", "active": false},
  {"name": "Switch", "components": [{"type": "CallbackData",
     "listOfDisableObjects": [{"ref": "a"}, {"ref": "b"}], "listOfEnableObjects": [{"ref": "b"}, {"ref": "c"}],
     "_increaseSpeedValue": 1.5, "_instantDieWhenNoEnergy": false}]},
  {"name": "Plain", "components": [{"type": "CallbackData",
     "listOfDisableObjects": [{"ref": "a"}], "listOfEnableObjects": [{"ref": "c"}]}]},
  {"name": "Empty", "components": [{"type": "CallbackData"}]}
]})";

// Writes the active flags of A, B and C as three digits, so "110" means C alone is hidden. The
// search includes inactive objects, because C starts out inactive. An object that is not found
// also reads as 0.
std::string States() {
    std::string s;
    for (const char* name : {"A", "B", "C"}) {
        GameObject* go = nullptr;
        for (Transform* t : Object::FindObjectsOfType<Transform>(true))
            if (t->gameObject()->name == name) go = t->gameObject();
        s += go && go->activeSelf() ? "1" : "0";
    }
    return s;
}

TEST(CallbackData, CallbacksAndSwitchesSetTheListsInOrder) {
    struct Case {
        const char* what;
        const char* object;
        // Calls run in the order given. OnCallback takes no argument, which the empty braces stand
        // for.
        std::vector<std::pair<std::string, OpArg>> calls;  // operation, argument
        const char* expected;                              // A, B, C active
    };
    // OnSwitch sets the disable list first and the enable list second, and B, on both, shows the
    // order. On: A and B go off, then B and C on, giving 011; the reverse order would give 001.
    // Off: A and B go on, then B and C off, giving 100 and not 110.
    const std::vector<Case> cases = {
        {"as loaded", "Switch", {}, "110"},
        {"callback hides the disable list", "Switch", {{"OnCallback", {}}}, "000"},
        {"switch on: B, on both lists, ends as the enable list says", "Switch", {{"OnSwitch", true}}, "011"},
        {"switch off: B ends hidden, again by the enable list", "Switch", {{"OnSwitch", false}}, "100"},
        {"on then off with separate lists restores both", "Plain", {{"OnSwitch", true}, {"OnSwitch", false}}, "110"},
        {"on with separate lists", "Plain", {{"OnSwitch", true}}, "011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case loads the scene afresh and so starts from 110. The folder is declared before
        // the world, so it is removed after the world is gone.
        TempDir assets;
        assets.Write("Scenes/Switch.json", kScene);
        TestWorld w(assets.path());
        ASSERT_TRUE(w.Load("Scenes/Switch.json"));
        auto* sw = GameObject::Find(c.object)->GetComponent<CallbackData>();
        // The operations are called by name with an argument, the way a scene event reaches them.
        // The assertion catches a name the component does not offer, which would otherwise look
        // like a call without effect.
        for (const auto& [op, arg] : c.calls) ASSERT_TRUE(SceneEvent::CallOperation(sw, op, arg));
        EXPECT_EQ(States(), c.expected);
    }
}

TEST(CallbackData, EmptyListsDoNothingAndTheSettingsComeFromTheScene) {
    TempDir assets;
    assets.Write("Scenes/Switch.json", kScene);
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/Switch.json"));
    auto* empty = GameObject::Find("Empty")->GetComponent<CallbackData>();
    // These calls are made directly on the component. With no lists to set, the three objects must
    // keep their loaded states.
    empty->OnCallback();
    empty->OnSwitch(true);
    empty->OnSwitch(false);
    EXPECT_EQ(States(), "110");
    EXPECT_FLOAT_EQ(empty->IncreaseSpeedValue(), 1.0f) << "default";
    EXPECT_TRUE(empty->InstantDieWhenNoEnergy()) << "default";
    auto* sw = GameObject::Find("Switch")->GetComponent<CallbackData>();
    // The scene sets 1.5 and false, both different from the defaults of 1 and true, so a setting
    // that was not read would show.
    EXPECT_FLOAT_EQ(sw->IncreaseSpeedValue(), 1.5f);
    EXPECT_FALSE(sw->InstantDieWhenNoEnergy());
    // Missing lists are a valid setup: neither the loading nor the calls may log anything.
    EXPECT_TRUE(w.log.entries.empty());
}

}  // namespace
