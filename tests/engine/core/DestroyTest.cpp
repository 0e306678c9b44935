/*
 * Pins down when destroyed objects really go away: at the end of the frame, after a delay in game
 * time, or at once. Recorder components write their hooks into the shared journal, Hook components
 * run test code in the middle of a frame, and Ref handles show whether an object still exists
 * without touching freed memory. The fixture registers the component types and clears the journal
 * before a test, since the journal is shared between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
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

class DestroyTest : public ::testing::Test {
protected:
    void SetUp() override {
        zorvan::test::RegisterCoreTestTypes();
        Journal().clear();
    }
    zorvan::test::TestWorld w;
};

// The request is made during Update of frame 2. The handle must still be live right after the call
// and in LateUpdate of the same frame, and the victim's OnDisable and OnDestroy must come next to
// each other once those hooks have run.
TEST_F(DestroyTest, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* victim = w.Create("victim");
    victim->AddComponent<Recorder>();
    Ref<GameObject> ref(victim);
    GameObject* killer = w.Create("killer");
    auto* h = killer->AddComponent<Hook>();
    // Captures the handle and not the raw pointer, because this hook keeps running in frames 3 and
    // 4, after the victim is gone.
    h->onUpdate = [ref](Hook&) {
        if (Time::frameCount() == 2) {
            Object::Destroy(ref.get());
            Note(std::string("after Destroy: ") + (ref ? "present" : "absent"));
        }
    };
    h->onLateUpdate = [ref](Hook&) {
        if (Time::frameCount() == 2) Note(std::string("in LateUpdate: ") + (ref ? "present" : "absent"));
    };
    w.Frames(2);
    EXPECT_FALSE(ref) << "gone once the frame has ended";
    const int destroyedAt = IndexOf("victim.OnDestroy");
    ASSERT_GE(destroyedAt, 0);
    EXPECT_LT(IndexOf("after Destroy: present"), destroyedAt);
    EXPECT_LT(IndexOf("in LateUpdate: present"), destroyedAt);
    EXPECT_LT(IndexOf("victim.LateUpdate@2"), destroyedAt) << "the doomed object still gets this frame's LateUpdate";
    EXPECT_EQ(IndexOf("victim.OnDisable") + 1, destroyedAt) << "OnDisable, then OnDestroy";
    // Extra frames show that the request was used up and does not fire a second time.
    w.Frames(2);
    EXPECT_EQ(CountOf("victim.OnDestroy"), 1u);
    EXPECT_EQ(GameObject::Find("victim"), nullptr);
}

// The object goes at the end of the first frame whose time reaches the delay. For 0.5 s at 1/60 s
// per frame that is frame 30, so it outlives 29 whole frames; with no delay it outlives none and
// goes in frame 1.
TEST_F(DestroyTest, DestroyWithDelayWaitsForGameTime) {
    struct Case {
        const char* what;
        float delay;
        int framesAlive;  // whole frames it outlives, destroyed at the end of the next one
    };
    // Called before the first frame (time 0); frames last 1/60 s.
    const std::vector<Case> cases = {{"no delay", 0.0f, 0}, {"half a second", 0.5f, 29}, {"one second", 1.0f, 59}};
    for (const Case& c : cases) {
        zorvan::test::TestWorld world;
        GameObject* go = world.Create("timed");
        Ref<GameObject> ref(go);
        Object::Destroy(go, c.delay);
        world.Frames(c.framesAlive);
        EXPECT_TRUE(ref) << c.what << ": alive after " << c.framesAlive << " frames";
        world.Frames(1);
        EXPECT_FALSE(ref) << c.what << ": destroyed in frame " << c.framesAlive + 1;
    }
}

// At half speed a frame advances game time by 1/120 s, so 0.5 s of game time takes 60 frames
// instead of 30.
TEST_F(DestroyTest, DelayIsScaledByTimeScale) {
    GameObject* go = w.Create("timed");
    Ref<GameObject> ref(go);
    Time::set_timeScale(0.5f);
    Object::Destroy(go, 0.5f);  // one second of real time at half speed
    w.Frames(59);
    EXPECT_TRUE(ref);
    w.Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(DestroyTest, DestroyingAParentDestroysItsChildren) {
    GameObject* root = w.Create("root");
    GameObject* child = w.Create("child", root->transform());
    GameObject* grand = w.Create("grand", child->transform());
    GameObject* sibling = w.Create("sibling");
    // With per-frame entries off, the journal holds the lifecycle hooks alone.
    for (GameObject* go : {root, child, grand, sibling}) go->AddComponent<Recorder>()->perFrame = false;
    Ref<GameObject> rRoot(root), rChild(child), rGrand(grand), rSibling(sibling);
    const size_t before = w.rt().world().objectCount();

    Object::Destroy(root);
    EXPECT_TRUE(rGrand) << "deferred";
    w.Frames(1);
    EXPECT_FALSE(rRoot);
    EXPECT_FALSE(rChild);
    EXPECT_FALSE(rGrand);
    EXPECT_TRUE(rSibling);
    // Root, child and grandchild make the three; the sibling has no parent among them and stays.
    EXPECT_EQ(w.rt().world().objectCount(), before - 3);
    for (const char* name : {"root", "child", "grand"}) EXPECT_EQ(CountOf(std::string(name) + ".OnDestroy"), 1u) << name;
    EXPECT_EQ(CountOf("sibling.OnDestroy"), 0u);
}

TEST_F(DestroyTest, DestroyingAChildLeavesTheParent) {
    GameObject* root = w.Create("root");
    GameObject* a = w.Create("a", root->transform());
    GameObject* b = w.Create("b", root->transform());
    Object::Destroy(a);
    w.Frames(1);
    ASSERT_EQ(root->transform()->childCount(), 1);
    EXPECT_EQ(root->transform()->GetChild(0), b->transform());
    EXPECT_EQ(root->transform()->Find("a"), nullptr);
}

TEST_F(DestroyTest, DestroyingAComponentKeepsTheObject) {
    GameObject* go = w.Create("a");
    auto* r = go->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Ref<GameObject> goRef(go);
    w.Frames(1);
    // Requested between frames 1 and 2, so the component still gets its Update in frame 2 and is
    // missing from frame 3 on. That is why the journal ends at a.Update@2 although four frames
    // run.
    Object::Destroy(r);
    EXPECT_EQ(go->GetComponent<Recorder>(), r) << "still there until the frame ends";
    w.Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(goRef);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    w.Frames(2);
    EXPECT_EQ(zorvan::test::EntriesStartingWith("a.Update@"), (Entries{"a.Update@1", "a.Update@2"}));
    EXPECT_EQ(CountOf("a.OnDestroy"), 1u);
    EXPECT_LT(IndexOf("a.OnDisable"), IndexOf("a.OnDestroy"));
}

TEST_F(DestroyTest, NeverAwokenComponentsGetNoOnDestroy) {
    GameObject* go = w.Create("sleeper");
    // Has to come before AddComponent: on an active object the component would wake as soon as it
    // is added. Here Awake does not run, so neither OnDisable nor OnDestroy is owed, and the
    // journal stays empty.
    go->SetActive(false);
    go->AddComponent<Recorder>();
    Object::Destroy(go);
    w.Frames(1);
    EXPECT_TRUE(Journal().empty()) << ::testing::PrintToString(Journal());
}

TEST_F(DestroyTest, DestroyImmediateActsAtOnce) {
    GameObject* go = w.Create("now");
    go->AddComponent<Recorder>()->perFrame = false;
    GameObject* child = w.Create("nowChild", go->transform());
    Ref<GameObject> ref(go), childRef(child);
    Object::DestroyImmediate(go);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    // Awake and OnEnable were written when the component was added, so the two newest entries
    // belong to the destruction. The child carries no Recorder and adds none.
    EXPECT_EQ(Entries(Journal().end() - 2, Journal().end()), (Entries{"now.OnDisable", "now.OnDestroy"}));
    EXPECT_EQ(GameObject::Find("now"), nullptr);
    w.Frames(1);  // nothing is left over for the end of the frame
    EXPECT_EQ(CountOf("now.OnDestroy"), 1u);
}

TEST_F(DestroyTest, DestroyingTwiceDestroysOnce) {
    GameObject* go = w.Create("twice");
    go->AddComponent<Recorder>()->perFrame = false;
    Object::Destroy(go);
    Object::Destroy(go);
    w.Frames(1);
    EXPECT_EQ(CountOf("twice.OnDestroy"), 1u);
}

// An object must keep its transform for as long as it lives, so the request is refused with a log
// message and the object survives too.
TEST_F(DestroyTest, TheTransformCannotBeDestroyedAlone) {
    GameObject* go = w.Create("kept");
    Ref<GameObject> ref(go);
    Object::Destroy(go->transform());
    w.Frames(1);
    EXPECT_TRUE(ref);
    EXPECT_NE(go->transform(), nullptr);
    EXPECT_TRUE(w.log.Contains("Can't destroy Transform component of 'kept'"));
}

// A handle that remembered the slot alone would now resolve to the second object. The old one has
// to read as empty while a new handle to the second works.
TEST_F(DestroyTest, ADestroyedSlotIsNeverReachedByAnOldHandle) {
    GameObject* first = w.Create("first");
    Ref<GameObject> old(first);
    Object::DestroyImmediate(first);
    GameObject* second = w.Create("second");  // may reuse the slot
    EXPECT_FALSE(old);
    EXPECT_NE(old.get(), second);
    EXPECT_TRUE(Ref<GameObject>(second));
}

}  // namespace
