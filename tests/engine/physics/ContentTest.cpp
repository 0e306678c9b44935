/*
 * Writes small JSON scenes and templates into a temporary asset folder and checks what the engine
 * makes of them: the faults and warnings it reports, and the physics settings that reach the live
 * components. Scenes go in by three routes: the scene loader of a running world, a scene reader
 * set to thorough, and the built binary's check command run as a separate process. The asset files
 * are written before a world is opened on their folder. Table cases get a fresh folder and world
 * each.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneReader.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace zorvan::test::physics {
namespace {

// One scene and the single fault it must produce. The file and path are compared exactly, while
// the message need only occur somewhere in the reported text, so a case may quote just the telling
// part of it.
struct ContentCase {
    const char* name;
    std::string objects;  // the scene's "objects" list
    std::string file;     // where the fault is reported; empty: the scene loads
    std::string path;
    std::string message;
};

// Valid as it stands. The override case places it and sets the radius to 0 from the scene, so that
// fault has to be reported against the scene and its override path, not against this template.
const char* kBallTemplate = R"({"root": {"name": "Ball", "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}]}})";
// Broken in the template itself, and on one axis only: 1 and 1 pass, -2 does not. The scene that
// places it is sound, so the fault must name this file and a path that starts at its /root.
const char* kBadChildTemplate =
    R"({"root": {"name": "Rig", "children": [{"name": "Part", "components": [{"type": "BoxCollider", "size": [1, 1, -2]}]}]}})";

// Each case loads one scene through the running world. The path must lead to the smallest part at
// fault: a field for a bad value, a list entry such as constraints/1 for a bad flag, or the whole
// component when a joint finds no Rigidbody on its own object. A body on the parent does not count
// for a joint.
TEST(PhysicsContent, FaultsAreReportedWithFileAndPath) {
    const std::string scene = "Scenes/Level.json";
    const std::vector<ContentCase> cases = {
        {"box of zero size", R"([{"name": "Crate", "components": [{"type": "BoxCollider", "size": [1, 0, 1]}]}])", scene,
         "/objects/0/components/0/size", "BoxCollider on \"Crate\": size must be greater than zero on every axis, found [1, 0, 1]"},
        {"negative sphere radius", R"([{"name": "Rock", "components": [{"type": "SphereCollider", "radius": -0.5}]}])", scene,
         "/objects/0/components/0/radius", "radius must be greater than zero, found -0.5"},
        {"flat capsule after a body", R"([{"name": "Guard", "components": [{"type": "Rigidbody"}, {"type": "CapsuleCollider", "height": 0}]}])",
         scene, "/objects/0/components/1/height", "height must be greater than zero, found 0"},
        {"capsule along a fourth axis", R"([{"name": "Guard", "components": [{"type": "CapsuleCollider", "direction": 3}]}])", scene,
         "/objects/0/components/0/direction", "direction must be 0 (x), 1 (y) or 2 (z)"},
        {"massless body", R"([{"name": "Boulder", "components": [{"type": "Rigidbody", "mass": 0}]}])", scene, "/objects/0/components/0/mass",
         "mass must be greater than zero unless the body is kinematic, found 0"},
        {"massless kinematic body is fine", R"([{"name": "Spike", "components": [{"type": "Rigidbody", "mass": 0, "isKinematic": true}]}])",
         "", "", ""},
        {"joint without a body", R"([{"name": "Hinge", "components": [{"type": "FixedJoint"}]}])", scene, "/objects/0/components/0",
         "FixedJoint on \"Hinge\": a joint needs a Rigidbody on the same object"},
        {"joint on a child of a body",
         R"([{"name": "Door", "components": [{"type": "Rigidbody"}], "children": [{"name": "Leaf", "components": [{"type": "ConfigurableJoint"}]}]}])",
         scene, "/objects/0/children/0/components/0", "ConfigurableJoint on \"Leaf\": a joint needs a Rigidbody"},
        {"unknown mesh primitive", R"([{"name": "Ground", "components": [{"type": "MeshCollider", "primitive": "Teapot"}]}])", scene,
         "/objects/0/components/0/primitive", "unknown primitive \"Teapot\""},
        {"triangle index out of range",
         R"([{"name": "Ground", "components": [{"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1, 3]}]}])",
         scene, "/objects/0/components/0/triangles", "triangle index 3 is outside the 3 vertices"},
        {"override of a placed template", R"([{"template": "Prefabs/Ball.json", "overrides": [{"component": "SphereCollider", "fields": {"radius": 0}}]}])",
         scene, "/objects/0/overrides/0/fields/radius", "SphereCollider on \"Ball\": radius must be greater than zero"},
        {"fault inside a template", R"([{"template": "Prefabs/BadChild.json"}])", "Prefabs/BadChild.json", "/root/children/0/components/0/size",
         "BoxCollider on \"Part\": size must be greater than zero on every axis, found [1, 1, -2]"},
        {"unknown constraint flag", R"([{"name": "Box", "components": [{"type": "Rigidbody", "constraints": ["FreezePositionX", "FreezeTime"]}]}])",
         scene, "/objects/0/components/0/constraints/1", "expected a constraint flag name, found the string \"FreezeTime\""},
        {"constraint bits that are no flags", R"([{"name": "Box", "components": [{"type": "Rigidbody", "constraints": 1}]}])", scene,
         "/objects/0/components/0/constraints", "expected constraints: a list of flag names"},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir assets;
        assets.Write("Prefabs/Ball.json", kBallTemplate);
        assets.Write("Prefabs/BadChild.json", kBadChildTemplate);
        // The cases hold only the array, so it is wrapped into a whole scene here. Both templates
        // are written for every case, though only two cases place one.
        assets.Write(scene, std::string(R"({"objects": )") + c.objects + "}");
        TestWorld w(assets.path());
        ContentErrors errors;
        const bool loaded = w.rt().module<SceneLoader>()->LoadNowByPath(scene, &errors);
        if (c.file.empty()) {
            EXPECT_TRUE(loaded) << FormatErrors(errors);
            // A scene that loads has no fault to compare, and the count of exactly one below would
            // fail for it.
            continue;
        }
        EXPECT_FALSE(loaded);
        // An assertion, because errors[0] is read next. Exactly one also means that a fault must
        // not be reported twice or drag others along with it. A failure here leaves the whole
        // test, so the later cases do not run.
        ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
        EXPECT_EQ(errors[0].file, c.file);
        EXPECT_EQ(errors[0].path, c.path);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
}

// What a designer should hear about but the engine can run: a body that starts inside another
// solid collider is pushed out as soon as it simulates. Reported as a warning, the
// scene still loads.
TEST(PhysicsContent, ABodyStartingInsideAnotherColliderIsAWarning) {
    struct Case {
        const char* name;
        std::string objects;
        std::string warned;  // part of the warning; empty: none
    };
    // The shelf is 1 high and centred on y = 0, so its top lies at 0.5. A ball of radius 0.5 just
    // touches it with its centre at 1.0, while at 0.8 its lowest point is at 0.3, which is 0.2
    // inside.
    const std::string shelf = R"({"name": "Shelf", "position": [0, 0, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 2]}]})";
    // Builds the JSON of one ball at height y. The extra text lands among the object's own fields
    // and the body text inside its Rigidbody, so each must begin with a comma when it is not
    // empty.
    auto ball = [](float y, const std::string& extra = "", const std::string& body = "") {
        return std::string(R"({"name": "Ball", "position": [0, )") + std::to_string(y) + ", 0]" + extra +
               R"(, "components": [{"type": "Rigidbody")" + body + R"(}, {"type": "SphereCollider", "radius": 0.5}]})";
    };
    // The overlap counts only when a body could be pushed: both colliders solid, the ball active,
    // and layers that meet. In the last case the centres are 0.4 apart with radii of 0.5 each, and
    // although both balls have bodies, the pair must give one warning, not two.
    const std::vector<Case> cases = {
        {"a ball sunk into a shelf", shelf + ", " + ball(0.8f), "Ball"},
        {"the warning names the other collider", shelf + ", " + ball(0.8f), "Shelf"},
        {"a ball resting on the shelf", shelf + ", " + ball(1.0f), ""},
        {"a ball above the shelf", shelf + ", " + ball(2.0f), ""},
        // Game code may release a kinematic body (a hazard frozen while a level is planned).
        {"a kinematic ball inside", shelf + ", " + ball(0.8f, "", R"(, "isKinematic": true)"), "Ball"},
        {"a collider without a body inside: nothing moves",
         shelf + R"(, {"name": "Rock", "position": [0, 0.8, 0], "components": [{"type": "SphereCollider", "radius": 0.5}]})", ""},
        {"a ball inside a trigger", R"({"name": "Zone", "components": [{"type": "BoxCollider", "size": [4, 1, 2], "isTrigger": true}]}, )" + ball(0.8f), ""},
        {"a ball on a layer the shelf never meets", shelf + ", " + ball(0.8f, R"(, "layer": "Ghost")"), ""},
        {"an inactive ball", shelf + ", " + ball(0.8f, R"(, "active": false)"), ""},
        {"two balls inside each other", ball(3.0f) + R"(, {"name": "Other", "position": [0.4, 3, 0], "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}]})", "Ball"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir assets;
        // The Ghost case depends on this ignored pair; the other scenes name no layer and are not
        // touched by it.
        assets.Write("ProjectSettings.json", R"({"layers": {"20": "Ghost"}, "ignoreLayerCollisions": [["Ghost", "Default"]]})");
        assets.Write("Scenes/S.json", R"({"objects": [)" + c.objects + "]}");
        TestWorld w(assets.path());
        // As `zorvan check` reads it.
        SceneReader reader(*w.rt().module<AssetDatabase>(), w.rt().settings());
        // Has to be set before ReadScene. The ordinary load at the end of the loop goes through
        // the world instead of this reader.
        reader.thorough = true;
        // The reader needs a scene to build its objects in. This one serves only the check and is
        // separate from the scene that is loaded at the end.
        const int staging = w.rt().world().CreateScene("check", "Scenes/S.json", -1, false);
        std::vector<GameObject*> roots;
        ContentErrors warnings;
        reader.ReadScene("Scenes/S.json", staging, roots, warnings);
        // Thrown away before anything is checked, so that an assertion that leaves the test cannot
        // skip it and the later load does not meet the staged objects. The pointers in roots must
        // not be used from here on.
        w.rt().world().DestroyScene(staging);
        if (c.warned.empty()) {
            EXPECT_TRUE(warnings.empty()) << FormatErrors(warnings);
        } else {
            ASSERT_EQ(warnings.size(), 1u) << FormatErrors(warnings);
            EXPECT_TRUE(warnings[0].warning);
            EXPECT_EQ(warnings[0].file, "Scenes/S.json");
            EXPECT_NE(warnings[0].ToString().find("warning: "), std::string::npos) << warnings[0].ToString();
            // The first two cases use the same scene and look for a different name each, which
            // together proves that the one warning names both the ball and the shelf.
            EXPECT_NE(warnings[0].message.find(c.warned), std::string::npos) << warnings[0].message;
            EXPECT_NE(warnings[0].message.find("starts inside"), std::string::npos) << warnings[0].message;
        }
        // Runs for every case, warned or not, on the same file that was just read.
        EXPECT_TRUE(w.Load("Scenes/S.json")) << "a warning never keeps a scene from loading";
    }
}

// The json text is pasted into the scene as a raw value, so a single flag name has to bring its
// own quotes.
struct FlagsCase {
    const char* json;
    RigidbodyConstraints expected;
};

// Constraints may be a list of names, one bare name or a number. An empty list and 0 both mean no
// constraint, and the names in a list are combined. Not every number will do: 1 is refused among
// the faults above.
TEST(PhysicsContent, ConstraintsReadFromNamesOrBits) {
    using C = RigidbodyConstraints;
    const std::vector<FlagsCase> cases = {
        {R"(["FreezePositionX", "FreezeRotation"])", C::FreezePositionX | C::FreezeRotation},
        {R"(["FreezePositionY"])", C::FreezePositionY},
        {R"("FreezeAll")", C::FreezeAll},
        {R"([])", C::None},
        {"14", C::FreezePosition},
        {"0", C::None},
    };
    for (const FlagsCase& c : cases) {
        SCOPED_TRACE(c.json);
        TempDir assets;
        assets.Write("Scenes/S.json",
                     std::string(R"({"objects": [{"name": "Box", "components": [{"type": "Rigidbody", "constraints": )") + c.json + "}]}]}");
        TestWorld w(assets.path());
        // An assertion, because the lookup below is dereferenced unchecked and would find no Box
        // if the scene had not loaded.
        ASSERT_TRUE(w.Load("Scenes/S.json"));
        Rigidbody* rb = GameObject::Find("Box")->GetComponent<Rigidbody>();
        // Compared as integers so that a failure prints the bit values.
        EXPECT_EQ(static_cast<int>(rb->constraints()), static_cast<int>(c.expected));
    }
}

// Follows settings from JSON to live components along two roads: a scene whose ball has to fall
// and settle, and a template whose body and collider values must survive being instantiated.
TEST(PhysicsContent, SceneBodiesSimulateAndInstantiateCopiesSettings) {
    TempDir assets;
    assets.Write("Prefabs/Shot.json", R"({"root": {"name": "Shot", "components": [
        {"type": "Rigidbody", "isKinematic": true, "mass": 3, "constraints": ["FreezeRotation"]},
        {"type": "SphereCollider", "radius": 0.2, "isTrigger": true}]}})");
    assets.Write("Scenes/S.json", R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
        {"name": "Ball", "position": [0, 2, 0], "components": [{"type": "Rigidbody", "drag": 0.5}, {"type": "SphereCollider"}]}]})");
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/S.json"));
    // 80 steps of 0.02 s are 1.6 s. The ball has 1.5 to fall, which takes roughly 0.6 s, so the
    // rest is time to settle.
    Steps(w, 80);
    // The floor is 1 high and centred at -0.5, so its top is at y = 0 and the resting centre sits
    // one radius above it.
    EXPECT_NEAR(GameObject::Find("Ball")->transform()->position().y, 0.5f, 0.03f);
    ContentErrors errors;
    GameObject* shot = w.rt().module<AssetDatabase>()->LoadTemplate("Prefabs/Shot.json", errors);
    ASSERT_NE(shot, nullptr) << FormatErrors(errors);
    GameObject* copy = Object::Instantiate(shot, Vector3(3, 1, 0), Quaternion::identity);
    auto* rb = copy->GetComponent<Rigidbody>();
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FLOAT_EQ(rb->mass(), 3.0f);
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_TRUE(copy->GetComponent<SphereCollider>()->isTrigger());
    // No step runs between Instantiate and this query, so the copy must be findable at once, and
    // as a trigger too. The probe reaches down only to y = 0.9, well clear of the floor, and a
    // single hit shows that nothing but the copy is there.
    auto found = Physics::OverlapSphere({3, 1, 0}, 0.1f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject(), copy);
}

// Runs the real program, so it covers the exit code and the printed form of a fault, which is the
// file, the path and the message joined by colons.
TEST(PhysicsContent, CheckCommandReportsPhysicsFaults) {
    TempDir assets;
    assets.Write("Scenes/Bad.json", R"({"objects": [{"name": "Crate", "components": [{"type": "BoxCollider", "size": [0, 1, 1]}]}]})");
    // popen hands back only standard output, so the error stream is merged into it; the fault is
    // found whichever of the two it is written to.
    const std::string cmd = std::string(ZORVAN_BINARY) + " check --assets " + assets.path() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // Called after the output has been read to its end. The result is a wait status rather than
    // the exit code itself, hence WEXITSTATUS below.
    const int status = pclose(p);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(out.find("Scenes/Bad.json: /objects/0/components/0/size: BoxCollider on \"Crate\": size must be greater than zero"),
              std::string::npos)
        << out;
}

}  // namespace
}  // namespace zorvan::test::physics
