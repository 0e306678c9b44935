/*
 * Runs scene loads frame by frame and checks their order, their effect on objects and their
 * handling of bad scenes. The fixture writes a three-entry build list, opens First and subscribes
 * to scene changes; AtFrame then issues a request from inside a chosen frame. Recorder components
 * and the subscription write to a shared journal, whose entry positions and counts show what ran
 * and when. A separate test at the end covers opening a scene by the name given at start.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/core/CoreTestTypes.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::CountOf;
using zorvan::test::Hook;
using zorvan::test::IndexOf;
using zorvan::test::Journal;
using zorvan::test::Note;
using zorvan::test::Recorder;

namespace {

// Gives a scene of two objects: SceneOf("one") holds the root "one" and its child "oneKid", each
// with a recorder. The child turns perFrame off.
std::string SceneOf(const std::string& objectName) {
    return std::string(R"({"objects": [{"name": ")") + objectName +
           R"(", "components": [{"type": "CoreTestRecorder"}], "children": [{"name": ")" + objectName +
           R"(Kid", "components": [{"type": "CoreTestRecorder", "perFrame": false}]}]}]})";
}

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the first load, because the scene files name CoreTestRecorder as a
        // component type.
        zorvan::test::RegisterCoreTestTypes();
        assets.Write("build.json", R"({"scenes": ["Scenes/First.json", "Scenes/Second.json", "Scenes/Third.json"]})");
        assets.Write("Scenes/First.json", SceneOf("one"));
        assets.Write("Scenes/Second.json", SceneOf("two"));
        assets.Write("Scenes/Third.json", SceneOf("three"));
        w = std::make_unique<zorvan::test::TestWorld>(assets.path());
        ASSERT_TRUE(w->Load("Scenes/First.json"));
        // Subscribed after First has opened, so the journal holds "changed" entries only for loads
        // that the test asks for.
        SceneManager::activeSceneChanged().Subscribe(nullptr, [](Scene from, Scene to) {
            Note("changed " + from.name + " -> " + to.name);
        });
        // Drops what opening First recorded, so counts in the tests start from zero.
        Journal().clear();
    }
    // A runtime object in the current scene that runs `f` in Update of frame `frame`.
    void AtFrame(int frame, std::function<void()> f) {
        // The driver belongs to the scene that is current now and is destroyed with it, so a
        // request after a load needs a new AtFrame call. `f` is copied into the hook, but whatever
        // it captures by reference must outlive the frames that are run.
        auto* h = w->Create("driver")->AddComponent<Hook>();
        h->onUpdate = [frame, f](Hook&) {
            if (Time::frameCount() == frame) f();
        };
    }
    // Declared before the world so that it is destroyed after it: members go in reverse order, and
    // the files outlast the world that reads them.
    zorvan::test::TempDir assets;
    std::unique_ptr<zorvan::test::TestWorld> w;
};

TEST_F(SceneManagerTest, LoadByNameCompletesAtTheEndOfTheFrame) {
    // A Ref turns false once its object is destroyed, where a raw pointer would dangle.
    Ref<GameObject> one(GameObject::Find("one"));
    AtFrame(2, [] {
        SceneManager::LoadScene("Second");
        Note("requested");
    });
    w->Frames(1);
    w->Frames(1);
    EXPECT_FALSE(one);
    const int requested = IndexOf("requested");
    // Fatal, because a negative index would satisfy the ordering checks below without any request
    // having been made.
    ASSERT_GE(requested, 0);
    EXPECT_LT(requested, IndexOf("one.LateUpdate@2")) << "the old scene finishes its frame";
    EXPECT_LT(IndexOf("one.LateUpdate@2"), IndexOf("one.OnDestroy"));
    EXPECT_LT(IndexOf("one.OnDestroy"), IndexOf("two.Awake"));
    EXPECT_EQ(CountOf("two.Start"), 0u) << "Start waits for the next frame";
    const Scene active = SceneManager::GetActiveScene();
    EXPECT_EQ(active.name, "Second");
    EXPECT_EQ(active.path, "Scenes/Second.json");
    EXPECT_EQ(active.buildIndex, 1);
    EXPECT_EQ(GameObject::Find("driver"), nullptr) << "objects made at run time go with their scene";

    w->Frames(1);
    EXPECT_LT(IndexOf("two.Start"), IndexOf("two.Update@3"));
}

TEST_F(SceneManagerTest, ActiveSceneChangedComesAfterAwakeAndOnEnableAndBeforeStart) {
    AtFrame(1, [] { SceneManager::LoadScene(1); });
    // The load completes at the end of frame 1, and the second frame is needed for Start to run.
    w->Frames(2);
    const int changed = IndexOf("changed First -> Second");
    ASSERT_GE(changed, 0) << ::testing::PrintToString(Journal());
    for (const char* before : {"two.Awake", "two.OnEnable", "twoKid.Awake", "twoKid.OnEnable"})
        EXPECT_LT(IndexOf(before), changed) << before;
    EXPECT_GT(IndexOf("two.Start"), changed);
    EXPECT_GT(IndexOf("twoKid.Start"), changed);
    EXPECT_EQ(CountOf("changed First -> Second"), 1u);
}

TEST_F(SceneManagerTest, AsyncLoadHoldsAtNinetyPercentUntilReleased) {
    std::shared_ptr<AsyncOperation> op;
    AtFrame(1, [&op] {
        op = SceneManager::LoadSceneAsync(2);
        // Cleared in the same Update as the request, before the load has a chance to activate.
        op->allowSceneActivation = false;
        Note("progress at request " + std::to_string(op->progress()));
    });
    w->Frames(1);
    ASSERT_TRUE(op);
    EXPECT_EQ(CountOf("progress at request 0.000000"), 1u);
    // Frame 1 plus these ten makes frame 11, the one whose Update entry is looked for below. 0.9
    // is where progress rests while activation is held, however many frames pass.
    w->Frames(10);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    EXPECT_EQ(CountOf("three.Awake"), 0u) << "staged, not activated";
    EXPECT_EQ(GameObject::Find("three"), nullptr);
    EXPECT_EQ(CountOf("one.Update@11"), 1u) << "the old scene keeps running";

    // Setting the flag only gives permission; the switch itself happens during the next frame.
    op->allowSceneActivation = true;
    w->Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Third");
    EXPECT_EQ(CountOf("three.Awake"), 1u);
    EXPECT_EQ(CountOf("one.OnDestroy"), 1u);
    EXPECT_EQ(CountOf("changed First -> Third"), 1u);
}

TEST_F(SceneManagerTest, AsyncLoadWithActivationAllowedFinishesOneFrameLater) {
    std::shared_ptr<AsyncOperation> op;
    AtFrame(1, [&op] { op = SceneManager::LoadSceneAsync(1); });
    // LoadScene would have finished within this frame; the asynchronous form is still pending at
    // its end.
    w->Frames(1);
    EXPECT_FALSE(op->isDone());
    w->Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
}

TEST_F(SceneManagerTest, DontDestroyOnLoadKeepsObjectsAcrossLoads) {
    GameObject* keeper = GameObject::Find("one");
    GameObject* kid = GameObject::Find("oneKid");
    // The refs tell which objects survived. The raw pointers are used after a load only for
    // objects that must have been kept.
    Ref<GameObject> keeperRef(keeper), kidRef(kid);
    GameObject* viaComponent = w->Create("viaComponent");
    Ref<GameObject> viaRef(viaComponent);
    GameObject* child = w->Create("notRoot", viaComponent->transform());
    GameObject* loose = w->Create("loose");
    Ref<GameObject> looseRef(loose);
    // A child under an object that is not kept: the call on it is refused, so it must go together
    // with `loose`.
    GameObject* innerChild = w->Create("inner", loose->transform());
    Ref<GameObject> innerRef(innerChild);

    Object::DontDestroyOnLoad(keeper);
    // Given a component, the call keeps the object it belongs to, along with that object's
    // children.
    Object::DontDestroyOnLoad(viaComponent->transform());
    Object::DontDestroyOnLoad(innerChild);  // not a root: refused
    EXPECT_TRUE(w->log.Contains("DontDestroyOnLoad only works for root GameObjects"));
    EXPECT_EQ(CountOf("one.OnDisable"), 0u) << "moving to the kept scene does not toggle the object";

    AtFrame(1, [] { SceneManager::LoadScene("Second"); });
    w->Frames(1);
    EXPECT_TRUE(keeperRef);
    EXPECT_TRUE(kidRef) << "children go with their root";
    EXPECT_TRUE(viaRef);
    EXPECT_EQ(child->transform()->parent(), viaComponent->transform());
    EXPECT_FALSE(looseRef);
    EXPECT_FALSE(innerRef);
    EXPECT_NE(GameObject::Find("two"), nullptr);
    // Kept objects live in a scene of their own, which is why replacing the active scene does not
    // reach them.
    EXPECT_NE(keeper->sceneHandle(), SceneManager::GetActiveScene().handle);

    // Created now, so this driver belongs to Second. The three frames are 2 to 4: Third opens at
    // the end of frame 3, and frame 4 shows the kept object still updating under it.
    AtFrame(3, [] { SceneManager::LoadScene("Third"); });
    w->Frames(3);
    EXPECT_TRUE(keeperRef) << "kept across every load";
    EXPECT_TRUE(keeper->activeInHierarchy());
    EXPECT_EQ(CountOf("one.OnDestroy"), 0u);
    EXPECT_EQ(CountOf("one.Update@4"), 1u) << "and it keeps updating";
    EXPECT_EQ(CountOf("two.OnDestroy"), 1u);
    EXPECT_EQ(GameObject::Find("three")->name, "three");
}

TEST_F(SceneManagerTest, ObjectsMadeWhileASceneIsTornDownGoWithIt) {
    // A component that leaves something behind when it goes, as an effect spawner might.
    auto* h = w->Create("spawner")->AddComponent<Hook>();
    // The recorder on the new object proves that it was fully created during the teardown and then
    // destroyed, with no Update in between.
    h->onDestroy = [](Hook&) { GameObject::Create("leftover")->AddComponent<Recorder>(); };
    AtFrame(1, [] { SceneManager::LoadScene("Second"); });
    w->Frames(3);
    EXPECT_EQ(CountOf("leftover.Awake"), 1u);
    EXPECT_EQ(CountOf("leftover.OnDestroy"), 1u) << "destroyed with the scene it was made in";
    EXPECT_TRUE(zorvan::test::EntriesStartingWith("leftover.Update@").empty());
    EXPECT_EQ(GameObject::Find("leftover"), nullptr);
    EXPECT_EQ(w->rt().world().objectCount(), 2u) << "only Second's two objects are left";
}

// A spawner that leaves another spawner behind would never let its scene end: the teardown
// stops after a fixed number of passes and says so, once.
TEST_F(SceneManagerTest, ATeardownThatNeverEndsStopsAndSaysSo) {
    static int made = 0;
    // Reset because a static keeps its value when the test is repeated in one process.
    made = 0;
    // Each hook holds a copy of this function that refers back to the local variable, so `respawn`
    // must stay alive while the frames run.
    std::function<void(Hook&)> respawn = [&respawn](Hook&) {
        ++made;
        GameObject::Create("spawner")->AddComponent<Hook>()->onDestroy = respawn;
    };
    w->Create("spawner")->AddComponent<Hook>()->onDestroy = respawn;
    AtFrame(1, [] { SceneManager::LoadScene("Second"); });
    w->Frames(3);
    // The first pass destroys the original spawner and creates number 1; the sixteenth destroys
    // number 15 and creates number 16, which is the one object the report says is left.
    EXPECT_EQ(made, 16) << "one spawner a pass";
    std::vector<std::string> reports;
    for (const LogEntry& e : w->log.entries)
        if (e.message.find("passes") != std::string::npos) reports.push_back(e.message);
    ASSERT_EQ(reports.size(), 1u);
    // rfind with position 0 matches only at the start, so this checks that the message begins with
    // its source file.
    EXPECT_EQ(reports[0].rfind("engine/core/internal/World.cpp:", 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find(": scene \"First\" still had 1 objects after 16 passes"), std::string::npos) << reports[0];
    EXPECT_EQ(w->log.entries.back().type, LogType::Error);
    EXPECT_NE(GameObject::Find("two"), nullptr) << "the next scene opened";
}

TEST_F(SceneManagerTest, LoadingASceneOutsideTheBuildListIsRefused) {
    SceneManager::LoadScene("Nowhere");
    // Valid indexes are 0 to 2. Unlike a listed scene that cannot be read, an unlisted one has no
    // replacement: the request is dropped and First stays open.
    SceneManager::LoadScene(7);
    w->Frames(1);
    EXPECT_TRUE(w->log.Contains("Scene 'Nowhere' couldn't be loaded because it is not in the build list"));
    EXPECT_TRUE(w->log.Contains("Scene with build index 7 couldn't be loaded"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    EXPECT_NE(GameObject::Find("one"), nullptr);
    EXPECT_FALSE(w->rt().quitRequested);
}

// One level of the build list that cannot be read never stops the game: it is reported and the
// next level that can be read opens in its place (after the last level, the first).
TEST_F(SceneManagerTest, AFaultyLevelAtRunTimeOpensTheNextLevelThatLoads) {
    struct Case {
        const char* name;
        std::vector<const char*> faulty;
        std::function<void()> request;
        const char* opens;
    };
    // The search for a replacement never lands on entry 0. When index 2 is faulty it wraps to
    // index 1, so Second opens even though First is readable.
    const std::vector<Case> cases = {
        {"by name", {"Second"}, [] { SceneManager::LoadScene("Second"); }, "Third"},
        {"by index, the last level wraps to the first", {"Third"}, [] { SceneManager::LoadScene(2); }, "Second"},
        {"asynchronously", {"Second"}, [] { SceneManager::LoadSceneAsync(1); }, "Third"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.reset();  // a fresh world over fresh files for each case
        // Rewrites all three scene files, which repairs the one broken by the previous case, and
        // opens First again.
        SetUp();
        // Broken only after First is open, so the fault is met during the requested load and not
        // during setup.
        for (const char* f : c.faulty)
            assets.Write(std::string("Scenes/") + f + ".json", R"({"objects": [{"name": "x", "components": [{"type": "Nope"}]}]})");
        AtFrame(1, c.request);
        w->Frames(4);
        EXPECT_FALSE(w->rt().quitRequested);
        EXPECT_EQ(SceneManager::GetActiveScene().name, c.opens);
        const std::string faulty = std::string("Scenes/") + c.faulty[0] + ".json";
        EXPECT_TRUE(w->log.Contains(faulty + ": /objects/0/components/0/type: unknown component type \"Nope\""))
            << ::testing::PrintToString(w->log.Messages());
        EXPECT_TRUE(w->log.Contains("Scene '" + faulty + "' could not be loaded; opening 'Scenes/" + c.opens + ".json' instead"))
            << ::testing::PrintToString(w->log.Messages());
    }
}

// A held activation holds the level that opens in place of a faulty one.
TEST_F(SceneManagerTest, AHeldLoadOfAFaultyLevelHoldsItsReplacement) {
    assets.Write("Scenes/Second.json", R"({"objects": [{"name": "x", "components": [{"type": "Nope"}]}]})");
    std::shared_ptr<AsyncOperation> op;
    AtFrame(1, [&] {
        op = SceneManager::LoadSceneAsync(1);
        op->allowSceneActivation = false;
    });
    // Long enough for the faulty file to be met and its replacement staged. Progress of 0.9 with
    // First still active shows that the hold carried over to Third.
    w->Frames(5);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    op->allowSceneActivation = true;
    w->Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Third");
    EXPECT_TRUE(op->isDone());
}

// With no level left that can be read, the run stops and the current scene stays.
TEST_F(SceneManagerTest, WhenNoLevelLoadsTheRunStopsWithoutTouchingTheCurrentScene) {
    struct Case {
        const char* name;
        std::vector<const char*> faulty;
        const char* request;
    };
    // First can be read in both cases, yet it is not opened as a replacement. Only the entries
    // after it count as levels, so breaking two files is enough to leave nothing to open.
    const std::vector<Case> cases = {
        {"every level faulty, asked by the first", {"Second", "Third"}, "Second"},
        {"every level faulty, asked by the last", {"Second", "Third"}, "Third"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.reset();  // a fresh world over fresh files for each case
        SetUp();
        for (const char* f : c.faulty)
            assets.Write(std::string("Scenes/") + f + ".json", R"({"objects": [{"name": "x", "components": [{"type": "Nope"}]}]})");
        const std::string request = c.request;
        AtFrame(1, [request] { SceneManager::LoadScene(request); });
        w->Frames(5);
        // The request to quit comes with a non-zero exit code, so the process ends as a failure
        // and not as a normal exit.
        EXPECT_TRUE(w->rt().quitRequested);
        EXPECT_NE(w->rt().exitCode, 0);
        EXPECT_TRUE(w->log.Contains("unknown component type \"Nope\"")) << ::testing::PrintToString(w->log.Messages());
        EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
        EXPECT_NE(GameObject::Find("one"), nullptr);
        EXPECT_EQ(Time::frameCount(), 1) << "the run stops after the failing frame";
    }
}

TEST_F(SceneManagerTest, BuildListQueries) {
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 3);
    EXPECT_EQ(SceneUtility::GetScenePathByBuildIndex(2), "Scenes/Third.json");
    // One past the last index gives an empty path.
    EXPECT_EQ(SceneUtility::GetScenePathByBuildIndex(3), "");
    EXPECT_EQ(SceneManager::GetSceneByBuildIndex(0), SceneManager::GetActiveScene());
    EXPECT_FALSE(SceneManager::GetSceneByBuildIndex(1).IsValid()) << "not loaded";
    const auto roots = SceneManager::GetActiveScene().GetRootGameObjects();
    // The scene holds two objects, but oneKid is a child and so is not among the roots.
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->name, "one");
}

}  // namespace

namespace {

// What a command line's scene name opens: build-list entries by name or path (a level after the
// first entry), other scenes under Scenes/ by name or path, and nothing else.
TEST(SceneStartTest, AStartOpensTheSceneACommandLineNames) {
    zorvan::test::RegisterCoreTestTypes();
    zorvan::test::TempDir assets;
    assets.Write("build.json", R"({"scenes": ["Scenes/First.json", "Scenes/Second.json", "Scenes/Third.json"]})");
    for (const char* name : {"First", "Second", "Third", "Outside"})
        assets.Write(std::string("Scenes/") + name + ".json", SceneOf(name));
    struct Case {
        std::string name;
        bool opens;
        std::string active;
        std::string message;
    };
    // An empty name opens the first build-list entry. Outside exists on disk but not in
    // build.json, so it is found through the Scenes folder. In the last case the message gives the
    // name without folder or extension, so both spellings of a missing scene read the same.
    const std::vector<Case> cases = {
        {"", true, "First", ""},
        {"Second", true, "Second", ""},
        {"Scenes/Third.json", true, "Third", ""},
        {"Outside", true, "Outside", ""},
        {"Scenes/Outside.json", true, "Outside", ""},
        {"Nowhere", false, "", "no scene named 'Nowhere'"},
        {"Scenes/Nowhere.json", false, "", "no scene named 'Nowhere'"},
    };
    for (const Case& c : cases) {
        // A new world for each case, so the active scene can only be the one this case opened.
        zorvan::test::TestWorld world(assets.path());
        ContentErrors errors;
        std::string message;
        EXPECT_EQ(world.rt().module<SceneLoader>()->LoadForStart(c.name, errors, message), c.opens) << "'" << c.name << "'";
        if (c.opens) {
            EXPECT_EQ(SceneManager::GetActiveScene().name, c.active) << "'" << c.name << "'";
        } else {
            // For a refused name the check is on `message`, which is what tells the user which
            // scene was not found.
            EXPECT_NE(message.find(c.message), std::string::npos) << "'" << c.name << "': " << message;
        }
    }
}

}  // namespace
