/*
 * Checks delayed calls made by operation name, along with cancelling and querying them. The
 * callers registered here expose operations that write lines into the shared journal, many tagged
 * with the frame number, and the tests step a world at 60 frames per second and compare those
 * lines. A delay thus turns into an exact frame, 0.5 s being frame 30. Further cases cover
 * overridden operations, unknown names, destroyed targets and calls that throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "tests/engine/core/CoreTestTypes.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::CountOf;
using zorvan::test::Hook;
using zorvan::test::IndexOf;
using zorvan::test::Journal;
using zorvan::test::Note;
using zorvan::test::Recorder;
using Entries = std::vector<std::string>;

namespace {

// Tags an entry with the frame it was written in, as "@3", so one string comparison checks both
// what ran and when.
std::string Frame() { return "@" + std::to_string(Time::frameCount()); }

// Has to be registered before use: Invoke finds operations by the names given to op, and a name
// that isn't there is refused.
class Caller : public Behaviour {
public:
    void Fire() { Note(name() + ".Fire" + Frame()); }
    void Other() { Note(name() + ".Other" + Frame()); }
    virtual void Speak() { Note("base speaks"); }
    void Chain() {
        Note("chain" + Frame());
        Invoke("Fire", 0.0f);
    }
    void Explode() { throw std::runtime_error("bang"); }
    static void Register() {
        RegisterType<Caller, Behaviour>("InvokeTestCaller", [](TypeBuilder<Caller>& t) {
            // Speak is registered as a pointer to a virtual member, so calling through it still
            // dispatches to an override in a derived class.
            t.op("Fire", &Caller::Fire)
                .op("Other", &Caller::Other)
                .op("Speak", &Caller::Speak)
                .op("Chain", &Caller::Chain)
                .op("Explode", &Caller::Explode);
        });
    }
};

// Registers its own operation under a name its base already has.
class LoudCaller : public Caller {
public:
    void LoudFire() { Note("loud fire"); }
    static void Register() {
        RegisterType<LoudCaller, Caller>("InvokeTestLoudCaller",
                                         [](TypeBuilder<LoudCaller>& t) { t.op("Fire", &LoudCaller::LoudFire); });
    }
};

// Overrides a virtual its base registered; registers nothing itself.
class PoliteCaller : public Caller {
public:
    void Speak() override { Note("override speaks"); }
    static void Register() { RegisterType<PoliteCaller, Caller>("InvokeTestPoliteCaller"); }
};

class InvokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        zorvan::test::RegisterCoreTestTypes();
        Caller::Register();
        LoudCaller::Register();
        PoliteCaller::Register();
        Journal().clear();
        go = w.Create("x");
        go->AddComponent<Recorder>();
        caller = go->AddComponent<Caller>();
        // Drops the Awake and OnEnable entries the Recorder wrote while being added.
        Journal().clear();
    }
    zorvan::test::TestWorld w;
    GameObject* go = nullptr;
    Caller* caller = nullptr;
};

TEST_F(InvokeTest, ZeroDelayFiresThisFrameAfterUpdate) {
    caller->Invoke("Fire", 0.0f);  // before the first frame
    auto* h = go->AddComponent<Hook>();
    // Scheduled from inside the Update of frame 3, the call must still run in frame 3, between
    // that frame's Update and LateUpdate.
    h->onUpdate = [this](Hook&) {
        if (Time::frameCount() == 3) caller->Invoke("Fire", 0.0f);
    };
    w.Frames(4);
    EXPECT_EQ(zorvan::test::EntriesStartingWith("x.Fire"), (Entries{"x.Fire@1", "x.Fire@3"}));
    EXPECT_LT(IndexOf("x.Update@3"), IndexOf("x.Fire@3"));
    EXPECT_LT(IndexOf("x.Fire@3"), IndexOf("x.LateUpdate@3"));
}

TEST_F(InvokeTest, DelayedCallFiresInTheFrameItFallsDue) {
    caller->Invoke("Fire", 0.5f);  // time 0: due at 30/60 s
    EXPECT_TRUE(caller->IsInvoking("Fire"));
    EXPECT_TRUE(caller->IsInvoking());
    // Frame 29 is at 29/60 s, just short of 0.5 s. The second batch passes frame 30 and runs one
    // more frame, where the call must not repeat.
    w.Frames(29);
    EXPECT_TRUE(zorvan::test::EntriesStartingWith("x.Fire").empty());
    w.Frames(2);
    EXPECT_EQ(zorvan::test::EntriesStartingWith("x.Fire"), Entries{"x.Fire@30"});
    EXPECT_FALSE(caller->IsInvoking("Fire"));
    EXPECT_FALSE(caller->IsInvoking());
}

TEST_F(InvokeTest, InvokeRepeatingFiresAtTheDelayThenEveryPeriod) {
    caller->InvokeRepeating("Fire", 0.25f, 0.5f);
    // 0.25 s is frame 15 and the 0.5 s period is 30 frames, giving 15, 45 and 75; the next would
    // be 105, past the 80 run here.
    w.Frames(80);
    EXPECT_EQ(zorvan::test::EntriesStartingWith("x.Fire"), (Entries{"x.Fire@15", "x.Fire@45", "x.Fire@75"}));
    EXPECT_TRUE(caller->IsInvoking("Fire"));
}

TEST_F(InvokeTest, CallsScheduledByACallWaitForTheNextFrame) {
    caller->Invoke("Chain", 0.0f);
    // Chain runs in frame 1 and asks for Fire with no delay. If that ran in the same pass, an
    // operation that schedules itself could keep a frame from ever ending.
    w.Frames(3);
    EXPECT_EQ(zorvan::test::EntriesStartingWith("chain"), Entries{"chain@1"});
    EXPECT_EQ(zorvan::test::EntriesStartingWith("x.Fire"), Entries{"x.Fire@2"});
}

TEST_F(InvokeTest, CancelInvokeByNameAndAll) {
    struct Case {
        const char* what;
        void (*cancel)(Caller*);
        bool fireLeft, otherLeft;
    };
    const std::vector<Case> cases = {
        {"by name", [](Caller* c) { c->CancelInvoke("Fire"); }, false, true},
        {"another name", [](Caller* c) { c->CancelInvoke("Speak"); }, true, true},
        {"all", [](Caller* c) { c->CancelInvoke(); }, false, false},
    };
    for (const Case& c : cases) {
        // A world of its own starts the frame count afresh for each case, which the b.Fire@30
        // check relies on.
        zorvan::test::TestWorld world;
        Journal().clear();
        Caller* k = world.Create("k")->AddComponent<Caller>();
        Caller* bystander = world.Create("b")->AddComponent<Caller>();
        k->InvokeRepeating("Fire", 0.0f, 0.25f);
        k->Invoke("Other", 0.5f);
        bystander->Invoke("Fire", 0.5f);
        // One frame lets the repeating Fire run once first, so the cancel has to stop a call that
        // is already under way.
        world.Frames(1);
        c.cancel(k);
        EXPECT_EQ(k->IsInvoking("Fire"), c.fireLeft) << c.what;
        EXPECT_EQ(k->IsInvoking("Other"), c.otherLeft) << c.what;
        EXPECT_EQ(k->IsInvoking(), c.fireLeft || c.otherLeft) << c.what;
        world.Frames(60);
        // A period of 0.25 s is 15 frames: one call in frame 1 and four in the next 60 make 5,
        // while a cancelled one keeps just the first.
        EXPECT_EQ(zorvan::test::EntriesStartingWith("k.Fire").size(), c.fireLeft ? 5u : 1u) << c.what;
        EXPECT_EQ(zorvan::test::EntriesStartingWith("k.Other").size(), c.otherLeft ? 1u : 0u) << c.what;
        EXPECT_EQ(CountOf("b.Fire@30"), 1u) << c.what << ": another component's calls are untouched";
    }
}

TEST_F(InvokeTest, TheMostDerivedOperationRuns) {
    auto* loud = w.Create("loud")->AddComponent<LoudCaller>();
    auto* polite = w.Create("polite")->AddComponent<PoliteCaller>();
    loud->Invoke("Fire", 0.0f);
    loud->Invoke("Other", 0.0f);  // only the base has it
    polite->Invoke("Speak", 0.0f);
    caller->Invoke("Speak", 0.0f);
    w.Frames(1);
    EXPECT_EQ(CountOf("loud fire"), 1u);
    EXPECT_EQ(CountOf("loud.Fire@1"), 0u);
    EXPECT_EQ(CountOf("loud.Other@1"), 1u);
    EXPECT_EQ(CountOf("override speaks"), 1u);
    EXPECT_EQ(CountOf("base speaks"), 1u);
}

TEST_F(InvokeTest, UnknownOperationIsLoggedAndNotScheduled) {
    caller->Invoke("Nope", 0.0f);
    caller->InvokeRepeating("AlsoNope", 0.0f, 1.0f);
    EXPECT_FALSE(caller->IsInvoking());
    EXPECT_TRUE(w.log.Contains("Trying to Invoke method: InvokeTestCaller.Nope couldn't be called."));
    EXPECT_TRUE(w.log.Contains("Trying to Invoke method: InvokeTestCaller.AlsoNope couldn't be called."));
    // Two more frames add no entries: the refusal is logged once, when the call is asked for.
    w.Frames(2);
    EXPECT_EQ(w.log.entries.size(), 2u);
}

TEST_F(InvokeTest, CallsOnADestroyedComponentAreDropped) {
    struct Case {
        const char* what;
        void (*destroy)(Caller*);
    };
    const std::vector<Case> cases = {
        {"component destroyed", [](Caller* c) { Object::Destroy(c); }},
        {"component destroyed at once", [](Caller* c) { Object::DestroyImmediate(c); }},
        {"object destroyed", [](Caller* c) { Object::Destroy(c->gameObject()); }},
    };
    for (const Case& c : cases) {
        zorvan::test::TestWorld world;
        Journal().clear();
        Caller* k = world.Create("k")->AddComponent<Caller>();
        k->Invoke("Fire", 0.25f);
        k->InvokeRepeating("Other", 0.25f, 0.25f);
        // The destroy comes while both calls, due at frame 15, are still waiting.
        world.Frames(1);
        c.destroy(k);
        world.Frames(60);
        EXPECT_TRUE(Journal().empty()) << c.what << ": " << ::testing::PrintToString(Journal());
        // The waiting calls must be gone from the queue, not kept there and skipped.
        EXPECT_EQ(world.rt().invokes().count(), 0u) << c.what;
        EXPECT_EQ(world.log.entries.size(), 0u) << c.what;
    }
}

TEST_F(InvokeTest, AFailingRepeatedCallIsLoggedAndKeepsRepeating) {
    caller->InvokeRepeating("Explode", 0.0f, 0.5f);
    // The calls fall in frame 1 and about 30 frames later, so 31 frames hold two failures.
    w.Frames(31);
    EXPECT_EQ(w.log.Count("Exception in InvokeTestCaller.delayed call on \"x\": bang"), 2u)
        << ::testing::PrintToString(w.log.Messages());
    EXPECT_TRUE(caller->IsInvoking("Explode"));
}

}  // namespace
