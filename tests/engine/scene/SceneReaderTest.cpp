/*
 * Tests that load JSON scene files through SceneLoader and check the objects that come out, or the
 * errors when a file is faulty. Each test writes scene, template and settings files into a
 * temporary assets folder, loads a scene by path into a TestWorld built over that folder, and then
 * inspects the active scene or the collected ContentErrors. The good-path tests cover field
 * values, references, event bindings, template placements with overrides, and shared template
 * assets. The fault tests run a table of broken files and demand an error at an exact file and
 * JSON path, with no object kept and no hook run. The Journal is shared by the whole process, so
 * it is cleared wherever its contents are about to be compared.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/SceneTestTypes.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::AllFields;
using zorvan::test::Journal;
using zorvan::test::Recorder;

namespace {

// The project settings every world here starts from. The tests depend on these numbers: "Portal"
// must come out as layer 8, and 9 is a layer with a name that a scene may also give as a number.
// Tags and layers used as unknown names in the fault table, such as "Villain" and "Lava", must
// stay out of it.
const char* kSettings = R"({"tags": ["Enemy"], "layers": {"8": "Portal", "9": "Mirror"}})";

// Gives each test an assets folder with project settings and a running world over it. A test
// writes its files, calls Load, and looks objects up with Root.
class SceneReaderTest : public ::testing::Test {
protected:
    // The order matters: SceneTestFields has to be registered before a scene names it as a
    // component type, and the settings file has to be in the folder before the world is built over
    // it. Clearing the Journal drops entries left by earlier tests in the same process.
    void SetUp() override {
        AllFields::Register();
        Journal().clear();
        assets.Write("ProjectSettings.json", kSettings);
        w = std::make_unique<zorvan::test::TestWorld>(assets.path());
    }
    // Loads at once on the fixture's current world and passes on the loader's verdict. The path is
    // relative to the assets folder. Callers print the errors when a load they expected to succeed
    // fails.
    bool Load(const std::string& path, ContentErrors& errors) {
        return w->rt().module<SceneLoader>()->LoadNowByPath(path, &errors);
    }
    // Looks at the roots of the active scene alone, so a child such as "Kid" is not found here and
    // has to be reached through its parent's transform. With equal names the first root wins; with
    // no match the result is null.
    GameObject* Root(const std::string& name) {
        for (GameObject* go : SceneManager::GetActiveScene().GetRootGameObjects())
            if (go->name == name) return go;
        return nullptr;
    }
    // Declared before the world on purpose: members are destroyed in reverse order, so the world
    // goes first and its folder is still there while it shuts down.
    zorvan::test::TempDir assets;
    std::unique_ptr<zorvan::test::TestWorld> w;
};

TEST_F(SceneReaderTest, ReadsEveryFieldKind) {
    // One object sets each kind of field. A comes first and refers to "b" and "fb", which are
    // declared after it, so the load succeeds just when references are resolved against the whole
    // file and not while A is being read.
    assets.Write("Scenes/All.json", R"({
  "objects": [
    {"id": "a", "name": "A", "tag": "Enemy", "layer": "Portal", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "scale": [2, 2, 2],
     "components": [{"type": "SceneTestFields", "id": "fa", "enabled": false,
       "flag": true, "count": 3, "speed": 2.5, "title": "hello", "v2": [1, 2], "v3": [4, 5, 6], "rot": [90, 0, 0],
       "tint": "#FF800080", "mask": ["Default", "Portal"], "curve": [[0, 0], [2, 4]],
       "gradient": {"colors": [[0, 1, 0, 0], [1, 0, 0, 1]], "alphas": [[0, 1], [1, 0]], "mode": "Fixed"},
       "mood": "angry", "other": {"ref": "b"}, "otherTransform": {"ref": "b", "path": "Kid"}, "peer": {"ref": "fb"},
       "recorder": {"ref": "b"}, "numbers": [1, 2, 3], "list": [{"ref": "b"}, {"path": "/A"}, {"path": "/B/Kid"}, null],
       "onPoke": [{"target": {"ref": "b"}, "op": "Ping"}, {"target": {"ref": "b"}, "component": "SceneTestFields",
                   "op": "SetCount", "arg": 42}, {"target": {"path": "/B/Kid"}, "op": "SetActive", "arg": false}]}]},
    {"id": "b", "name": "B", "layer": 9, "active": true,
     "components": [{"type": "CoreTestRecorder", "perFrame": false}, {"type": "SceneTestFields", "id": "fb", "count": 7}],
     "children": [{"name": "Kid", "active": true}]}
  ]
})");
    ContentErrors errors;
    ASSERT_TRUE(Load("Scenes/All.json", errors)) << FormatErrors(errors);
    GameObject* a = Root("A");
    GameObject* b = Root("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    GameObject* kid = b->transform()->Find("Kid")->gameObject();

    EXPECT_EQ(a->tag(), "Enemy");
    // A gives its layer by name and B by number. "Portal" is looked up in the project settings and
    // becomes 8, while B's 9 is taken as it stands.
    EXPECT_EQ(a->layer(), 8);
    EXPECT_EQ(b->layer(), 9);
    EXPECT_EQ(a->transform()->localPosition(), Vector3(1, 2, 3));
    // Rotations are compared by the angle between them, because turning Euler angles into a
    // quaternion leaves rounding, and a quaternion and its negative are the same rotation.
    EXPECT_LT(Quaternion::Angle(a->transform()->localRotation(), Quaternion::Euler(0, 90, 0)), 1e-3f);
    EXPECT_EQ(a->transform()->localScale(), Vector3(2, 2, 2));

    auto* f = a->GetComponent<AllFields>();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->enabled());
    EXPECT_TRUE(f->flag);
    EXPECT_EQ(f->count, 3);
    EXPECT_FLOAT_EQ(f->speed, 2.5f);
    EXPECT_EQ(f->title, "hello");
    EXPECT_EQ(f->v2, Vector2(1, 2));
    EXPECT_EQ(f->v3, Vector3(4, 5, 6));
    EXPECT_LT(Quaternion::Angle(f->rot, Quaternion::Euler(90, 0, 0)), 1e-3f);
    // The string "#FF800080" is read as red, green, blue, alpha, two hex digits each: FF is
    // 255/255 = 1, 80 is 128/255, or about 0.502, 00 is 0, and the last 80 is the alpha.
    EXPECT_NEAR(f->tint.r, 1.0f, 1e-6f);
    EXPECT_NEAR(f->tint.g, 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(f->tint.b, 0.0f, 1e-6f);
    EXPECT_NEAR(f->tint.a, 128 / 255.0f, 1e-6f);
    // Each named layer sets the bit of its number: "Default" is layer 0 and "Portal" is layer 8,
    // so the mask is 1 + 256 = 257.
    EXPECT_EQ(f->mask.value, (1 << 0) | (1 << 8));
    // The keys are (0, 0) and (2, 4), a slope of 2, so the value at time 1 is 2.
    EXPECT_NEAR(f->curve.Evaluate(1.0f), 2.0f, 1e-5f) << "plain keys are joined by straight lines";
    EXPECT_EQ(f->gradient.mode, GradientMode::Fixed);
    EXPECT_EQ(f->gradient.colorKeys().size(), 2u);
    EXPECT_EQ(f->gradient.alphaKeys().size(), 2u);
    EXPECT_EQ(f->mood, zorvan::test::Mood::angry);
    EXPECT_EQ(f->other.get(), b);
    // With both "ref" and "path", the path starts at the referenced object: "Kid" is looked up
    // below B. A path without "ref", as in "/B/Kid", starts at the scene's roots.
    EXPECT_EQ(f->otherTransform.get(), kid->transform());
    // "fb" is the id of a component, so the reference names that component directly. The recorder
    // field below uses the object id "b" instead and gets the component by its type.
    EXPECT_EQ(f->peer.get(), b->GetComponent<AllFields>());
    EXPECT_EQ(f->recorder.get(), b->GetComponent<Recorder>()) << "a reference to an object finds its component";
    EXPECT_EQ(f->numbers, (std::vector<int>{1, 2, 3}));
    // A null entry keeps its place in the list as an empty reference, so four entries in the file
    // give four elements and the indexes still match.
    ASSERT_EQ(f->list.size(), 4u);
    EXPECT_EQ(f->list[0].get(), b);
    EXPECT_EQ(f->list[1].get(), a);
    EXPECT_EQ(f->list[2].get(), kid);
    EXPECT_FALSE(f->list[3]);

    ASSERT_EQ(f->onPoke.bindings.size(), 3u);
    // Entries written before this point would spoil the exact comparison below, so the Journal is
    // emptied right before the event fires.
    Journal().clear();
    // Fires the three bindings read from the file. "Ping" names no component, so one on B that has
    // the operation is found, and the recorder logs "B.Ping". "SetCount" names its component and
    // changes B's count from 7 to 42. "SetActive" switches Kid off. The component is disabled, yet
    // a direct call still fires its event.
    f->Poke();
    EXPECT_EQ(Journal(), std::vector<std::string>{"B.Ping"});
    EXPECT_EQ(b->GetComponent<AllFields>()->count, 42);
    EXPECT_FALSE(kid->activeSelf());
}

// Scene files name objects; an operation that takes a component gets the named object's one.
TEST_F(SceneReaderTest, AnEventArgumentNamingAnObjectGivesItsComponent) {
    struct Case {
        const char* name;
        const char* arg;
        const char* expected;  // name of the object whose component arrives, or "" for none
    };
    // The third case is a contrast with a plain field. A "peer" field that refers to an object
    // without the component is a load error in the fault table below, whereas the same reference
    // as an event argument must load and arrive as an empty reference.
    const std::vector<Case> cases = {
        {"an object with the component", R"({"ref": "b"})", "B"},
        {"the component itself", R"({"ref": "fb"})", "B"},
        {"an object without it", R"({"path": "/B/Kid"})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset can't be folded into the assignment below: make_unique builds the new world
        // before the assignment destroys the old one, so two would be alive for a moment. A new
        // world is needed at all because each pass rewrites the same scene path.
        w.reset();  // one runtime at a time
        w = std::make_unique<zorvan::test::TestWorld>(assets.path());
        // The case's argument is spliced in as raw JSON. The binding targets "/A", the object that
        // holds it, so TakePeer runs on the same component whose peer field is checked afterwards.
        assets.Write("Scenes/Arg.json", std::string(R"({"objects": [
    {"name": "A", "components": [{"type": "SceneTestFields",
       "onPoke": [{"target": {"path": "/A"}, "op": "TakePeer", "arg": )") + c.arg + R"(}]}]},
    {"id": "b", "name": "B", "components": [{"type": "SceneTestFields", "id": "fb"}],
     "children": [{"name": "Kid"}]}
  ]})");
        ContentErrors errors;
        ASSERT_TRUE(Load("Scenes/Arg.json", errors)) << FormatErrors(errors);
        auto* f = Root("A")->GetComponent<AllFields>();
        f->Poke();
        // An empty expected name means that no component should arrive, so there is no root to
        // look up and the peer must be empty.
        if (*c.expected)
            EXPECT_EQ(f->peer.get(), Root(c.expected)->GetComponent<AllFields>());
        else
            EXPECT_FALSE(f->peer);
    }
}

TEST_F(SceneReaderTest, AcceptsTheOtherSpellingsOfValues) {
    struct Case {
        const char* field;
        const char* json;
        // Gets the component after loading. Exact float comparison works in these checks because
        // the values used, such as 0.5 and 0.25, have exact binary forms.
        std::function<bool(const AllFields&)> check;
    };
    // These spellings must all load. A whole number written as 4.0 fits an integer field, while
    // 2.5 is refused in the fault table. A colour of three numbers gets alpha 1. The quaternion
    // with w = 2 has length 2 and must be normalised to the identity. The mask 6 is taken as raw
    // bits, that is layers 1 and 2. Curve keys may be objects, with or without tangents.
    const std::vector<Case> cases = {
        {"count", "4.0", [](const AllFields& f) { return f.count == 4; }},
        {"speed", "3", [](const AllFields& f) { return f.speed == 3.0f; }},
        {"tint", "[0.5, 0.25, 1]", [](const AllFields& f) { return f.tint == Color(0.5f, 0.25f, 1.0f, 1.0f); }},
        {"tint", "[0.5, 0.25, 1, 0.5]", [](const AllFields& f) { return f.tint.a == 0.5f; }},
        {"tint", "\"#00FF00\"", [](const AllFields& f) { return f.tint == Color(0, 1, 0, 1); }},
        {"rot", R"({"x": 0, "y": 0, "z": 0, "w": 2})", [](const AllFields& f) { return f.rot == Quaternion::identity; }},
        {"mask", "6", [](const AllFields& f) { return f.mask.value == 6; }},
        {"curve", R"([{"time": 0, "value": 1}, {"time": 1, "value": 3, "inTangent": 0, "outTangent": 0}])",
         [](const AllFields& f) { return f.curve.length() == 2 && f.curve.Evaluate(1.0f) == 3.0f; }},
        {"other", "null", [](const AllFields& f) { return !f.other; }},
        {"numbers", "[]", [](const AllFields& f) { return f.numbers.empty(); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a file name of its own, Spelling0.json, Spelling1.json and so on, so that
        // a cached earlier file can't stand in for the new one.
        const std::string path = "Scenes/Spelling" + std::to_string(n++) + ".json";
        // The first piece ends with the quote that opens the field name, and the next piece closes
        // it. For the first case the component becomes {"type": "SceneTestFields", "count": 4.0}.
        assets.Write(path, std::string(R"({"objects": [{"name": "S", "components": [{"type": "SceneTestFields", ")") +
                               c.field + "\": " + c.json + "}]}]}");
        ContentErrors errors;
        ASSERT_TRUE(Load(path, errors)) << c.field << " = " << c.json << "\n" << FormatErrors(errors);
        EXPECT_TRUE(c.check(*Root("S")->GetComponent<AllFields>())) << c.field << " = " << c.json;
    }
}

TEST_F(SceneReaderTest, TemplatePlacementsGetTheirOwnIdsAndOverrides) {
    // The root refers to "barrel", an id declared inside this template. The scene below places the
    // template twice, which would be a duplicate id if template ids shared one space with the
    // scene's.
    assets.Write("Prefabs/Turret.json", R"({"root": {
      "name": "Turret",
      "components": [{"type": "SceneTestFields", "count": 1, "title": "base", "other": {"ref": "barrel"}}],
      "children": [{"id": "barrel", "name": "Barrel", "components": [{"type": "SceneTestFields", "count": 10}]}]}})");
    // Left overrides a field on its root, two fields on its Barrel and the Barrel's active state;
    // Right changes nothing but its name. The override that refers to "player" stands before the
    // object with that id, so override references too have to wait until the whole scene is known.
    // Player then refers back to the placement by the id "left" and to a child inside it by path.
    assets.Write("Scenes/Placed.json", R"({"objects": [
      {"template": "Prefabs/Turret.json", "id": "left", "name": "Left", "position": [-1, 0, 0],
       "overrides": [{"component": "SceneTestFields", "fields": {"count": 5}},
                     {"path": "Barrel", "component": "SceneTestFields", "fields": {"count": 50, "other": {"ref": "player"}}},
                     {"path": "Barrel", "active": false}]},
      {"template": "Prefabs/Turret.json", "name": "Right"},
      {"id": "player", "name": "Player", "components": [{"type": "SceneTestFields",
        "other": {"ref": "left"}, "otherTransform": {"ref": "left", "path": "Barrel"},
        "list": [{"template": "Prefabs/Turret.json"}]}]}
    ]})");
    ContentErrors errors;
    ASSERT_TRUE(Load("Scenes/Placed.json", errors)) << FormatErrors(errors);
    GameObject* left = Root("Left");
    GameObject* right = Root("Right");
    GameObject* player = Root("Player");
    ASSERT_TRUE(left && right && player);
    GameObject* leftBarrel = left->transform()->Find("Barrel")->gameObject();
    GameObject* rightBarrel = right->transform()->Find("Barrel")->gameObject();

    auto* lf = left->GetComponent<AllFields>();
    // Overrides work field by field: count changes from 1 to 5, while title, which the override
    // doesn't mention, keeps the template's value.
    EXPECT_EQ(lf->count, 5) << "overridden";
    EXPECT_EQ(lf->title, "base") << "not overridden: the template's value";
    EXPECT_EQ(lf->other.get(), leftBarrel) << "the template's own ids resolve inside each placement";
    EXPECT_EQ(left->transform()->position(), Vector3(-1, 0, 0));
    EXPECT_EQ(leftBarrel->GetComponent<AllFields>()->count, 50);
    EXPECT_EQ(leftBarrel->GetComponent<AllFields>()->other.get(), player) << "override values use the placing file's ids";
    EXPECT_FALSE(leftBarrel->activeSelf());

    // Right has to show the template's untouched values, 1 and 10, and an active Barrel. Had
    // Left's overrides been written into the shared template and not into its own copy, they would
    // appear here.
    auto* rf = right->GetComponent<AllFields>();
    EXPECT_EQ(rf->count, 1);
    EXPECT_EQ(rf->other.get(), rightBarrel);
    EXPECT_EQ(rightBarrel->GetComponent<AllFields>()->count, 10);
    EXPECT_TRUE(rightBarrel->activeSelf());

    auto* pf = player->GetComponent<AllFields>();
    EXPECT_EQ(pf->other.get(), left);
    EXPECT_EQ(pf->otherTransform.get(), leftBarrel->transform());
    ASSERT_EQ(pf->list.size(), 1u);
    // A field value with "template" gives the template asset itself, not a copy placed in the
    // scene. That is why it reports itself as a template, is inactive in the hierarchy, and can't
    // be found by name.
    GameObject* asset = pf->list[0].get();
    ASSERT_NE(asset, nullptr);
    EXPECT_TRUE(asset->isTemplate());
    EXPECT_FALSE(asset->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("Turret"), nullptr) << "template assets are never found";

    // A template asset is what game code instantiates.
    GameObject* shot = Object::Instantiate(asset);
    // The copy is a live object although the asset it came from is inactive in the hierarchy.
    EXPECT_EQ(shot->name, "Turret(Clone)");
    EXPECT_TRUE(shot->activeInHierarchy());
    // References inside the template must be remapped when it is copied: the clone's field points
    // to the clone's own Barrel, not to the one in the asset.
    EXPECT_EQ(shot->GetComponent<AllFields>()->other.get(), shot->transform()->Find("Barrel")->gameObject());
}

TEST_F(SceneReaderTest, NestedTemplatesAndTheCacheOfTemplateAssets) {
    assets.Write("Prefabs/Wheel.json", R"({"root": {"name": "Wheel", "components": [{"type": "SceneTestFields", "count": 4}]}})");
    // Cart places Wheel twice and overrides one of the two from within a template file, so
    // overrides have to work at each level and not just in scenes.
    assets.Write("Prefabs/Cart.json", R"({"root": {"name": "Cart", "children": [
      {"template": "Prefabs/Wheel.json", "name": "Front"},
      {"template": "Prefabs/Wheel.json", "name": "Back", "overrides": [{"component": "SceneTestFields", "fields": {"count": 8}}]}]}})");
    // The placement gives no name, so the object keeps the template's own, "Cart", which is what
    // the lookup below relies on.
    assets.Write("Scenes/Carts.json", R"({"objects": [{"template": "Prefabs/Cart.json"},
      {"name": "Refs", "components": [{"type": "SceneTestFields",
        "list": [{"template": "Prefabs/Wheel.json"}, {"template": "Prefabs/Wheel.json"}]}]}]})");
    ContentErrors errors;
    ASSERT_TRUE(Load("Scenes/Carts.json", errors)) << FormatErrors(errors);
    GameObject* cart = Root("Cart");
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart->transform()->Find("Front")->gameObject()->GetComponent<AllFields>()->count, 4);
    EXPECT_EQ(cart->transform()->Find("Back")->gameObject()->GetComponent<AllFields>()->count, 8);
    auto& list = Root("Refs")->GetComponent<AllFields>()->list;
    ASSERT_EQ(list.size(), 2u);
    // The pointers are compared, not the contents: two references to the same file must share a
    // single asset.
    EXPECT_EQ(list[0].get(), list[1].get()) << "one asset per template file";
}

// ---- content faults ----

struct Fault {
    const char* what;
    // File contents by path relative to the assets folder. The test adds the project settings
    // itself, so a case lists just its own scene and templates.
    std::map<std::string, std::string> files;
    // The file handed to the loader. The error may belong to another one, for instance a template
    // that the scene uses.
    std::string scene;
    std::string file;  // where the error is reported
    std::string path;  // JSON path; empty for syntax errors
    std::vector<std::string> words;  // in the message: what was expected and what was found
    int line = 0, column = 0;
};

// A valid object put in front of the faulty one. Its recorder would write to the Journal if its
// hooks ran, and its name can be searched for, so it shows whether a failed load leaves anything
// behind. It has no SceneTestFields, which the cases about a missing component depend on.
const char* kGood = R"({"name": "Good", "components": [{"type": "CoreTestRecorder"}], "children": [{"name": "GoodKid"}]})";

// Since the good object takes index 0, the first faulty one is at /objects/1 in the expected
// paths. The argument may hold several objects separated by commas; the duplicate id case passes
// two, and its error is at /objects/2.
std::string SceneWith(const std::string& objects) {
    return std::string(R"({"objects": [)") + kGood + ", " + objects + "]}";
}

// An object with `depth` levels of children below it.
std::string NestedChildren(int depth) {
    std::string s;
    // Each round opens an object and its children array, and the second loop closes as many. Depth
    // 1 gives {"name": "N", "children": [{"name": "Leaf"}]}, and depth 0 gives the leaf alone. At
    // depth 200 the error is expected for the file as a whole, with an empty path.
    for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
    s += R"({"name": "Leaf"})";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
}

// Prefabs/R0.json has a field referring to the template R1, whose field refers to R2, ...
std::map<std::string, std::string> ReferenceChain(int length) {
    // Writes length + 1 templates, the last without a reference, so the chain ends and is no
    // cycle. With length 20 the error is expected at the field in R15 that refers to R16. The
    // scene's reference to R0 is the first and R15's is the seventeenth, so sixteen nested
    // references are accepted and the next is refused.
    std::map<std::string, std::string> files;
    for (int i = 0; i < length; ++i)
        files["Prefabs/R" + std::to_string(i) + ".json"] = R"({"root": {"name": "R", "components": [{"type": "SceneTestFields",
            "other": {"template": "Prefabs/R)" + std::to_string(i + 1) + R"(.json"}}]}})";
    files["Prefabs/R" + std::to_string(length) + ".json"] = R"({"root": {"name": "Last"}})";
    files["Scenes/S.json"] = SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "other": {"template": "Prefabs/R0.json"}}]})");
    return files;
}

// Prefabs/N0.json places N1, which places N2, ... each file shallow, the whole far deeper than any scene.
std::map<std::string, std::string> TemplateChain(int length) {
    // Each file's root is itself a placement, so no single file is deep and the depth has to be
    // counted across files. With length 80 the error is expected at the root of N63: the scene's
    // object and the roots of N0 to N62 make 64 levels, and this is the 65th. N80 is never
    // reached.
    std::map<std::string, std::string> files;
    for (int i = 0; i < length; ++i)
        files["Prefabs/N" + std::to_string(i) + ".json"] =
            R"({"root": {"template": "Prefabs/N)" + std::to_string(i + 1) + R"(.json"}})";
    files["Prefabs/N" + std::to_string(length) + ".json"] = R"({"root": {"name": "Bottom"}})";
    files["Scenes/S.json"] = SceneWith(R"({"template": "Prefabs/N0.json"})");
    return files;
}

// Builds the table anew on each call. A case names the files to write, the scene to load, where
// the error must be reported, and pieces of text that its message must contain.
std::vector<Fault> Faults() {
    // Several numbers sit just past a type's range. 4294967296 is 2^32 and would become 0 if cut
    // to 32 bits before the check, passing as a valid layer, mask, argument or index. 3000000000
    // is above the int maximum of 2147483647, and 1e39 is above the float maximum of about 3.4e38.
    // Placements that include themselves are reported at "template", but fields that refer to
    // their own template at the field. A binding with no named component is reported at its
    // target, one with a named component at "op".
    return {
        {"bad JSON", {{"Scenes/S.json", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}\n"}}, "Scenes/S.json",
         "Scenes/S.json", "", {"syntax error", "'}'"}, 3, 18},
        {"unknown component type",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields"}, {"type": "Nope"}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/1/type", {"unknown component type", "\"Nope\""}},
        {"wrong field type",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "count": "three"}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/count", {"expected an integer", "the string \"three\""}},
        {"wrong field type in a list",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "numbers": [1, true]}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/numbers/1", {"expected an integer", "the boolean true"}},
        {"integer too large for the field",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "count": 3000000000}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/count", {"expected an integer", "the number 3000000000"}},
        {"fraction for an integer field",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "count": 2.5}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/count", {"expected an integer", "the number 2.5"}},
        {"unknown enum name",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "mood": "furious"}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/mood",
         {"expected one of \"calm\", \"angry\", \"sleepy\"", "the string \"furious\""}},
        {"unknown field",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "cuont": 1}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/cuont", {"unknown field \"cuont\"", "SceneTestFields"}},
        {"reference to a missing id",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "other": {"ref": "ghost"}}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/other", {"missing id", "\"ghost\""}},
        {"reference by a path that does not exist",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "other": {"path": "/Good/Nobody"}}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/other", {"no object at path", "/Good/Nobody"}},
        {"reference to an object without the component",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "peer": {"path": "/Good"}}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/peer", {"\"Good\" has no", "SceneTestFields"}},
        {"unknown tag", {{"Scenes/S.json", SceneWith(R"({"name": "A", "tag": "Villain"})")}}, "Scenes/S.json", "Scenes/S.json",
         "/objects/1/tag", {"unknown tag", "\"Villain\""}},
        {"unknown layer name", {{"Scenes/S.json", SceneWith(R"({"name": "A", "layer": "Lava"})")}}, "Scenes/S.json",
         "Scenes/S.json", "/objects/1/layer", {"unknown layer", "\"Lava\""}},
        {"layer above 31", {{"Scenes/S.json", SceneWith(R"({"name": "A", "layer": 32})")}}, "Scenes/S.json", "Scenes/S.json",
         "/objects/1/layer", {"expected a layer number 0..31", "32"}},
        {"layer that wraps around", {{"Scenes/S.json", SceneWith(R"({"name": "A", "layer": 4294967296})")}}, "Scenes/S.json",
         "Scenes/S.json", "/objects/1/layer", {"expected a layer number 0..31", "4294967296"}},
        {"negative layer", {{"Scenes/S.json", SceneWith(R"({"name": "A", "layer": -1})")}}, "Scenes/S.json", "Scenes/S.json",
         "/objects/1/layer", {"expected a layer number 0..31", "-1"}},
        {"duplicate id",
         {{"Scenes/S.json", SceneWith(R"({"id": "x", "name": "A"}, {"name": "B", "components": [{"type": "SceneTestFields", "id": "x"}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/2/components/0/id", {"\"x\"", "used twice"}},
        {"template that includes itself",
         {{"Prefabs/Loop.json", R"({"root": {"name": "Loop", "children": [{"template": "Prefabs/Loop.json"}]}})"},
          {"Scenes/S.json", SceneWith(R"({"template": "Prefabs/Loop.json"})")}},
         "Scenes/S.json", "Prefabs/Loop.json", "/root/children/0/template", {"includes itself", "Prefabs/Loop.json"}},
        {"template that includes itself through another",
         {{"Prefabs/A.json", R"({"root": {"name": "A", "children": [{"template": "Prefabs/B.json"}]}})"},
          {"Prefabs/B.json", R"({"root": {"name": "B", "children": [{"template": "Prefabs/A.json"}]}})"},
          {"Scenes/S.json", SceneWith(R"({"template": "Prefabs/A.json"})")}},
         "Scenes/S.json", "Prefabs/B.json", "/root/children/0/template",
         {"includes itself", "Prefabs/A.json -> Prefabs/B.json -> Prefabs/A.json"}},
        {"template whose field refers to itself",
         {{"Prefabs/Self.json",
           R"({"root": {"name": "Self", "components": [{"type": "SceneTestFields", "other": {"template": "Prefabs/Self.json"}}]}})"},
          {"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "other": {"template": "Prefabs/Self.json"}}]})")}},
         "Scenes/S.json", "Prefabs/Self.json", "/root/components/0/other", {"refers to itself", "Prefabs/Self.json"}},
        {"template path leaving the assets folder",
         {{"Scenes/S.json", SceneWith(R"({"template": "../Outside.json"})")}}, "Scenes/S.json", "Scenes/S.json",
         "/objects/1/template", {"could not be read", "\"../Outside.json\""}},
        {"reference path leaving the assets folder",
         {{"Scenes/S.json",
           SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "other": {"template": "Prefabs/../../x.json"}}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/other", {"could not be loaded", "Prefabs/../../x.json"}},
        {"binding to an operation nobody has",
         {{"Scenes/S.json",
           SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "onPoke": [{"target": {"path": "/Good"}, "op": "Explode"}]}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/onPoke/0/target", {"no component on \"Good\"", "\"Explode\""}},
        {"binding to an operation the named component lacks",
         {{"Scenes/S.json",
           SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "onPoke": [{"target": {"path": "/Good"}, "component": "CoreTestRecorder", "op": "Explode"}]}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/onPoke/0/op", {"CoreTestRecorder has no operation", "\"Explode\""}},
        {"number too large for a double",
         {{"Scenes/S.json", "{\"objects\": [],\n \"comment\": 1e400}"}}, "Scenes/S.json", "Scenes/S.json", "",
         {"1e400", "out of range"}, 2, 13},
        {"number beyond a float in a position", {{"Scenes/S.json", SceneWith(R"({"name": "A", "position": [1e300, 0, 0]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/position/0", {"expected a number between", "1e+300"}},
        {"number beyond a float in a field",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "speed": -1e39}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/speed", {"expected a number between", "-1e+39"}},
        {"number beyond a float in a colour",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "tint": [1, 1e39, 0]}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/tint/1", {"expected a number between", "1e+39"}},
        {"number beyond a float in a quaternion",
         {{"Scenes/S.json",
           SceneWith(R"({"name": "A", "rotation": {"x": 0, "y": 0, "z": 1e39, "w": 1}})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/rotation/z", {"expected a number between", "1e+39"}},
        {"curve key beyond a float",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "curve": [[0, 0], [1, 1e39]]}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/curve/1/1", {"expected a number between", "1e+39"}},
        {"curve tangent that is not a number",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields",
            "curve": [{"time": 0, "value": 1, "inTangent": "steep"}]}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/curve/0/inTangent", {"expected a number", "the string \"steep\""}},
        {"gradient key beyond a float",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields",
            "gradient": {"alphas": [[0, 1], [1e39, 0]]}}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/gradient/alphas/1/0", {"expected a number between", "1e+39"}},
        {"layer mask beyond an int",
         {{"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "mask": 4294967296}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/mask", {"expected a layer mask", "4294967296"}},
        {"binding argument beyond an int",
         {{"Scenes/S.json",
           SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "onPoke": [{"target": {"path": "/A"}, "op": "SetCount", "arg": 4294967296}]}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/onPoke/0/arg", {"expected an integer", "4294967296"}},
        {"override index beyond an int",
         {{"Prefabs/T.json", R"({"root": {"name": "T", "components": [{"type": "SceneTestFields"}]}})"},
          {"Scenes/S.json",
           SceneWith(R"({"template": "Prefabs/T.json", "overrides": [{"component": "SceneTestFields", "index": 4294967296, "fields": {"count": 2}}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/overrides/0/index", {"expected an integer", "4294967296"}},
        {"objects nested deeper than the limit in one file", {{"Scenes/S.json", SceneWith(NestedChildren(200))}}, "Scenes/S.json",
         "Scenes/S.json", "", {"nested deeper than"}},
        {"templates nested deeper than the limit", TemplateChain(80), "Scenes/S.json", "Prefabs/N63.json", "/root",
         {"nested deeper than", "objects"}},
        {"template references nested deeper than the limit", ReferenceChain(20), "Scenes/S.json", "Prefabs/R15.json",
         "/root/components/0/other", {"templates refer to templates deeper than"}},
        {"template whose field refers to itself under another spelling",
         {{"Prefabs/Self.json",
           R"({"root": {"name": "Self", "components": [{"type": "SceneTestFields", "other": {"template": "Prefabs/./Self.json"}}]}})"},
          {"Scenes/S.json", SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "other": {"template": "Prefabs/Self.json"}}]})")}},
         "Scenes/S.json", "Prefabs/Self.json", "/root/components/0/other", {"refers to itself", "Prefabs/./Self.json"}},
        {"binding argument of the wrong type",
         {{"Scenes/S.json",
           SceneWith(R"({"name": "A", "components": [{"type": "SceneTestFields", "onPoke": [{"target": {"path": "/A"}, "op": "SetCount", "arg": "ten"}]}]})")}},
         "Scenes/S.json", "Scenes/S.json", "/objects/1/components/0/onPoke/0/arg", {"expected an integer", "the string \"ten\""}},
    };
}

TEST_F(SceneReaderTest, EachContentFaultIsReportedWhereItIsAndNothingLoads) {
    int n = 0;
    for (const Fault& f : Faults()) {
        // A folder of its own per case: the asset cache would otherwise remember earlier files.
        zorvan::test::TempDir dir;
        dir.Write("ProjectSettings.json", kSettings);
        for (auto& [path, text] : f.files) dir.Write(path, text);
        // Declared after the folder, so it is destroyed before the folder is.
        zorvan::test::TestWorld world(dir.path());
        Journal().clear();
        // Taken once the world is up, so objects that the world itself may hold are not blamed on
        // the load.
        const size_t objectsBefore = world.rt().world().objectCount();
        const Scene sceneBefore = SceneManager::GetActiveScene();

        ContentErrors errors;
        EXPECT_FALSE(world.rt().module<SceneLoader>()->LoadNowByPath(f.scene, &errors)) << f.what;
        // Other errors may be reported alongside; the case asks for one at the expected file and
        // path. The pointer refers into the errors vector, which must not change while it is in
        // use.
        const ContentError* match = nullptr;
        for (const ContentError& e : errors)
            if (e.file == f.file && e.path == f.path) match = &e;
        // Fatal, unlike the checks around it, because the lines below read through the pointer. A
        // failure here ends the whole test, so the remaining cases don't run.
        ASSERT_NE(match, nullptr) << f.what << ": no error at " << f.file << " " << f.path << "; got:\n" << FormatErrors(errors);
        // Pieces of the message are checked, not the whole text, so wording may change as long as
        // it still names what was expected and what was found.
        for (const std::string& word : f.words)
            EXPECT_NE(match->message.find(word), std::string::npos) << f.what << ": \"" << word << "\" not in: " << match->message;
        if (f.line) {
            EXPECT_EQ(match->line, f.line) << f.what;
            EXPECT_EQ(match->column, f.column) << f.what;
        }
        EXPECT_EQ(world.rt().world().objectCount(), objectsBefore) << f.what << ": nothing is kept";
        // The good object carries a recorder, so an empty Journal shows that objects read before
        // the fault was met didn't get as far as running hooks.
        EXPECT_TRUE(Journal().empty()) << f.what << ": no hook ran: " << ::testing::PrintToString(Journal());
        EXPECT_EQ(SceneManager::GetActiveScene(), sceneBefore) << f.what;
        EXPECT_EQ(GameObject::Find("Good"), nullptr) << f.what;
        // Two frames give any hook that was put off to a later frame the chance to run, after
        // which the Journal must still be empty.
        world.Frames(2);
        EXPECT_TRUE(Journal().empty()) << f.what;
        ++n;
    }
    EXPECT_EQ(n, static_cast<int>(Faults().size()));
}

TEST_F(SceneReaderTest, AnIncludeCycleIsCaughtHoweverThePathIsSpelled) {
    // Without comparing the files themselves, each spelling would open another round of the cycle.
    assets.Write("Prefabs/A.json", R"({"root": {"name": "A", "children": [{"template": "Prefabs/./A.json"},
      {"template": "Prefabs//A.json"}, {"template": "Scenes/../Prefabs/A.json"}]}})");
    assets.Write("Scenes/Cycle.json", R"({"objects": [{"template": "Prefabs/A.json"}]})");
    ContentErrors errors;
    EXPECT_FALSE(Load("Scenes/Cycle.json", errors));
    // One error for each of the three children: the cycle is caught at the first repeat whatever
    // the spelling, and reading goes on to the next child instead of stopping at the first error.
    ASSERT_EQ(errors.size(), 3u) << FormatErrors(errors);
    for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].file, "Prefabs/A.json");
        EXPECT_EQ(errors[i].path, "/root/children/" + std::to_string(i) + "/template");
        EXPECT_NE(errors[i].message.find("includes itself"), std::string::npos) << errors[i].message;
    }
}

TEST_F(SceneReaderTest, AllFaultsOfAFileAreReportedTogether) {
    // Five faults spread over two objects and three components. The reader has to carry on after a
    // bad tag, after an unknown component type and after a bad field to find them all.
    assets.Write("Scenes/Many.json", R"({"objects": [
      {"name": "A", "tag": "Villain", "layer": 40},
      {"name": "B", "components": [{"type": "Nope"}, {"type": "SceneTestFields", "count": "x", "mood": "loud"}]}]})");
    ContentErrors errors;
    EXPECT_FALSE(Load("Scenes/Many.json", errors));
    std::vector<std::string> paths;
    for (auto& e : errors) paths.push_back(e.path);
    // The order is part of the check, and it follows the order in which the faults stand in the
    // file.
    EXPECT_EQ(paths, (std::vector<std::string>{"/objects/0/tag", "/objects/0/layer", "/objects/1/components/0/type",
                                               "/objects/1/components/1/count", "/objects/1/components/1/mood"}))
        << FormatErrors(errors);
}

TEST_F(SceneReaderTest, AMissingSceneFileIsAnError) {
    ContentErrors errors;
    EXPECT_FALSE(Load("Scenes/Absent.json", errors));
    ASSERT_EQ(errors.size(), 1u);
    // The error carries the path as it was asked for, relative to the assets folder.
    EXPECT_EQ(errors[0].file, "Scenes/Absent.json");
    EXPECT_NE(errors[0].message.find("cannot open"), std::string::npos);
}

TEST_F(SceneReaderTest, ErrorsReadAsFilePathAndMessage) {
    ContentError e{"Scenes/S.json", 0, 0, "/objects/0/tag", "unknown tag \"X\""};
    EXPECT_EQ(e.ToString(), "Scenes/S.json: /objects/0/tag: unknown tag \"X\"");
    // A syntax error has a position but no JSON path, so the text has line and column after the
    // file name and leaves the path out.
    ContentError syntax{"Scenes/S.json", 3, 18, "", "syntax error"};
    EXPECT_EQ(syntax.ToString(), "Scenes/S.json:3:18: syntax error");
}

TEST_F(SceneReaderTest, ResolveRefusesPathsOutsideTheAssetsFolder) {
    auto& db = AssetDatabase::Get();
    struct Case {
        const char* path;
        bool ok;
    };
    // Where the path ends up decides, not whether it contains "..": "Prefabs/../Scenes/A.json"
    // climbs one level and stays inside, while "Scenes/../../A.json" climbs one too many. An
    // absolute path is refused as well. This test writes neither of the accepted files, so
    // resolving a path doesn't require the file to exist.
    for (const Case c : {Case{"Scenes/A.json", true}, Case{"Prefabs/../Scenes/A.json", true}, Case{"../A.json", false},
                         Case{"Scenes/../../A.json", false}, Case{"/etc/passwd", false}, Case{"", false}}) {
        std::string why;
        EXPECT_EQ(db.Resolve(c.path, &why).has_value(), c.ok) << c.path;
        // A refusal has to come with a reason, which callers can put into their error message.
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.path;
        }
    }
}

}  // namespace
