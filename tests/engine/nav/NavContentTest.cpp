// Navigation content in scene files: faults a load refuses, and faults that only the check
// command reports because a level survives them.
#include <gtest/gtest.h>

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneReader.h"
#include "tests/engine/nav/NavTestSupport.h"

namespace zorvan::test::nav {
namespace {

// The box is 1 high and centred at -0.5, so its top lies at y = 0, where the agents stand. It
// reaches from -10 to 10 in x and z.
const char* kFloor = R"({"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]})";

// The caller joins several objects with commas. Their order decides the index in the expected
// paths: the first is /objects/0.
std::string Scene(const std::string& objects) { return std::string(R"({"objects": [)") + objects + "]}"; }

// The path must match exactly, while the message need only occur within the reported one.
struct Expected {
    std::string path;
    std::string message;
};

// The errors of reading the scene file, as a load does or as `zorvan check` does.
ContentErrors Read(TestWorld& w, const std::string& scene, bool thorough) {
    ContentErrors errors;
    SceneReader reader(*w.rt().module<AssetDatabase>(), w.rt().settings());
    // Has to be set before ReadScene, as it decides whether the faults that a load tolerates are
    // reported as well.
    reader.thorough = thorough;
    World& world = w.rt().world();
    // The objects are read into a scene of their own, which is destroyed below, so that a second
    // read in the same world does not meet leftovers of the first.
    const int staging = world.CreateScene("check", scene, -1, false);
    std::vector<GameObject*> roots;
    reader.ReadScene(scene, staging, roots, errors);
    world.DestroyScene(staging);
    return errors;
}

// The sizes are asserted first because the loop indexes both lists. Errors are compared in order,
// so a case with two faults must list them as the reader reports them.
void ExpectErrors(const ContentErrors& got, const std::vector<Expected>& want, const std::string& file) {
    ASSERT_EQ(got.size(), want.size()) << FormatErrors(got);
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].file, file);
        EXPECT_EQ(got[i].path, want[i].path);
        EXPECT_NE(got[i].message.find(want[i].message), std::string::npos) << got[i].message;
    }
}

