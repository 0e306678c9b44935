#include <gtest/gtest.h>

#include "engine/scene/SceneManager.h"
#include "tests/engine/vcam/VcamTestSupport.h"

using namespace engine;
using zorvan::test::TempDir;
using zorvan::test::TestWorld;

namespace {

std::string RigScene(const std::string& states, const std::string& children) {
    return R"({"objects": [{"name": "CameraRig", "components": [
      {"type": "Animator", "controller": "Animators/Camera.json"},
      {"type": "StateDrivenCamera", "defaultBlend": 0.8, "states": )" +
           states + R"(}], "children": )" + children + R"(}, {"name": "Elsewhere", "id": "far", "components": [{"type": "VirtualCamera"}]}]})";
}

const char* kChildren = R"([{"name": "Near", "id": "near", "components": [{"type": "VirtualCamera", "followOffset": [0, 3, -5], "binding": "World"}]},
  {"name": "High", "id": "high", "components": [{"type": "VirtualCamera", "priority": 3}]}])";

TEST(VcamContent, ARigIsWrittenInTheSceneFile) {
    TempDir assets;
    assets.Write("Animators/Camera.json", zorvan::test::vcam::kCameraController);
    assets.Write("Scenes/S.json", RigScene(R"([{"state": "Default", "camera": {"ref": "near"}}, {"state": "RollerCoaster", "camera": {"ref": "high"}, "blend": 2}])", kChildren));
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/S.json"));
    auto* rig = GameObject::Find("CameraRig")->GetComponent<StateDrivenCamera>();
    ASSERT_EQ(rig->states.size(), 2u);
    EXPECT_EQ(rig->states[1].state, "RollerCoaster");
    EXPECT_EQ(rig->states[1].camera.get(), GameObject::Find("High")->GetComponent<VirtualCamera>());
    EXPECT_EQ(rig->states[1].blend, 2.0f);
    EXPECT_EQ(rig->states[0].blend, -1.0f);
    EXPECT_EQ(rig->defaultBlend, 0.8f);
    auto* near = GameObject::Find("Near")->GetComponent<VirtualCamera>();
    EXPECT_EQ(near->binding, VirtualCamera::Binding::World);
    EXPECT_EQ(near->followOffset, Vector3(0, 3, -5));
    EXPECT_EQ(rig->childCameras().size(), 2u);
}

TEST(VcamContent, FaultsNameTheFileAndThePath) {
    struct Case {
        const char* name;
        std::string scene;
        std::string path;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a rig without children", RigScene("[]", "[]"), "/objects/0/components/1", "needs a VirtualCamera on at least one of its children"},
        {"a state the animator lacks", RigScene(R"([{"state": "Default", "camera": {"ref": "near"}}, {"state": "Roller", "camera": {"ref": "high"}}])", kChildren),
         "/objects/0/components/1/states/1/state", "has no state \"Roller\" on layer 0"},
        {"an entry without a camera", RigScene(R"([{"state": "Finish"}])", kChildren), "/objects/0/components/1/states/0/camera", "names no camera"},
        {"a camera that is not a child", RigScene(R"([{"state": "Finish", "camera": {"ref": "far"}}])", kChildren),
         "/objects/0/components/1/states/0/camera", "\"Elsewhere\" is not a child of the rig"},
        {"an unknown binding", RigScene("[]", R"([{"name": "Near", "components": [{"type": "VirtualCamera", "binding": "Orbit"}]}])"),
         "/objects/0/children/0/components/0/binding", "Orbit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir assets;
        assets.Write("Animators/Camera.json", zorvan::test::vcam::kCameraController);
        assets.Write("Scenes/Level.json", c.scene);
        TestWorld w(assets.path());
        ContentErrors errors;
        EXPECT_FALSE(w.rt().module<SceneLoader>()->LoadNowByPath("Scenes/Level.json", &errors));
        ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
        EXPECT_EQ(errors[0].file, "Scenes/Level.json");
        EXPECT_EQ(errors[0].path, c.path);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
}

}  // namespace
