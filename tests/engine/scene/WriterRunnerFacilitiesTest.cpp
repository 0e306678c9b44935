// Paths, camera rigs, constraints and the HUD widgets written back by the scene writer read
// into the same objects, values and references included.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneWriter.h"
#include "tests/support/engine/SceneRoundTrip.h"
#include "tests/support/engine/TestWorld.h"

namespace {

using namespace engine;
using zorvan::test::Read;
using zorvan::test::SameJson;
using zorvan::test::Staged;

// A single state named Default, which the camera rig case refers to by name in its
// StateDrivenCamera.
const char* kController = R"({"layers": [{"name": "Base", "defaultState": "Default", "states": [{"name": "Default", "length": 1}]}]})";

// One scene to send through the writer. The objects text is a JSON array pasted into a scene file,
// and pointer is a JSON Pointer with indices from zero: /objects/0/components/0/points/1/type is
// the type of the second point in the first component of the first object.
struct Case {
    const char* name;
    std::string objects;
    std::string pointer;  // a value the written file must hold
    nlohmann::json value;
};

// Each scene is read, written, read again and written again, and both written files must agree.
// That alone would not notice a value dropped in the first pass, since both files would then lack
// it, so each case also names one value that the first written file must hold.
TEST(SceneWriterTest, RunnerFacilitiesReadBackToTheSameFile) {
    const std::vector<Case> cases = {
        {"a path and its rider",
         R"([{"name": "Path", "id": "p", "components": [{"type": "Spline", "curveType": "Bezier", "closed": true, "points": [
               {"position": [0, 0, 0], "tangent": [0, 0, -1]}, {"type": "Broken", "position": [0, 1, 5], "size": 2, "tangent2": [1, 0, 0]}]}]},
             {"name": "Rider", "components": [{"type": "SplineFollower", "spline": {"ref": "p"}, "followMode": "Time",
               "followDuration": 2, "wrapMode": "Loop", "motion": {"applyScale": true, "offset": [0.5, 0.2]}}]}])",
         "/objects/0/components/0/points/1/type", "Broken"},
        {"a camera rig",
         R"([{"name": "Rig", "components": [{"type": "Animator", "controller": "Animators/Cam.json"},
               {"type": "StateDrivenCamera", "states": [{"state": "Default", "camera": {"ref": "near"}, "blend": 0.25}]}],
              "children": [{"name": "Near", "id": "near", "components": [{"type": "VirtualCamera", "binding": "Target", "priority": 3}]}]},
             {"name": "Orbit", "components": [{"type": "OrbitCameraController", "autoUpdate": false, "yaw": 30}]}])",
         "/objects/0/components/1/states/0/blend", 0.25},
        {"constraints",
         R"([{"name": "Hero", "id": "hero"}, {"name": "Hint", "components": [
               {"type": "PositionConstraint", "weight": 0.5, "affectY": false, "sources": [{"sourceTransform": {"ref": "hero"}, "weight": 2}]},
               {"type": "LookAtConstraint", "roll": 15, "sources": [{"sourceTransform": {"ref": "hero"}}]}]}])",
         "/objects/1/components/0/sources/0/weight", 2},
        {"HUD widgets",
         R"([{"name": "HUD", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
               {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "Filled"}, {"type": "ProgressBar", "percentage": 40}]},
               {"name": "Stick", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "FloatingJoystick", "deadZone": 0.1,
                 "background": {"ref": "ring"}}], "children": [{"name": "Ring", "components": [{"type": "RectTransform", "id": "ring"}]}]}]}])",
         "/objects/0/children/0/components/2/percentage", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zorvan::test::TempDir assets;
        // Written for all cases, though the camera rig is the one that names it.
        assets.Write("Animators/Cam.json", kController);
        assets.Write("Scenes/S.json", R"({"objects": )" + c.objects + "}");
        zorvan::test::TestWorld w(assets.path());
        Staged first = Read(w.rt(), "Scenes/S.json");
        // A failed ASSERT leaves the whole test, so the cases after it do not run.
        ASSERT_TRUE(first.ok) << FormatErrors(first.errors);
        SceneWriter writer(w.rt().module<AssetDatabase>());
        const nlohmann::json written = writer.WriteScene(first.roots);
        // The message after << is evaluated on failure alone, so front() is not called on an empty
        // list.
        EXPECT_TRUE(writer.unresolved().empty()) << writer.unresolved().front();
        const nlohmann::json::json_pointer at(c.pointer);
        // Has to come before the lookup below: the JSON is const, and indexing it cannot create a
        // value that is not there.
        ASSERT_TRUE(written.contains(at)) << written.dump(1);
        EXPECT_TRUE(SameJson(written[at], c.value)) << written[at].dump();

        // Goes into the same asset folder, so that paths inside the scene, such as
        // Animators/Cam.json, still lead to a file.
        assets.Write("Scenes/Written.json", written.dump(2));
        Staged second = Read(w.rt(), "Scenes/Written.json");
        ASSERT_TRUE(second.ok) << FormatErrors(second.errors);
        // A new writer is used so that nothing collected during the first pass can influence the
        // second.
        EXPECT_TRUE(SameJson(written, SceneWriter(w.rt().module<AssetDatabase>()).WriteScene(second.roots)));
    }
}

}  // namespace