// Each case gets a directory and world of its own, so no surface or cached file can leak from one
// into the next. The first case is the control: valid settings load without an error.
TEST(NavContent, SettingsALoadRefuses) {
    struct Case {
        const char* name;
        std::string objects;
        std::vector<Expected> errors;
    };
    // Paths lead to the faulty field, or to the component when the fault is the component itself,
    // as with the second surface. The slope case shows that 90 is already refused. The last case
    // shows that reading goes on after a fault: speed and radius of one agent are both reported.
    const std::vector<Case> cases = {
        {"sound settings", std::string(kFloor) + R"(, {"name": "Nav", "components": [{"type": "NavMeshSurface", "agentRadius": 0.3}]})", {}},
        {"surface radius of zero", R"({"name": "Nav", "components": [{"type": "NavMeshSurface", "agentRadius": 0}]})",
         {{"/objects/0/components/0/agentRadius", "NavMeshSurface on \"Nav\": agentRadius must be above 0"}}},
        {"vertical slope limit", R"({"name": "Nav", "components": [{"type": "NavMeshSurface", "agentMaxSlope": 90}]})",
         {{"/objects/0/components/0/agentMaxSlope", "agentMaxSlope must lie in 0..90"}}},
        {"no layer", R"({"name": "Nav", "components": [{"type": "NavMeshSurface", "layerMask": 0}]})",
         {{"/objects/0/components/0/layerMask", "layerMask names no layer"}}},
        {"two surfaces",
         R"({"name": "Nav", "components": [{"type": "NavMeshSurface"}]}, {"name": "Nav2", "components": [{"type": "NavMeshSurface"}]})",
         {{"/objects/1/components/0", "NavMeshSurface on \"Nav2\": a second NavMeshSurface in one file"}}},
        {"negative speed and zero radius",
         R"({"name": "Guard", "components": [{"type": "NavMeshAgent", "speed": -1, "radius": 0}]})",
         {{"/objects/0/components/0/speed", "NavMeshAgent on \"Guard\": speed must not be negative"},
          {"/objects/0/components/0/radius", "NavMeshAgent on \"Guard\": radius must be above 0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir assets;
        assets.Write("Scenes/Level.json", Scene(c.objects));
        TestWorld w(assets.path());
        ContentErrors errors;
        const bool loaded = w.rt().module<SceneLoader>()->LoadNowByPath("Scenes/Level.json", &errors);
        // The load must fail exactly when errors are expected. This also catches a load that
        // reports a fault and still succeeds.
        EXPECT_EQ(loaded, c.errors.empty());
        ExpectErrors(errors, c.errors, "Scenes/Level.json");
    }
}

// Runs each scene three ways: the thorough read must name the fault, the plain read must be
// silent, and a real load must succeed and play.
TEST(NavContent, TheCheckNamesWhatALevelSurvives) {
    struct Case {
        const char* name;
        std::string objects;
        std::vector<Expected> errors;  // from the check; a load takes the scene as it is
    };
    // Stands at (2, 0, 2), well inside the floor, so it is a fault only when the surface or the
    // floor is absent.
    const char* guard = R"({"name": "Guard", "position": [2, 0, 2], "components": [{"type": "NavMeshAgent"}]})";
    const char* surface = R"({"name": "Nav", "components": [{"type": "NavMeshSurface"}]})";
    // With floor and surface first, the third object has index 2. The stray agent at x = 30 is far
    // outside the floor, which ends at 10. Without geometry only the surface is blamed and not the
    // agent too, so one cause gives one error. The Rigidbody is component 0 of its object, hence
    // the agent's path ends in 1.
    const std::vector<Case> cases = {
        {"a sound level", std::string(kFloor) + "," + surface + "," + guard, {}},
        {"no walkable geometry", std::string(surface) + "," + guard,
         {{"/objects/0/components/0/layerMask", "NavMeshSurface on \"Nav\": the navigation mesh cannot be built: no static collider"}}},
        {"an agent off the mesh",
         std::string(kFloor) + "," + surface + R"(, {"name": "Stray", "position": [30, 0, 0], "components": [{"type": "NavMeshAgent"}]})",
         {{"/objects/2/components/0", "NavMeshAgent on \"Stray\": not on the navigation mesh at (30, 0, 0)"}}},
        {"agents but no surface", std::string(kFloor) + "," + guard,
         {{"/objects/1/components/0", "NavMeshAgent on \"Guard\": the scene has no NavMeshSurface"}}},
        {"an agent with a dynamic body",
         std::string(kFloor) + "," + surface + R"(, {"name": "Heavy", "components": [{"type": "Rigidbody"}, {"type": "NavMeshAgent"}]})",
         {{"/objects/2/components/1", "NavMeshAgent on \"Heavy\": its Rigidbody is not kinematic"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir assets;
        assets.Write("Scenes/Level.json", Scene(c.objects));
        TestWorld w(assets.path());
        ExpectErrors(Read(w, "Scenes/Level.json", true), c.errors, "Scenes/Level.json");
        // The same file in the same world, now without the thorough flag: the errors above must
        // come from the check alone.
        EXPECT_TRUE(Read(w, "Scenes/Level.json", false).empty());
        // The level itself loads and plays on.
        ContentErrors errors;
        EXPECT_TRUE(w.rt().module<SceneLoader>()->LoadNowByPath("Scenes/Level.json", &errors)) << FormatErrors(errors);
        // Gives the agents some steps in which to meet the missing mesh or the dynamic body. None
        // of it may be logged as an error.
        w.Seconds(0.2);
        EXPECT_EQ(w.rt().log().errorCount(), 0u);
    }
}

// A scene with an agent and no surface is an error in the thorough read, but a template is not a
// scene, and the one it is placed in can bring the surface. The read must therefore stay silent
// even with thorough set.
TEST(NavContent, ATemplateWithAnAgentNeedsNoSurface) {
    TempDir assets;
    assets.Write("Prefabs/Guard.json", R"({"root": {"name": "Guard", "components": [{"type": "NavMeshAgent"}]}})");
    TestWorld w(assets.path());
    SceneReader reader(*w.rt().module<AssetDatabase>(), w.rt().settings());
    reader.thorough = true;
    ContentErrors errors;
    GameObject* root = reader.ReadTemplate("Prefabs/Guard.json", World::kStaging, errors);
    EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
    // The root is created outside a loaded scene, so the test removes it itself. It can be null
    // when the read fails.
    if (root) w.rt().world().DestroyNow(root);
}

// The second load of an unchanged level must take the mesh from the cache. After both loads the
// counters stand at one build and one hit; a second build would mean that the reload did not
// recognise its own geometry.
TEST(NavContent, ALoadedLevelBuildsItsMeshAndAReloadReusesIt) {
    TempDir assets;
    assets.Write("Scenes/Level.json",
                 Scene(std::string(kFloor) + R"(, {"name": "Nav", "components": [{"type": "NavMeshSurface"}]},
                       {"name": "Guard", "position": [2, 0, 2], "components": [{"type": "NavMeshAgent"}]})"));
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/Level.json"));
    NavWorld& nav = Nav(w);
    // Built on activation, before the first frame: the agent stands on the mesh at once.
    EXPECT_TRUE(nav.hasMesh());
    auto* guard = Object::FindObjectOfType<NavMeshAgent>();
    ASSERT_TRUE(guard);
    EXPECT_TRUE(guard->isOnNavMesh());
    ASSERT_TRUE(w.Load("Scenes/Level.json"));
    EXPECT_EQ(nav.stats().builds, 1);
    EXPECT_EQ(nav.stats().cacheHits, 1);
    // Looked up again because guard belongs to the first load and must not be used after the
    // reload.
    EXPECT_TRUE(Object::FindObjectOfType<NavMeshAgent>()->isOnNavMesh());
}

}  // namespace
}  // namespace zorvan::test::nav
