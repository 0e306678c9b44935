/*
 * Pins down when component callbacks run, from Awake and OnEnable through Start and the per-frame
 * updates to OnDisable. A Recorder writes its callbacks into the shared journal under its object's
 * name, a Hook runs test code from inside a callback, and the tests compare the journal after
 * changing state or stepping frames. Frames last 1/60 s and fixed steps 0.02 s, so frame 1 has no
 * FixedUpdate. The order of entries matters as much as their number.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "tests/engine/core/CoreTestTypes.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::Hook;
using zorvan::test::Journal;
using zorvan::test::Recorder;
using Entries = std::vector<std::string>;

namespace {

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        zorvan::test::RegisterCoreTestTypes();
        // The journal is shared between tests while seen_ starts at 0 in each new fixture, so the
        // journal has to start out empty too.
        Journal().clear();
    }
    // The entries written since the last call.
    Entries Fresh() {
        // Copies the tail from seen_ on, then moves seen_ to the end. Clearing the journal after a
        // call would leave seen_ past its end, so a test must not clear it once it has used Fresh.
        Entries out(Journal().begin() + static_cast<long>(seen_), Journal().end());
        seen_ = Journal().size();
        return out;
    }
    zorvan::test::TestWorld w;
    size_t seen_ = 0;
};

TEST_F(LifecycleTest, AwakeRunsOnceOnFirstActivationEvenWhenDisabled) {
    GameObject* go = w.Create("a");
    // Off before the Recorder is added, so even Awake has to wait for the activation.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->set_enabled(false);
    EXPECT_EQ(Fresh(), Entries{}) << "nothing runs on an inactive object";

    go->SetActive(true);
    EXPECT_EQ(Fresh(), Entries{"a.Awake"}) << "Awake without OnEnable for a disabled component";

    go->SetActive(false);
    go->SetActive(true);
    w.Frames(3);
    EXPECT_EQ(Fresh(), Entries{}) << "no second Awake, and no Start or updates while disabled";

    r->set_enabled(true);
    EXPECT_EQ(Fresh(), Entries{"a.OnEnable"});
    // Three frames have passed, so this is frame 4; at 4/60 s the third fixed step, due at 0.06 s,
    // falls in it.
    w.Frames(1);
    EXPECT_EQ(Fresh(), (Entries{"a.Start", "a.FixedUpdate@4", "a.Update@4", "a.LateUpdate@4"}));
}

TEST_F(LifecycleTest, AddingToAnActiveObjectAwakesAndEnablesAtOnce) {
    GameObject* go = w.Create("a");
    go->AddComponent<Recorder>();
    EXPECT_EQ(Fresh(), (Entries{"a.Awake", "a.OnEnable"}));
}

TEST_F(LifecycleTest, EnableAndDisableFollowEffectiveChangesOnly) {
    GameObject* parent = w.Create("p");
    GameObject* child = w.Create("c", parent->transform());
    auto* r = child->AddComponent<Recorder>();
    r->perFrame = false;
    // Throws away the Awake and OnEnable of the set-up.
    Fresh();

    struct Step {
        const char* what;
        std::function<void()> act;
        Entries expected;
    };
    // The steps run in this order on one object, each starting from the state the one before left.
    // Callbacks follow enabled and active-in-hierarchy taken together, so changing one while the
    // other is off writes nothing.
    const std::vector<Step> steps = {
        {"enable when enabled", [&] { r->set_enabled(true); }, {}},
        {"disable", [&] { r->set_enabled(false); }, {"c.OnDisable"}},
        {"disable again", [&] { r->set_enabled(false); }, {}},
        {"deactivate while disabled", [&] { child->SetActive(false); }, {}},
        {"enable while inactive", [&] { r->set_enabled(true); }, {}},
        {"activate", [&] { child->SetActive(true); }, {"c.OnEnable"}},
        {"activate again", [&] { child->SetActive(true); }, {}},
        {"deactivate the parent", [&] { parent->SetActive(false); }, {"c.OnDisable"}},
        {"deactivate self under an inactive parent", [&] { child->SetActive(false); }, {}},
        {"reactivate the parent while self is off", [&] { parent->SetActive(true); }, {}},
        {"reactivate self", [&] { child->SetActive(true); }, {"c.OnEnable"}},
        {"reparent under an inactive object", [&] {
             // This object carries no Recorder, so c.OnDisable can come only from the move.
             GameObject* off = w.Create("off");
             off->SetActive(false);
             child->transform()->SetParent(off->transform());
         }, {"c.OnDisable"}},
        {"reparent to the scene root", [&] { child->transform()->SetParent(nullptr); }, {"c.OnEnable"}},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(Fresh(), s.expected) << s.what;
    }
    EXPECT_EQ(zorvan::test::CountOf("c.Awake"), 1u);
}

TEST_F(LifecycleTest, StartRunsBeforeTheFirstUpdateAndOnlyForEnabledComponents) {
    GameObject* a = w.Create("a");
    a->AddComponent<Recorder>();
    GameObject* b = w.Create("b");
    auto* rb = b->AddComponent<Recorder>();
    rb->set_enabled(false);
    Fresh();

    w.Frames(1);
    // Frame 1 is at 1/60 s, below 0.02 s, so no fixed step is due yet.
    EXPECT_EQ(Fresh(), (Entries{"a.Start", "a.Update@1", "a.LateUpdate@1"}));
    w.Frames(1);  // 2/60 s passed: the first 0.02 s fixed step comes before Update
    EXPECT_EQ(Fresh(), (Entries{"a.FixedUpdate@2", "a.Update@2", "a.LateUpdate@2"}));

    rb->set_enabled(true);
    EXPECT_EQ(Fresh(), Entries{"b.OnEnable"});
    w.Frames(1);
    const Entries frame3 = Fresh();
    // Both components finish one phase before either begins the next, and b's late Start still
    // comes before the fixed step.
    EXPECT_EQ(frame3, (Entries{"b.Start", "a.FixedUpdate@3", "b.FixedUpdate@3", "a.Update@3", "b.Update@3",
                               "a.LateUpdate@3", "b.LateUpdate@3"}));

    // Start is once per component, however often it is re-enabled.
    rb->set_enabled(false);
    rb->set_enabled(true);
    w.Frames(2);
    EXPECT_EQ(zorvan::test::CountOf("b.Start"), 1u);
    EXPECT_EQ(zorvan::test::CountOf("a.Start"), 1u);
}

TEST_F(LifecycleTest, DisabledBeforeItsFirstFrameNeverStartsUntilEnabled) {
    GameObject* a = w.Create("a");
    auto* r = a->AddComponent<Recorder>();
    r->set_enabled(false);  // enabled and disabled again before any frame
    // Having been enabled for a moment, r must not keep a pending Start that runs while it is off.
    w.Frames(2);
    EXPECT_EQ(zorvan::test::CountOf("a.Start"), 0u);
    r->set_enabled(true);
    w.Frames(1);
    EXPECT_EQ(zorvan::test::CountOf("a.Start"), 1u);
    EXPECT_LT(zorvan::test::IndexOf("a.Start"), zorvan::test::IndexOf("a.Update@3"));
}

TEST_F(LifecycleTest, UpdatesRunOnlyForEnabledComponentsOnActiveObjects) {
    GameObject* parent = w.Create("p");
    GameObject* go = w.Create("a", parent->transform());
    auto* r = go->AddComponent<Recorder>();

    // Running totals since the test began; a phase is judged by the difference, so nothing has to
    // be cleared in between.
    auto counts = [] {
        return std::vector<size_t>{zorvan::test::EntriesStartingWith("a.Update@").size(),
                                   zorvan::test::EntriesStartingWith("a.FixedUpdate@").size(),
                                   zorvan::test::EntriesStartingWith("a.LateUpdate@").size()};
    };
    struct Phase {
        const char* what;
        std::function<void()> before;
        std::vector<size_t> added;  // Update, FixedUpdate, LateUpdate over 60 frames
    };
    // Sixty frames are one second, which holds 50 fixed steps of 0.02 s. As each phase lasts a
    // whole second, no part of a step carries over into the next count.
    const std::vector<Phase> phases = {
        {"enabled and active", [] {}, {60, 50, 60}},
        {"component disabled", [&] { r->set_enabled(false); }, {0, 0, 0}},
        {"enabled again", [&] { r->set_enabled(true); }, {60, 50, 60}},
        {"object inactive", [&] { go->SetActive(false); }, {0, 0, 0}},
        {"object active, parent inactive", [&] {
             // The object's own flag goes on again, so the parent alone is what keeps the updates
             // away.
             go->SetActive(true);
             parent->SetActive(false);
         }, {0, 0, 0}},
        {"parent active again", [&] { parent->SetActive(true); }, {60, 50, 60}},
    };
    for (const Phase& p : phases) {
        const auto before = counts();
        p.before();
        w.Frames(60);
        const auto after = counts();
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(after[i] - before[i], p.added[i]) << p.what << ", hook " << i;
    }
    EXPECT_EQ(zorvan::test::CountOf("a.Start"), 1u);
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsAndUpdatesFromTheNextFrame) {
    GameObject* go = w.Create("a");
    auto* h = go->AddComponent<Hook>();
    h->onUpdate = [](Hook& self) {
        if (Time::frameCount() == 2) {
            zorvan::test::Note("adding");
            // Awake and OnEnable run inside AddComponent, which is why they fall between the two
            // notes; Start waits for frame 3.
            self.gameObject()->AddComponent<Recorder>();
            zorvan::test::Note("added");
        }
    };
    w.Frames(3);
    EXPECT_EQ(Journal(), (Entries{"adding", "a.Awake", "a.OnEnable", "added", "a.Start", "a.FixedUpdate@3", "a.Update@3",
                                  "a.LateUpdate@3"}))
        << "no LateUpdate in the frame it was added: it has not started";
}

TEST_F(LifecycleTest, ObjectCreatedInUpdateStartsNextFrame) {
    GameObject* spawner = w.Create("spawner");
    auto* h = spawner->AddComponent<Hook>();
    h->onUpdate = [this](Hook&) {
        // Update comes after the frame's Start pass, so an object made here has to wait for frame
        // 2 to start.
        if (Time::frameCount() == 1) w.Create("made")->AddComponent<Recorder>();
    };
    w.Frames(1);
    EXPECT_EQ(Fresh(), (Entries{"made.Awake", "made.OnEnable"}));
    w.Frames(1);
    EXPECT_EQ(Fresh(), (Entries{"made.Start", "made.FixedUpdate@2", "made.Update@2", "made.LateUpdate@2"}));
}

TEST_F(LifecycleTest, ObjectsCreatedInStartStartInTheSameFrame) {
    GameObject* maker = w.Create("maker");
    maker->AddComponent<Recorder>();
    auto* h = maker->AddComponent<Hook>();
    // Setting this after AddComponent is early enough, since Start waits for a frame; Awake would
    // already have run. The Recorder was added before the Hook, so maker.Start is written ahead of
    // anything made here.
    h->onStart = [this](Hook&) {
        GameObject* made = w.Create("made");
        made->AddComponent<Recorder>();
        // ... and that one's Start makes another, which also starts before this frame's updates.
        made->AddComponent<Hook>()->onStart = [this](Hook&) { w.Create("grand")->AddComponent<Recorder>(); };
    };
    Fresh();
    w.Frames(1);
    const Entries frame1 = Fresh();
    // The Start pass goes on until no new component is waiting, so all three generations share
    // Update@1 and LateUpdate@1.
    EXPECT_EQ(frame1, (Entries{"maker.Start", "made.Awake", "made.OnEnable", "made.Start", "grand.Awake", "grand.OnEnable",
                               "grand.Start", "maker.Update@1", "made.Update@1", "grand.Update@1", "maker.LateUpdate@1",
                               "made.LateUpdate@1", "grand.LateUpdate@1"}));
}

TEST_F(LifecycleTest, DisablingAnotherComponentDuringUpdateSkipsItThisFrame) {
    GameObject* a = w.Create("a");
    auto* h = a->AddComponent<Hook>();
    GameObject* b = w.Create("b");
    auto* rb = b->AddComponent<Recorder>();
    // The hook's object was created first, so its Update runs before b's and can still stop it in
    // frame 2. In the other order b.Update@2 would already have been written.
    h->onUpdate = [rb](Hook&) {
        if (Time::frameCount() == 2) rb->set_enabled(false);
    };
    w.Frames(3);
    EXPECT_EQ(zorvan::test::EntriesStartingWith("b.Update@"), Entries{"b.Update@1"});
    EXPECT_EQ(zorvan::test::EntriesStartingWith("b.LateUpdate@"), Entries{"b.LateUpdate@1"});
}

}  // namespace
