/*
 * Tests reading of animator controller JSON and the checks run on it, from a single file up to a
 * scene load. The asset tests write JSON into a temporary folder, open an AssetDatabase on it,
 * then compare the errors by file, JSON path and message, or the compiled indices when the input
 * is valid. Most faulty inputs are made by patching one valid controller, so its order of
 * parameters, states and transitions is part of the tests. The scene tests load small scenes in an
 * AnimationWorld and look at how a bad controller reference is reported and what stays in the
 * scene afterwards.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/animation/AnimationTestSupport.h"

using namespace engine;
using anim_test::json;

namespace {

// Valid; each fault case below breaks one thing in it.
const char* kBaseController = R"({
  "parameters": [
    {"name": "Speed", "type": "float", "default": 0},
    {"name": "Alert", "type": "bool"},
    {"name": "Combo", "type": "int", "default": 0},
    {"name": "Hit", "type": "trigger"}
  ],
  "layers": [{
    "name": "Base", "defaultState": "Idle",
    "states": [
      {"name": "Idle", "loop": true, "length": 1},
      {"name": "Walk", "loop": true,
       "clip": {"length": 1, "curves": [{"path": "Arm", "property": "localPosition.x", "keys": [[0, 0], [1, 1]]}]},
       "events": [{"time": 0.5, "op": "Step"}]},
      {"name": "Hurt", "length": 0.5}
    ],
    "transitions": [
      {"from": "Idle", "to": "Walk", "duration": 0.2,
       "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1}]},
      {"from": "Any", "to": "Hurt", "conditions": [{"parameter": "Hit", "mode": "If"}]},
      {"from": "Hurt", "to": "Idle", "exitTime": 1}
    ]
  }]
})";

// Relative to the database's root. The same string is where the tests write the controller, what
// they ask the reader for, and what they expect back in an error's file field, so errors must
// carry the relative path and not the temporary folder's full one.
constexpr const char* kFile = "Animators/Guard.json";

// One error a test wants to find. File and path must match exactly, while the text may be a
// fragment, so the wording around it can change without breaking the test.
struct Expected {
    std::string file;
    // JSON pointer to the offending value, such as "/layers/0/transitions/0/to". When a key is
    // missing, it points to the object that lacks the key; the document root is written "/", and a
    // file that cannot be opened has an empty path.
    std::string path;
    std::string text;  // part of the message
};

// One row of the fault table: a change to the base controller and the errors it has to cause.
struct FaultCase {
    const char* name;
    const char* patch;  // JSON patch applied to kBaseController
    // Must hold at least one entry, with the controller's own error first, because the test passes
    // front() to the second check.
    std::vector<Expected> expected;
    // Further files by relative path, written beside the controller. The default lets rows that
    // need only the controller leave it out.
    std::map<std::string, std::string> files = {};
};

// Looks for one error that satisfies file, path and text together; a match spread over two errors
// does not count. Other errors in the list are ignored, so a test using this shows that a fault is
// reported, not that it is the only one.
bool Has(const ContentErrors& errors, const Expected& e) {
    for (auto& got : errors)
        if (got.file == e.file && got.path == e.path && got.message.find(e.text) != std::string::npos) return true;
    return false;
}

// Guards the fault table as well: if the base controller had a fault of its own, a patched case
// could fail to read for the wrong reason.
TEST(AnimatorControllerAsset, BaseControllerIsValidAndCompiled) {
    zorvan::test::TempDir dir;
    dir.Write(kFile, kBaseController);
    AssetDatabase db(dir.path());
    ContentErrors errors;
    auto c = ReadAnimatorController(db, kFile, errors);
    // ASSERT and not EXPECT, because the lines below dereference the result. The same goes for the
    // layer count before layers[0] is used.
    ASSERT_TRUE(c) << FormatErrors(errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(c->layers.size(), 1u);
    const AnimatorLayerDef& base = c->layers[0];
    // The compiled layer holds its default state as a signed index into states, not as a name,
    // hence the cast.
    EXPECT_EQ(base.states[static_cast<size_t>(base.defaultState)].name, "Idle");
    // The transition lists hold indices into the layer's transitions in file order. Number 1 is
    // the one from "Any", so it is kept in a list of its own and not under a state.
    EXPECT_EQ(base.anyTransitions, std::vector<int>({1}));
    // stateTransitions is indexed by the source state: Idle is state 0 and leaves by transition 0,
    // Hurt is state 2 and leaves by transition 2.
    EXPECT_EQ(base.stateTransitions[0], std::vector<int>({0}));
    EXPECT_EQ(base.stateTransitions[2], std::vector<int>({2}));
    // Walk's single curve is the only one in the controller, so one binding is expected, with
    // "localPosition.x" turned into the enum value PositionX.
    ASSERT_EQ(c->bindings.size(), 1u);
    EXPECT_EQ(c->bindings[0].path, "Arm");
    EXPECT_EQ(c->bindings[0].property, AnimatedProperty::PositionX);
    // Walk gives no length in the JSON; the 1 comes from its inline clip.
    EXPECT_FLOAT_EQ(base.states[1].length, 1.0f);
    EXPECT_EQ(c->parameters[3].type, AnimatorParameterType::Trigger);
}

// Runs the table below against both the reader and the check function. Add a row to cover a new
// rule.
TEST(AnimatorControllerAsset, EveryFaultIsReportedWithFileAndJsonPath) {
    // Patches address the base controller by index: parameters are Speed 0, Alert 1, Combo 2, Hit
    // 3; states are Idle 0, Walk 1, Hurt 2; transitions are Idle to Walk 0, Any to Hurt 1, Hurt to
    // Idle 2. Reordering the base controller would aim them at the wrong element. A path ending in
    // "-" appends, so the curve added to Walk's one curve becomes number 1, which is the index its
    // error names.
    const std::vector<FaultCase> cases = {
        {"unknown parameter in a condition",
         R"([{"op": "replace", "path": "/layers/0/transitions/0/conditions/0/parameter", "value": "Sped"}])",
         {{kFile, "/layers/0/transitions/0/conditions/0/parameter", "no parameter named \"Sped\""}}},
        {"transition to a missing state", R"([{"op": "replace", "path": "/layers/0/transitions/0/to", "value": "Run"}])",
         {{kFile, "/layers/0/transitions/0/to", "no state named \"Run\" in layer \"Base\""}}},
        {"transition from a missing state", R"([{"op": "replace", "path": "/layers/0/transitions/2/from", "value": "Hrt"}])",
         {{kFile, "/layers/0/transitions/2/from", "no state named \"Hrt\""}}},
        {"transition to Any", R"([{"op": "replace", "path": "/layers/0/transitions/0/to", "value": "Any"}])",
         {{kFile, "/layers/0/transitions/0/to", "cannot go to \"Any\""}}},
        {"default of the wrong type", R"([{"op": "replace", "path": "/parameters/0/default", "value": "fast"}])",
         {{kFile, "/parameters/0/default", "expected a number, found the string \"fast\""}}},
        {"trigger with a default", R"([{"op": "add", "path": "/parameters/3/default", "value": true}])",
         {{kFile, "/parameters/3/default", "takes no default"}}},
        {"unknown parameter type", R"([{"op": "replace", "path": "/parameters/1/type", "value": "double"}])",
         {{kFile, "/parameters/1/type", "unknown parameter type \"double\""}}},
        {"duplicate parameter", R"([{"op": "replace", "path": "/parameters/1/name", "value": "Speed"}])",
         {{kFile, "/parameters/1/name", "a second parameter named \"Speed\""}}},
        {"parameters not a list", R"([{"op": "replace", "path": "/parameters", "value": {}}])",
         {{kFile, "/parameters", "expected a list of parameters"}}},
        {"speed of the wrong type", R"([{"op": "add", "path": "/layers/0/states/0/speed", "value": "quick"}])",
         {{kFile, "/layers/0/states/0/speed", "expected a number"}}},
        {"negative speed", R"([{"op": "add", "path": "/layers/0/states/0/speed", "value": -1}])",
         {{kFile, "/layers/0/states/0/speed", "cannot be negative"}}},
        {"loop of the wrong type", R"([{"op": "replace", "path": "/layers/0/states/0/loop", "value": 1}])",
         {{kFile, "/layers/0/states/0/loop", "expected a boolean"}}},
        {"unknown property", R"([{"op": "replace", "path": "/layers/0/states/1/clip/curves/0/property", "value": "localRotation.x"}])",
         {{kFile, "/layers/0/states/1/clip/curves/0/property", "unknown property \"localRotation.x\""}}},
        {"curve path with a leading slash", R"([{"op": "replace", "path": "/layers/0/states/1/clip/curves/0/path", "value": "/Arm"}])",
         {{kFile, "/layers/0/states/1/clip/curves/0/path", "slash path below the animator's object"}}},
        {"curve keys not a curve", R"([{"op": "replace", "path": "/layers/0/states/1/clip/curves/0/keys", "value": "linear"}])",
         {{kFile, "/layers/0/states/1/clip/curves/0/keys", "expected a curve"}}},
        {"curve without keys", R"([{"op": "replace", "path": "/layers/0/states/1/clip/curves/0/keys", "value": []}])",
         {{kFile, "/layers/0/states/1/clip/curves/0/keys", "at least one key"}}},
        {"the same property twice in a clip",
         R"([{"op": "add", "path": "/layers/0/states/1/clip/curves/-", "value": {"path": "Arm", "property": "localPosition.x", "keys": [[0, 1]]}}])",
         {{kFile, "/layers/0/states/1/clip/curves/1/property", "already animates \"localPosition.x\" of \"Arm\""}}},
        {"missing default state", R"([{"op": "remove", "path": "/layers/0/defaultState"}])",
         {{kFile, "/layers/0", "missing \"defaultState\""}}},
        {"default state that is not a state", R"([{"op": "replace", "path": "/layers/0/defaultState", "value": "Sleep"}])",
         {{kFile, "/layers/0/defaultState", "no state named \"Sleep\""}}},
        {"bool-like parameter with a numeric mode",
         R"([{"op": "replace", "path": "/layers/0/transitions/1/conditions/0/mode", "value": "Greater"}])",
         {{kFile, "/layers/0/transitions/1/conditions/0/mode", "\"Hit\" is a trigger parameter; it takes If or IfNot"}}},
        {"number parameter with If", R"([{"op": "replace", "path": "/layers/0/transitions/0/conditions/0/mode", "value": "If"}])",
         {{kFile, "/layers/0/transitions/0/conditions/0/mode", "\"Speed\" is a float parameter"}}},
        {"unknown mode", R"([{"op": "replace", "path": "/layers/0/transitions/0/conditions/0/mode", "value": "Bigger"}])",
         {{kFile, "/layers/0/transitions/0/conditions/0/mode", "unknown mode \"Bigger\""}}},
        {"numeric mode without threshold", R"([{"op": "remove", "path": "/layers/0/transitions/0/conditions/0/threshold"}])",
         {{kFile, "/layers/0/transitions/0/conditions/0", "missing \"threshold\""}}},
        {"If with a threshold", R"([{"op": "add", "path": "/layers/0/transitions/1/conditions/0/threshold", "value": 1}])",
         {{kFile, "/layers/0/transitions/1/conditions/0/threshold", "take no threshold"}}},
        {"int compared with a fraction",
         R"([{"op": "replace", "path": "/layers/0/transitions/0/conditions/0", "value": {"parameter": "Combo", "mode": "Equals", "threshold": 1.5}}])",
         {{kFile, "/layers/0/transitions/0/conditions/0/threshold", "expected an integer"}}},
        {"misspelt key", R"([{"op": "add", "path": "/layers/0/states/0/lenght", "value": 2}])",
         {{kFile, "/layers/0/states/0/lenght", "unknown key \"lenght\""}}},
        {"length beside a clip", R"([{"op": "add", "path": "/layers/0/states/1/length", "value": 1}])",
         {{kFile, "/layers/0/states/1/length", "takes the clip's length"}}},
        {"state without length or clip", R"([{"op": "remove", "path": "/layers/0/states/0/length"}])",
         {{kFile, "/layers/0/states/0", "needs a \"length\""}}},
        {"zero length", R"([{"op": "replace", "path": "/layers/0/states/2/length", "value": 0}])",
         {{kFile, "/layers/0/states/2/length", "above 0"}}},
        {"duplicate state", R"([{"op": "replace", "path": "/layers/0/states/2/name", "value": "Idle"}])",
         {{kFile, "/layers/0/states/2/name", "a second state named \"Idle\""}}},
        {"event time past the end", R"([{"op": "replace", "path": "/layers/0/states/1/events/0/time", "value": 1.5}])",
         {{kFile, "/layers/0/states/1/events/0/time", "normalised"}}},
        {"event argument of the wrong type", R"([{"op": "add", "path": "/layers/0/states/1/events/0/arg", "value": {"x": 1}}])",
         {{kFile, "/layers/0/states/1/events/0/arg", "expected a bool, number or string"}}},
        {"event without an operation", R"([{"op": "remove", "path": "/layers/0/states/1/events/0/op"}])",
         {{kFile, "/layers/0/states/1/events/0", "missing \"op\""}}},
        {"transition without conditions or exit time", R"([{"op": "remove", "path": "/layers/0/transitions/2/exitTime"}])",
         {{kFile, "/layers/0/transitions/2", "needs conditions or an exit time"}}},
        {"Any-state transition with an exit time", R"([{"op": "add", "path": "/layers/0/transitions/1/exitTime", "value": 0.5}])",
         {{kFile, "/layers/0/transitions/1/exitTime", "Any-state transition takes no exit time"}}},
        {"unreachable exit time", R"([{"op": "replace", "path": "/layers/0/transitions/2/exitTime", "value": 1.5}])",
         {{kFile, "/layers/0/transitions/2/exitTime", "does not loop"}}},
        {"negative duration", R"([{"op": "replace", "path": "/layers/0/transitions/0/duration", "value": -0.1}])",
         {{kFile, "/layers/0/transitions/0/duration", "cannot be negative"}}},
        {"layer weight out of range", R"([{"op": "add", "path": "/layers/0/weight", "value": 2}])",
         {{kFile, "/layers/0/weight", "0..1"}}},
        {"no layers", R"([{"op": "remove", "path": "/layers"}])", {{kFile, "/", "missing \"layers\""}}},
        {"empty layer list", R"([{"op": "replace", "path": "/layers", "value": []}])",
         {{kFile, "/layers", "at least one layer"}}},
        {"missing states", R"([{"op": "remove", "path": "/layers/0/states"}])", {{kFile, "/layers/0", "missing \"states\""}}},
        {"clip file that does not exist",
         R"([{"op": "replace", "path": "/layers/0/states/1/clip", "value": "Animators/Clips/Nope.json"}])",
         {{kFile, "/layers/0/states/1/clip", "the clip \"Animators/Clips/Nope.json\" cannot be used"},
          {"Animators/Clips/Nope.json", "", "cannot open the file"}}},
        {"faulty clip file", R"([{"op": "replace", "path": "/layers/0/states/1/clip", "value": "Animators/Clips/Bad.json"}])",
         {{kFile, "/layers/0/states/1/clip", "cannot be used"},
          {"Animators/Clips/Bad.json", "/curves/0/property", "unknown property \"position.x\""}},
         {{"Animators/Clips/Bad.json", R"({"length": 1, "curves": [{"path": "", "property": "position.x", "keys": [[0, 0]]}]})"}}},
        {"clip that is not an object", R"([{"op": "replace", "path": "/layers/0/states/1/clip", "value": 3}])",
         {{kFile, "/layers/0/states/1/clip", "expected a clip file path or an inline clip"}}},
    };
    for (const FaultCase& fc : cases) {
        // Adds the case name to failure output, since the cases share the same assertions.
        SCOPED_TRACE(fc.name);
        zorvan::test::TempDir dir;
        // The base text is parsed anew and patch() returns a changed copy, so no case sees the
        // change of an earlier one. A patch that removes or replaces a path that does not exist
        // throws instead of passing unnoticed.
        dir.Write(kFile, json::parse(kBaseController).patch(json::parse(fc.patch)).dump(2));
        for (auto& [path, text] : fc.files) dir.Write(path, text);
        AssetDatabase db(dir.path());
        ContentErrors errors;
        // One fault is enough for the reader to return nothing, even when it lies in a clip file
        // the controller refers to.
        EXPECT_FALSE(ReadAnimatorController(db, kFile, errors));
        // EXPECT lets the loop go on, so one run shows the missing errors of the whole table, with
        // the errors actually found printed beside them.
        for (const Expected& e : fc.expected) EXPECT_TRUE(Has(errors, e)) << e.file << " " << e.path << ": " << e.text << "\ngot:\n" << FormatErrors(errors);
        // The check function sees the same faults.
        AssetDatabase fresh(dir.path());
        // A second database on the same folder keeps this check independent of whatever the first
        // one holds. Only the first expected error is compared here; the errors inside a clip file
        // are covered by the reader's check above.
        EXPECT_TRUE(Has(CheckAnimatorAsset(fresh, kFile), fc.expected.front()));
    }
}

// Text that does not parse has no JSON path to point to, so the error is located by line and
// column.
TEST(AnimatorControllerAsset, SyntaxErrorHasLineAndColumn) {
    zorvan::test::TempDir dir;
    dir.Write(kFile, "{\n  \"layers\": [\n    {\"name\": \"Base\",,}\n  ]\n}\n");
    AssetDatabase db(dir.path());
    ContentErrors errors = CheckAnimatorAsset(db, kFile);
    // Exactly one error: broken syntax must not also set off complaints about missing keys. It is
    // an ASSERT because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
    EXPECT_EQ(errors[0].file, kFile);
    EXPECT_EQ(errors[0].line, 3);
    // Asks only for a column past the start of the line, which leaves the parser free in where
    // exactly it places the error.
    EXPECT_GT(errors[0].column, 1);
}

// Checks a whole project folder and counts the files visited. A clip used by several controllers
// must be counted, and have its own faults listed, only once.
TEST(AnimatorControllerAsset, FolderCheckCoversControllersAndClipsOnce) {
    // The fixture project is clean.
    {
        AssetDatabase db(zorvan::test::Fixture("animation"));
        size_t files = 0;
        ContentErrors errors = CheckAnimatorAssets(db, &files);
        EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
        EXPECT_EQ(files, 2u);
    }
    // Two controllers share a faulty clip, a third is faulty itself.
    zorvan::test::TempDir dir;
    // Used for two controllers whose only trouble is the shared clip, so what is reported for them
    // comes from that reference.
    const std::string clipRef = R"({"layers": [{"name": "Base", "defaultState": "A",
        "states": [{"name": "A", "clip": "Animators/Clips/Shared.json"}]}]})";
    dir.Write("Animators/One.json", clipRef);
    dir.Write("Animators/Two.json", clipRef);
    // Lacks "defaultState"; its state is complete, with a length of its own.
    dir.Write("Animators/Three.json", R"({"layers": [{"name": "Base", "states": [{"name": "A", "length": 1}]}]})");
    dir.Write("Animators/Clips/Shared.json", R"({"length": -1})");
    AssetDatabase db(dir.path());
    size_t files = 0;
    ContentErrors errors = CheckAnimatorAssets(db, &files);
    // Three controllers and one clip. Counting the clip again for each controller that uses it
    // would give 5.
    EXPECT_EQ(files, 4u);
    size_t clipLength = 0;
    // The comparison adds 1 for a match and 0 otherwise. Filtering on the path keeps other
    // complaints about the clip out of the count.
    for (auto& e : errors) clipLength += e.file == "Animators/Clips/Shared.json" && e.path == "/length";
    EXPECT_EQ(clipLength, 1u) << FormatErrors(errors);
    // While the clip's own fault appears once, both controllers still get an error at their
    // reference, so each broken user can be found.
    EXPECT_TRUE(Has(errors, {"Animators/One.json", "/layers/0/states/0/clip", "cannot be used"}));
    EXPECT_TRUE(Has(errors, {"Animators/Two.json", "/layers/0/states/0/clip", "cannot be used"}));
    EXPECT_TRUE(Has(errors, {"Animators/Three.json", "/layers/0", "missing \"defaultState\""}));
}

// ---- the Animator's controller reference, checked when a scene loads ----

struct SceneCase {
    const char* name;
    std::map<std::string, std::string> files;  // the scene is Scenes/Level.json
    std::vector<Expected> expected;
};

// Smallest controller used here that loads: one layer and one state, with a length of 1 and no
// loop.
const char* kGoodController = R"({"layers": [{"name": "Base", "defaultState": "A", "states": [{"name": "A", "length": 1}]}]})";

// Checks that the error names the place where the bad reference is written, which may be a scene
// object, a nested child, an override or a template file.
TEST(AnimatorSceneCheck, BadControllerReferenceFailsTheLoadAtTheAnimatorsPath) {
    // Paths follow the nesting of the JSON. An override is blamed in the scene, at
    // /objects/1/overrides/0/fields/controller, because the template's own controller is good
    // there; in the last case the template holds the bad reference, so the error names the
    // template's file. Each case includes an object named "Guard", which the check after the load
    // relies on.
    const std::vector<SceneCase> cases = {
        {"missing file",
         {{"Scenes/Level.json", R"({"objects": [{"name": "Guard", "components": [{"type": "Animator", "controller": "Animators/Missing.json"}]}]})"}},
         {{"Scenes/Level.json", "/objects/0/components/0/controller", "\"Animators/Missing.json\" cannot be used: there is no such file"}}},
        {"faulty controller, with its own faults",
         {{"Scenes/Level.json", R"({"objects": [{"name": "Guard", "components": [{"type": "Animator", "controller": "Animators/Bad.json"}]}]})"},
          {"Animators/Bad.json", R"({"layers": [{"name": "Base", "defaultState": "A", "states": [{"name": "A"}]}]})"}},
         {{"Scenes/Level.json", "/objects/0/components/0/controller", "\"Animators/Bad.json\" cannot be used: 1 fault"},
          {"Animators/Bad.json", "/layers/0/states/0", "needs a \"length\""}}},
        {"second component of a child",
         {{"Scenes/Level.json", R"({"objects": [{"name": "Root", "children": [{"name": "Guard", "components": [
              {"type": "AnimTestEventProbe"}, {"type": "Animator", "controller": "Animators/Missing.json"}]}]}]})"}},
         {{"Scenes/Level.json", "/objects/0/children/0/components/1/controller", "Animators/Missing.json"}}},
        {"override on a placed template",
         {{"Scenes/Level.json", R"({"objects": [{"name": "Keep"}, {"template": "Prefabs/Guard.json", "overrides": [
              {"component": "Animator", "fields": {"controller": "Animators/Missing.json"}}]}]})"},
          {"Prefabs/Guard.json", R"({"root": {"name": "Guard", "components": [{"type": "Animator", "controller": "Animators/Good.json"}]}})"},
          {"Animators/Good.json", kGoodController}},
         {{"Scenes/Level.json", "/objects/1/overrides/0/fields/controller", "Animators/Missing.json"}}},
        {"the template's own Animator",
         {{"Scenes/Level.json", R"({"objects": [{"template": "Prefabs/Broken.json"}]})"},
          {"Prefabs/Broken.json", R"({"root": {"name": "Guard", "components": [{"type": "Animator", "controller": "Animators/Missing.json"}]}})"}},
         {{"Prefabs/Broken.json", "/root/components/0/controller", "Animators/Missing.json"}}},
    };
    for (const SceneCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        // A new world per case, so an object found after the load cannot stem from an earlier
        // case.
        anim_test::AnimationWorld w;
        for (auto& [path, text] : sc.files) w.WriteText(path, text);
        ContentErrors errors;
        // The load has to report failure as well as fill the error list; a scene that loads with
        // errors noted would not pass.
        EXPECT_FALSE(w.world->rt().module<SceneLoader>()->LoadNowByPath("Scenes/Level.json", &errors));
        for (const Expected& e : sc.expected) EXPECT_TRUE(Has(errors, e)) << e.path << "\ngot:\n" << FormatErrors(errors);
        EXPECT_EQ(GameObject::Find("Guard"), nullptr) << "nothing of a failed load is kept";
    }
}

// The counterpart to the failing loads: a valid reference is accepted, and so is an Animator with
// no controller at all, as on "Placeholder".
TEST(AnimatorSceneCheck, GoodReferenceAndNoControllerLoad) {
    anim_test::AnimationWorld w;
    w.WriteText("Animators/Good.json", kGoodController);
    w.WriteText("Scenes/Level.json", R"({"objects": [
        {"name": "Guard", "components": [{"type": "Animator", "controller": "Animators/Good.json", "speed": 2}]},
        {"name": "Placeholder", "components": [{"type": "Animator"}]}]})");
    // Stops here if the load fails, since the object lookup below is dereferenced directly.
    ASSERT_TRUE(w.world->Load("Scenes/Level.json"));
    auto* a = GameObject::Find("Guard")->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->speed, 2.0f);
    w.world->Frames(15);
    // Shows that the speed field reaches playback. With steps of 1/60 s, 15 frames make 0.25 s,
    // doubled by speed 2 to 0.5 s, which is half of the state's length of 1. At speed 1 the result
    // would be 0.25. The value stays below 1, so the end of the non-looping state plays no part.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
}

}  // namespace
