/*
 * Checks how a camera rig written as JSON is read, and how mistakes in it are reported. RigScene
 * builds the scene text, a TempDir holds it beside the animator controller, and a TestWorld opened
 * on that folder loads it. Mistakes in the rig's setup come back from CheckScene as warnings and
 * still let the scene run, while an unknown binding value makes the load itself fail.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneManager.h"
#include "tests/engine/vcam/VcamTestSupport.h"
#include "tests/support/engine/SceneCheck.h"

using namespace engine;
using zorvan::test::TempDir;
using zorvan::test::TestWorld;

namespace {

// Both arguments are spliced in unchecked and must be the text of a whole JSON array, "[]" when
// empty. The rig is object 0 and its StateDrivenCamera component 1, which the expected paths below
// rely on. "Elsewhere" stands beside the rig, so a reference to "far" resolves to a camera that is
// not its child.
std::string RigScene(const std::string& states, const std::string& children) {
    return R"({"objects": [{"name": "CameraRig", "components": [
      {"type": "Animator", "controller": "Animators/Camera.json"},
      {"type": "StateDrivenCamera", "defaultBlend": 0.8, "states": )" +
           states + R"(}], "children": )" + children + R"(}, {"name": "Elsewhere", "id": "far", "components": [{"type": "VirtualCamera"}]}]})";
}

// The ids are what the entries' {"ref": ...} name; the tests find the objects by their names.
const char* kChildren = R"([{"name": "Near", "id": "near", "components": [{"type": "VirtualCamera", "followOffset": [0, 3, -5], "binding": "World"}]},
  {"name": "High", "id": "high", "components": [{"type": "VirtualCamera", "priority": 3}]}])";

TEST(VcamContent, ARigIsWrittenInTheSceneFile) {
    TempDir assets;
    assets.Write("Animators/Camera.json", zorvan::test::vcam::kCameraController);
    // The first entry leaves out its blend and the second sets it, so both ways of reading the
    // value are covered.
    assets.Write("Scenes/S.json", RigScene(R"([{"state": "Default", "camera": {"ref": "near"}}, {"state": "RollerCoaster", "camera": {"ref": "high"}, "blend": 2}])", kChildren));
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/S.json"));
    auto* rig = GameObject::Find("CameraRig")->GetComponent<StateDrivenCamera>();
    ASSERT_EQ(rig->states.size(), 2u);
    EXPECT_EQ(rig->states[1].state, "RollerCoaster");
    EXPECT_EQ(rig->states[1].camera.get(), GameObject::Find("High")->GetComponent<VirtualCamera>());
    EXPECT_EQ(rig->states[1].blend, 2.0f);
    // An omitted blend reads as -1, the value the hand-built Rig uses for entries that take the
    // rig's default blend.
    EXPECT_EQ(rig->states[0].blend, -1.0f);
    EXPECT_EQ(rig->defaultBlend, 0.8f);
    auto* near = GameObject::Find("Near")->GetComponent<VirtualCamera>();
    EXPECT_EQ(near->binding, VirtualCamera::Binding::World);
    EXPECT_EQ(near->followOffset, Vector3(0, 3, -5));
    // Near and High count; the camera on "Elsewhere" does not.
    EXPECT_EQ(rig->childCameras().size(), 2u);
}

// Rig faults are warnings of the check: the level still loads, the rig says what is wrong once
// and the camera goes on with what it has.
TEST(VcamContent, RigFaultsAreWarnedAboutWithTheirPathAndSurvived) {
    struct Case {
        const char* name;
        std::string scene;
        std::string path;
        std::string message;
        // Part of the line expected in the log while the scene runs, which can be shorter than the
        // message of the check.
        std::string runTimeLine;
    };
    // Each scene holds exactly one fault, since the loop accepts a single finding. The last two
    // use "Finish", a state the controller has, so only the camera is wrong. Indices in the paths
    // count from 0: "states/1" is the second entry, "Roller".
    const std::vector<Case> cases = {
        {"a rig without children", RigScene("[]", "[]"), "/objects/0/components/1",
         "needs a VirtualCamera on at least one of its children", "has no VirtualCamera child"},
        {"a state the animator lacks",
         RigScene(R"([{"state": "Default", "camera": {"ref": "near"}}, {"state": "Roller", "camera": {"ref": "high"}}])", kChildren),
         "/objects/0/components/1/states/1/state", "has no state \"Roller\" on layer 0", "has no state \"Roller\""},
        {"an entry without a camera", RigScene(R"([{"state": "Finish"}])", kChildren), "/objects/0/components/1/states/0/camera",
         "names no camera", "names no camera"},
        {"a camera that is not a child", RigScene(R"([{"state": "Finish", "camera": {"ref": "far"}}])", kChildren),
         "/objects/0/components/1/states/0/camera", "\"Elsewhere\" is not a child of the rig", "is not a child of the rig"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir assets;
        assets.Write("Animators/Camera.json", zorvan::test::vcam::kCameraController);
        assets.Write("Scenes/Level.json", c.scene);
        TestWorld w(assets.path());
        const ContentErrors found = zorvan::test::CheckScene(w, "Scenes/Level.json");
        // Ends the test unless there is exactly one finding, because the lines below read
        // found[0].
        ASSERT_EQ(found.size(), 1u) << FormatErrors(found);
        EXPECT_TRUE(found[0].warning);
        EXPECT_EQ(found[0].file, "Scenes/Level.json");
        EXPECT_EQ(found[0].path, c.path);
        EXPECT_NE(found[0].message.find(c.message), std::string::npos) << found[0].message;

        ASSERT_TRUE(w.Load("Scenes/Level.json"));
        // Twenty frames give a warning that is raised per frame the chance to repeat, which the
        // count of 1 below would catch.
        w.Frames(20);
        size_t lines = 0;
        for (const std::string& m : w.log.Messages()) lines += m.find(c.runTimeLine) != std::string::npos;
        EXPECT_EQ(lines, 1u);
    }
}

TEST(VcamContent, AnUnknownBindingIsAFault) {
    TempDir assets;
    assets.Write("Animators/Camera.json", zorvan::test::vcam::kCameraController);
    assets.Write("Scenes/Level.json", RigScene("[]", R"([{"name": "Near", "components": [{"type": "VirtualCamera", "binding": "Orbit"}]}])"));
    TestWorld w(assets.path());
    ContentErrors errors;
    // The errors are collected through the pointer, and the return value tells that the scene was
    // refused. This differs from the rig faults above, which load.
    EXPECT_FALSE(w.rt().module<SceneLoader>()->LoadNowByPath("Scenes/Level.json", &errors));
    ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
    // The path goes down through the rig's children, so it starts at the rig and not at the child
    // itself.
    EXPECT_EQ(errors[0].path, "/objects/0/children/0/components/0/binding");
    EXPECT_NE(errors[0].message.find("Orbit"), std::string::npos) << errors[0].message;
}

}  // namespace
