/*
 * Pins down how coroutines behave on a simulated clock of 1/60 s frames: when each kind of wait
 * resumes, what stops a routine, and what survives a stop. The small routines at the top write
 * frame-stamped notes into a shared journal or bump a counter. The tests start them through a Hook
 * component, advance a TestWorld frame by frame, and compare the journal's entries and their order
 * with the expected ones. The journal outlives a single world, so it has to be cleared before a
 * test relies on its contents.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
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

// Stamps a note with the current frame, so that comparing one string such as "r step@2" checks
// both the event and its frame.
std::string At(const std::string& what) { return what + "@" + std::to_string(Time::frameCount()); }

// The name is taken by value because the routine's frame must own it: a reference to the caller's
// temporary would dangle after the first wait. With n steps the routine resumes n times. No wait
// separates the last step from the end, so both carry the same frame number.
Routine Steps(std::string name, int steps) {
    Note(At(name + " begin"));
    for (int i = 0; i < steps; ++i) {
        co_await NextFrame{};
        Note(At(name + " step"));
    }
    Note(At(name + " end"));
}

// Counts before it waits, so starting it gives one tick at once and n further frames bring the
// total to n + 1. The tests' expected counts rest on this. It does not end by itself, and the
// counter must stay alive as long as the routine can run.
Routine Ticker(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await NextFrame{};
    }
}

Routine Sleep(std::string name, float seconds) {
    co_await WaitForSeconds(seconds);
    Note(At(name));
}

Routine SleepRealtime(float seconds) {
    co_await WaitForSecondsRealtime(seconds);
    Note(At("real"));
}

Routine EndOfFrameTwice() {
    co_await WaitForEndOfFrame{};
    Note(At("eof"));
    co_await WaitForEndOfFrame{};
    Note(At("eof"));
}

Routine AfterFixedStep() {
    co_await WaitForFixedUpdate{};
    Note(At(std::string("fixed resume, in step: ") + (Time::inFixedTimeStep() ? "yes" : "no")));
}

// Takes a pointer, not a value, so the condition reads the flag afresh at each check and sees a
// change made after the routine started.
Routine Until(const bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
    Note(At("until"));
}

Routine WaitOn(Coroutine other) {
    co_await WaitForRoutine(other);
    Note(At("waited"));
}

// Throws only after a wait, so the exception comes out of a resume during a frame and not out of
// StartCoroutine.
Routine Throws(std::string name) {
    Note(At(name + " before"));
    co_await NextFrame{};
    throw std::runtime_error("boom in " + name);
}

// Deactivates its own object while it is running. The code up to the next co_await still runs,
// because a coroutine can only be left at a suspension point; the last note shows whether it was
// wrongly resumed.
Routine DeactivatesItsObject(Hook* self) {
    co_await NextFrame{};
    self->gameObject()->SetActive(false);
    Note("runs on to its next wait");
    co_await NextFrame{};
    Note("must not run");
}

// Needs a pointer to the handle, since StartCoroutine returns the handle only after the body has
// run to its first wait. The pointer is therefore read after that wait, when the caller has stored
// the value.
Routine StopsItself(Hook* self, Coroutine* handle) {
    co_await NextFrame{};
    self->StopCoroutine(*handle);
    Note("still runs to its next wait");
    co_await NextFrame{};
    Note("must not run");
}

// Gives each test a fresh world with one object "x" that carries a Recorder, whose callbacks reach
// the journal as "x." entries, and a Hook, which owns the routines and lets a test run code inside
// Start or Update.
class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the AddComponent calls, which use these types.
        zorvan::test::RegisterCoreTestTypes();
        Journal().clear();
        go = w.Create("x");
        rec = go->AddComponent<Recorder>();
        hook = go->AddComponent<Hook>();
        // Drops whatever creating the object and its components wrote, so a test may compare the
        // whole journal.
        Journal().clear();
    }
    zorvan::test::TestWorld w;
    GameObject* go = nullptr;
    Recorder* rec = nullptr;
    Hook* hook = nullptr;
};

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
    Coroutine c = hook->StartCoroutine(Steps("r", 1));
    EXPECT_TRUE(c);
    // Compares the whole journal: the body has run inside StartCoroutine, in frame 0, and stopped
    // at its first wait.
    EXPECT_EQ(Journal(), Entries{"r begin@0"});
    w.Frames(1);
    EXPECT_EQ(CountOf("r step@1"), 1u);
    EXPECT_EQ(CountOf("r end@1"), 1u);
}

TEST_F(RoutineTest, NextFrameResumesAfterTheNextFramesUpdate) {
    // Starting from Start puts the first part of the routine ahead of Update in frame 1. Two steps
    // then resume in frames 2 and 3.
    hook->onStart = [](Hook& self) { self.StartCoroutine(Steps("r", 2)); };
    w.Frames(3);
    const int begin = IndexOf("r begin@1"), step2 = IndexOf("r step@2"), step3 = IndexOf("r step@3");
    // Checked first, because an index below zero would satisfy the less-than comparisons that
    // follow without the entry being there.
    ASSERT_GE(begin, 0);
    ASSERT_GE(step2, 0);
    ASSERT_GE(step3, 0);
    EXPECT_LT(begin, IndexOf("x.Update@1"));
    EXPECT_LT(IndexOf("x.Update@2"), step2);
    EXPECT_LT(step2, IndexOf("x.LateUpdate@2"));
    EXPECT_LT(IndexOf("x.Update@3"), step3);
    // The end directly follows the last step: nothing else runs between two waits of one routine.
    EXPECT_EQ(IndexOf("r end@3"), step3 + 1);
}

// The wait ends in the first frame whose scaled time reaches the start time plus the duration. At
// double speed a frame lasts 1/30 s, so a 1 s wait begun in frame 1 is due at 1/30 + 1 = 31/30,
// which is frame 31.
TEST_F(RoutineTest, WaitForSecondsUsesScaledTime) {
    struct Case {
        float timeScale;
        float seconds;
        int resumeFrame;  // started from Update of frame 1
    };
    const std::vector<Case> cases = {
        {1.0f, 0.0f, 2},    // never the same frame
        {1.0f, 0.5f, 31},   // 1/60 + 0.5 = 31/60
        {1.0f, 1.0f, 61},
        {0.5f, 0.5f, 61},   // half speed: 1/120 + 0.5 = 61/120
        {2.0f, 1.0f, 31},
    };
    for (const Case& c : cases) {
        // A new world restarts the frame count at 0 for each case. The journal is shared between
        // worlds and is cleared separately.
        zorvan::test::TestWorld world;
        Journal().clear();
        Time::set_timeScale(c.timeScale);
        auto* h = world.Create("s")->AddComponent<Hook>();
        const float seconds = c.seconds;
        h->onUpdate = [seconds](Hook& self) {
            // Update runs each frame, so the frame check keeps the routine from being started
            // again and again.
            if (Time::frameCount() == 1) self.StartCoroutine(Sleep("woke", seconds));
        };
        // Runs two frames past the expected one, so a slightly late wake-up shows its real frame
        // in the failure message.
        world.Frames(c.resumeFrame + 2);
        EXPECT_EQ(Journal(), Entries{"woke@" + std::to_string(c.resumeFrame)})
            << "scale " << c.timeScale << ", " << c.seconds << " s";
    }
}

// In real time the wait is due at 1/60 + 0.5 = 31/60, frame 31. Counted in scaled time at quarter
// speed it would last until frame 121, far beyond the 40 frames run here.
TEST_F(RoutineTest, WaitForSecondsRealtimeIgnoresTimeScale) {
    Time::set_timeScale(0.25f);
    hook->onUpdate = [](Hook& self) {
        if (Time::frameCount() == 1)
            self.StartCoroutine(SleepRealtime(0.5f));
    };
    w.Frames(40);
    EXPECT_EQ(CountOf("real@31"), 1u);
}

// A wait begun in Update still catches the end of that same frame. The second wait begins during
// the end-of-frame phase and must move on to frame 2, not resume twice in one frame.
TEST_F(RoutineTest, WaitForEndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
    hook->onUpdate = [](Hook& self) {
        if (Time::frameCount() == 1) self.StartCoroutine(EndOfFrameTwice());
    };
    w.Frames(3);
    ASSERT_EQ(zorvan::test::EntriesStartingWith("eof"), (Entries{"eof@1", "eof@2"}));
    EXPECT_LT(IndexOf("x.LateUpdate@1"), IndexOf("eof@1"));
    EXPECT_LT(IndexOf("eof@1"), IndexOf("x.Update@2"));
    EXPECT_LT(IndexOf("x.LateUpdate@2"), IndexOf("eof@2"));
}

// Fixed steps come before Update within a frame, so a wait begun in Update can resume in a later
// frame at the earliest. The resume falls after FixedUpdate but while the clock still reports
// being in the step; the "yes" in the looked-up text checks that.
TEST_F(RoutineTest, WaitForFixedUpdateResumesAfterTheNextFixedStep) {
    hook->onUpdate = [](Hook& self) {
        if (Time::frameCount() == 1) self.StartCoroutine(AfterFixedStep());
    };
    w.Frames(3);
    // Frame 1 has no fixed step (1/60 < 0.02); frame 2 has the first.
    const int resumed = IndexOf("fixed resume, in step: yes@2");
    ASSERT_GE(resumed, 0) << ::testing::PrintToString(Journal());
    EXPECT_LT(IndexOf("x.FixedUpdate@2"), resumed);
    EXPECT_LT(resumed, IndexOf("x.Update@2"));
}

TEST_F(RoutineTest, WaitUntilIsCheckedEachFrameFromTheNextFrame) {
    bool flag = true;  // already true: still waits for the next frame
    hook->onUpdate = [&flag](Hook& self) {
        if (Time::frameCount() == 1) self.StartCoroutine(Until(&flag));
    };
    w.Frames(3);
    EXPECT_EQ(zorvan::test::EntriesStartingWith("until"), Entries{"until@2"});

    Journal().clear();
    flag = false;
    hook->onUpdate = [&flag](Hook& self) {
        // The world has already run three frames, so this second part covers frames 4 to 13.
        if (Time::frameCount() == 4) self.StartCoroutine(Until(&flag));
        // Set during Update, and the condition is checked after Update, so the routine resumes
        // within frame 9 and not in frame 10.
        if (Time::frameCount() == 9) flag = true;
    };
    w.Frames(10);
    EXPECT_EQ(zorvan::test::EntriesStartingWith("until"), Entries{"until@9"});
}

// The waiter resumes in the frame in which the other routine ends, directly after its last note.
// Being stopped counts as ending too, so a waiter is not left hanging.
TEST_F(RoutineTest, WaitForRoutineResumesWhenTheOtherEnds) {
    Coroutine worker = hook->StartCoroutine(Steps("worker", 3));
    hook->StartCoroutine(WaitOn(worker));
    w.Frames(5);
    EXPECT_EQ(IndexOf("worker end@3") + 1, IndexOf("waited@3"));

    // Waiting on a routine that gets stopped.
    Journal().clear();
    Coroutine forever = hook->StartCoroutine(Steps("long", 1000));
    hook->StartCoroutine(WaitOn(forever));
    w.Frames(2);
    EXPECT_TRUE(zorvan::test::EntriesStartingWith("waited").empty());
    // Seven frames have run by now and the stop happens between frames, so the waiter resumes in
    // the next one, frame 8.
    hook->StopCoroutine(forever);
    w.Frames(1);
    EXPECT_EQ(zorvan::test::EntriesStartingWith("waited"), Entries{"waited@8"});
}

// Each case ticks to 4 (one at the start, three frames), applies its act, and then compares the
// count after one frame with the count three frames later. A surviving routine goes from 5 to 8; a
// stopped one stays put.
TEST_F(RoutineTest, StopsWithItsObjectOrComponentButNotWhenOnlyDisabled) {
    struct Case {
        const char* what;
        std::function<void(GameObject* parent, GameObject* go, Hook* h)> act;
        bool keepsRunning;
    };
    const std::vector<Case> cases = {
        {"component disabled", [](GameObject*, GameObject*, Hook* h) { h->set_enabled(false); }, true},
        {"object deactivated", [](GameObject*, GameObject* go, Hook*) { go->SetActive(false); }, false},
        {"parent deactivated", [](GameObject* p, GameObject*, Hook*) { p->SetActive(false); }, false},
        {"object destroyed", [](GameObject*, GameObject* go, Hook*) { Object::Destroy(go); }, false},
        {"component destroyed", [](GameObject*, GameObject*, Hook* h) { Object::Destroy(h); }, false},
        {"another component destroyed", [](GameObject*, GameObject* go, Hook*) {
             Object::Destroy(go->GetComponent<Recorder>());
         }, true},
    };
    for (const Case& c : cases) {
        zorvan::test::TestWorld world;
        GameObject* parent = world.Create("parent");
        GameObject* child = world.Create("child", parent->transform());
        child->AddComponent<Recorder>()->perFrame = false;
        Hook* h = child->AddComponent<Hook>();
        // Tells later whether the child still exists, which the raw pointer cannot do after a
        // destroy.
        Ref<GameObject> childRef(child);
        int ticks = 0;
        h->StartCoroutine(Ticker(&ticks));
        world.Frames(3);
        ASSERT_EQ(ticks, 4) << c.what;
        c.act(parent, child, h);
        world.Frames(1);  // a deferred destroy lands at the end of this frame
        const int afterAct = ticks;
        world.Frames(3);
        if (c.keepsRunning) {
            EXPECT_EQ(ticks, afterAct + 3) << c.what;
        } else {
            EXPECT_EQ(ticks, afterAct) << c.what;
            // A deferred destroy may let the routine tick once more in its last frame, giving 5;
            // deactivation stops it sooner. Both are accepted.
            EXPECT_LE(afterAct, 5) << c.what;
        }
        // Only the "object deactivated" case gets in here. The reference is tested before the
        // child is touched, because a destroyed child must not be dereferenced.
        if (!c.keepsRunning && childRef && parent->activeSelf() && !child->activeSelf()) {
            child->SetActive(true);  // reactivating does not bring the routine back
            world.Frames(2);
            EXPECT_EQ(ticks, afterAct) << c.what << ", reactivated";
        }
    }
}

// The refusal shows in three ways: an empty handle, no note from the body, and a logged message
// that names the object.
TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    go->SetActive(false);
    Coroutine c = hook->StartCoroutine(Steps("refused", 1));
    EXPECT_FALSE(c);
    EXPECT_TRUE(zorvan::test::EntriesStartingWith("refused").empty()) << "not even up to its first wait";
    EXPECT_TRUE(w.log.Contains("Coroutine couldn't be started because the game object 'x' is inactive!"));
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsObjectEndsAtItsNextWait) {
    hook->StartCoroutine(DeactivatesItsObject(hook));
    w.Frames(1);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(CountOf("runs on to its next wait"), 1u);
    // Reactivating shows that the routine was dropped and not merely paused. The runtime's count
    // of 0 confirms that nothing is kept for it.
    go->SetActive(true);
    w.Frames(3);
    EXPECT_EQ(CountOf("must not run"), 0u);
    EXPECT_EQ(w.rt().routines().count(), 0u);
}

TEST_F(RoutineTest, StopCoroutineFromOutsideAndFromInside) {
    int ticks = 0;
    Coroutine c = hook->StartCoroutine(Ticker(&ticks));
    w.Frames(2);
    hook->StopCoroutine(c);
    w.Frames(2);
    // One tick at the start and two frames make 3; the two frames after the stop add none.
    EXPECT_EQ(ticks, 3);
    hook->StopCoroutine(c);  // stopping twice is harmless

    // Declared ahead of the call because the routine is given its address. The assignment is done
    // before the first frame resumes the routine and reads it.
    Coroutine self;
    self = hook->StartCoroutine(StopsItself(hook, &self));
    w.Frames(3);
    EXPECT_EQ(CountOf("still runs to its next wait"), 1u);
    EXPECT_EQ(CountOf("must not run"), 0u);
    EXPECT_EQ(w.rt().routines().count(), 0u);
}

// Both of this component's routines ticked once when started and then not again, hence 2. The
// other component's routine goes on through both frames: 1 + 2 = 3.
TEST_F(RoutineTest, StopAllCoroutinesStopsOnlyThisComponentsRoutines) {
    int mine = 0, theirs = 0;
    hook->StartCoroutine(Ticker(&mine));
    hook->StartCoroutine(Ticker(&mine));
    Hook* other = w.Create("other")->AddComponent<Hook>();
    other->StartCoroutine(Ticker(&theirs));
    hook->StopAllCoroutines();
    w.Frames(2);
    EXPECT_EQ(mine, 2);
    EXPECT_EQ(theirs, 3);
}

// The throw happens in frame 1. It is logged exactly once, with component type and object name,
// and the remaining count of 1 is the ticking routine.
TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutine) {
    int ticks = 0;
    hook->StartCoroutine(Throws("bad"));
    hook->StartCoroutine(Ticker(&ticks));
    w.Frames(3);
    EXPECT_EQ(ticks, 4) << "the other routine on the same component keeps running";
    EXPECT_EQ(zorvan::test::EntriesStartingWith("x.Update@").size(), 3u) << "and so do the component's updates";
    EXPECT_EQ(w.log.entries.size(), 1u);
    EXPECT_TRUE(w.log.Contains("Exception in CoreTestHook.routine on \"x\": boom in bad"))
        << ::testing::PrintToString(w.log.Messages());
    EXPECT_EQ(w.rt().routines().count(), 1u);
}

// Routines resume in the order they were started, each running to its next wait before the
// following one gets its turn. So in frame 2 the order is "0 step", "0 end", "1 step", and not all
// steps before all ends.
TEST_F(RoutineTest, TenRoutinesInterleaveInStartOrder) {
    for (int i = 0; i < 10; ++i) hook->StartCoroutine(Steps(std::to_string(i), 2));
    w.Frames(2);
    Entries expected;
    for (int i = 0; i < 10; ++i) expected.push_back(std::to_string(i) + " begin@0");
    for (int frame = 1; frame <= 2; ++frame)
        for (int i = 0; i < 10; ++i) {
            expected.push_back(std::to_string(i) + " step@" + std::to_string(frame));
            if (frame == 2) expected.push_back(std::to_string(i) + " end@2");
        }
    Entries got;
    // Leaves out the Recorder's own "x." entries; rfind with position 0 is a starts-with test.
    for (auto& e : Journal())
        if (e.rfind("x.", 0) != 0) got.push_back(e);
    EXPECT_EQ(got, expected);
}

}  // namespace
