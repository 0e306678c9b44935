/*
 * Checks what renderers draw with and how much space they take up, and how lights, meshes and
 * materials are read from JSON. The material tests turn on the difference between the shared
 * material, which several renderers can point to, and the own copy that a call to material()
 * makes; renderMaterial() tells which of the two is drawn. The bounds tests compare world-space
 * boxes with sizes worked out by hand. The last test feeds in faulty scenes and checks where the
 * error points and that nothing stays loaded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/view/Light.h"
#include "engine/view/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::TempDir;
using zorvan::test::TestWorld;

namespace {

// The colour has three numbers and is read with an alpha of 1, while "_Rim" gives its own alpha.
const char* kRed = R"({"shader": "Unlit", "color": [1, 0, 0], "mainTexture": "Checker",
                       "floats": {"_Progress": 0.5}, "colors": {"_Rim": [0, 1, 0, 0.5]}})";

// Positions add up along the hierarchy: the head is at height 1 + 0.6 = 1.6, and its piece sits
// 0.1 above that. The mesh renderer is on "Body", which is not a parent of the bones, so it
// reaches them through the ids.
const char* kRunner = R"({"root": {"name": "Runner", "children": [
    {"name": "Hips", "id": "hips", "position": [0, 1, 0], "children": [
        {"name": "Head", "id": "head", "position": [0, 0.6, 0]}]},
    {"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "material": "Materials/Skin.json", "bones": [
        {"bone": {"ref": "hips"}, "mesh": "Capsule", "size": [0.4, 0.5, 0.4]},
        {"bone": {"ref": "head"}, "mesh": "Sphere", "size": [0.3, 0.3, 0.3], "offset": [0, 0.1, 0]}]}]}]}})";

// The constructor writes the files but loads nothing; a test that needs the shared scene calls
// Load first. A and B name the same material file, C has its material inline, and the two runners
// come from one prefab file.
class RendererTest : public ::testing::Test {
protected:
    RendererTest() {
        assets.Write("Materials/Red.json", kRed);
        assets.Write("Materials/Skin.json", R"({"color": [0.9, 0.7, 0.6]})");
        assets.Write("Prefabs/Runner.json", kRunner);
        assets.Write("Scenes/Shared.json", R"({"objects": [
            {"name": "A", "components": [{"type": "MeshFilter", "mesh": "Box"},
                                         {"type": "MeshRenderer", "material": "Materials/Red.json"}]},
            {"name": "B", "components": [{"type": "MeshFilter", "mesh": "Sphere"},
                                         {"type": "MeshRenderer", "material": "Materials/Red.json"}]},
            {"name": "C", "components": [{"type": "MeshRenderer",
                                          "material": {"color": [0, 0, 1], "floats": {"_Progress": 0.25}}}]},
            {"template": "Prefabs/Runner.json", "name": "Runner1"},
            {"template": "Prefabs/Runner.json", "name": "Runner2", "position": [5, 0, 0]}]})");
    }
    // Looks the object up by name in the loaded scene and gives null when the object or the
    // component is missing. A misspelt name therefore shows up as a null pointer at the caller.
    template <class R>
    R* On(const char* name) {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<R>() : nullptr;
    }
    // Declared before the world so that it is destroyed after it.
    TempDir assets;
    std::unique_ptr<TestWorld> w;
    // ASSERT_TRUE returns from the function it stands in, so Load has to return void and cannot be
    // folded into the constructor.
    void Load() {
        w = std::make_unique<TestWorld>(assets.path());
        ASSERT_TRUE(w->Load("Scenes/Shared.json"));
    }
};

TEST_F(RendererTest, MaterialFilesAndInlineMaterialsAreRead) {
    Load();
    auto* a = On<MeshRenderer>("A");
    ASSERT_NE(a, nullptr);
    std::shared_ptr<Material> red = a->sharedMaterial();
    ASSERT_NE(red, nullptr);
    // The JSON has no name; it comes from the file name without its folder and ending.
    EXPECT_EQ(red->name, "Red");
    EXPECT_EQ(red->shader, "Unlit");
    EXPECT_EQ(red->color, Color(1, 0, 0, 1));
    EXPECT_EQ(red->mainTexture, "Checker");
    EXPECT_TRUE(red->HasFloat("_Progress"));
    EXPECT_FLOAT_EQ(red->GetFloat("_Progress"), 0.5f);
    EXPECT_FALSE(red->HasFloat("_Missing"));
    EXPECT_EQ(red->GetColor("_Rim"), Color(0, 1, 0, 0.5f));
    EXPECT_EQ(red->GetColor("_Color"), red->color) << "_Color is the main colour";

    std::shared_ptr<Material> inlined = On<MeshRenderer>("C")->sharedMaterial();
    ASSERT_NE(inlined, nullptr);
    EXPECT_EQ(inlined->color, Color(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(inlined->GetFloat("_Progress"), 0.25f);
    // An inline material belongs to no file, so there is no path to remember.
    EXPECT_TRUE(inlined->sourcePath.empty());
    EXPECT_EQ(On<MeshFilter>("B")->mesh, Mesh::Primitive("Sphere"));
}

TEST_F(RendererTest, OwnMaterialIsACopyAndSharedStaysShared) {
    Load();
    auto* a = On<MeshRenderer>("A");
    auto* b = On<MeshRenderer>("B");
    ASSERT_EQ(a->sharedMaterial(), b->sharedMaterial()) << "one file, one shared material";
    EXPECT_FALSE(a->hasMaterialInstance());
    // Without an own copy the renderer draws with the very object it shares, not with an equal
    // one.
    EXPECT_EQ(a->renderMaterial(), a->sharedMaterial().get());

    // This first call makes the copy; until then the renderer had only the shared material.
    std::shared_ptr<Material> own = a->material();
    EXPECT_NE(own, a->sharedMaterial());
    EXPECT_EQ(own->name, "Red (Instance)");
    EXPECT_EQ(a->material(), own) << "asking again gives the same copy";
    // Changed through the pointer, with no need to set it on the renderer again, because the
    // renderer holds this same object.
    own->color = Color::green;
    own->SetFloat("_Progress", 1.0f);
    EXPECT_EQ(a->renderMaterial()->color, Color::green);
    EXPECT_EQ(b->renderMaterial()->color, Color(1, 0, 0, 1)) << "the other renderer keeps the shared colour";
    EXPECT_FLOAT_EQ(b->sharedMaterial()->GetFloat("_Progress"), 0.5f);

    b->sharedMaterial()->color = Color::blue;
    EXPECT_EQ(b->renderMaterial()->color, Color::blue) << "changing the shared material changes its users";
    EXPECT_EQ(a->renderMaterial()->color, Color::green) << "but not a renderer with its own copy";

    // A material is copied when first asked for, so it starts from the shared one's current state.
    auto* c = On<MeshRenderer>("C");
    // Changes 0.25 to 0.75 before C is first asked for its own material. A copy made at load time
    // would still have 0.25.
    c->sharedMaterial()->SetFloat("_Progress", 0.75f);
    EXPECT_FLOAT_EQ(c->material()->GetFloat("_Progress"), 0.75f);

    // a shares this material already, so it is the assignment itself that drops the copy, not a
    // change of material. The colour goes from the copy's green to the blue set on the shared
    // material above.
    a->set_sharedMaterial(b->sharedMaterial());
    EXPECT_FALSE(a->hasMaterialInstance()) << "assigning a shared material drops the own copy";
    EXPECT_EQ(a->renderMaterial()->color, Color::blue);
}

TEST_F(RendererTest, RendererWithoutMaterialGetsADefaultOfItsOwn) {
    // A separate world without assets, so no material file plays a part and the shared scene is
    // not loaded.
    TestWorld w2;
    auto* r1 = w2.Create("one")->AddComponent<MeshRenderer>();
    auto* r2 = w2.Create("two")->AddComponent<MeshRenderer>();
    // Asking what is drawn creates nothing; the default appears only with the call to material()
    // below.
    EXPECT_EQ(r1->renderMaterial(), nullptr);
    ASSERT_NE(r1->material(), nullptr);
    r1->material()->color = Color::red;
    // Two defaults, not one common object, or painting the first red would have coloured the
    // second as well.
    EXPECT_NE(r2->material(), r1->material());
    EXPECT_EQ(r2->material()->color, Color::white);
}

TEST_F(RendererTest, InstantiateGivesTheCopyItsOwnMaterialCopy) {
    Load();
    auto* a = On<MeshRenderer>("A");
    a->material()->color = Color::green;
    // Cloned while the original already has a copy of its own, so there are three materials
    // afterwards: the shared one and one copy for each renderer.
    GameObject* copy = Object::Instantiate(a->gameObject());
    auto* ca = copy->GetComponent<MeshRenderer>();
    ASSERT_TRUE(ca->hasMaterialInstance());
    EXPECT_EQ(ca->renderMaterial()->color, Color::green);
    ca->material()->color = Color::yellow;
    EXPECT_EQ(a->renderMaterial()->color, Color::green) << "the original's copy is untouched";
    // The clone keeps its link to the shared material beside its own copy.
    EXPECT_EQ(ca->sharedMaterial(), a->sharedMaterial());
}

TEST_F(RendererTest, GreyingTheFirstSkinnedRendererOfACharacterLeavesOthersAlone) {
    Load();
    GameObject* runner1 = GameObject::Find("Runner1");
    GameObject* runner2 = GameObject::Find("Runner2");
    ASSERT_TRUE(runner1 && runner2);
    // The renderer sits on the "Body" child, so a search on the runner's own object alone would
    // not find it.
    auto* skin1 = runner1->GetComponentInChildren<SkinnedMeshRenderer>();
    auto* skin2 = runner2->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_TRUE(skin1 && skin2);
    ASSERT_EQ(skin1->bones.size(), 2u);
    // Both runners use the same ids from one prefab file. A reference resolved across the whole
    // scene could tie the second runner's skin to the first one's bones.
    EXPECT_TRUE(skin2->bones[0].bone->IsChildOf(runner2->transform())) << "bone references follow the placed copy";
    EXPECT_EQ(skin2->bones[1].bone->gameObject()->name, "Head");

    // Held by value before the change, so it stays the original colour to compare with.
    const Color skinColour = skin1->sharedMaterial()->color;
    skin1->material()->color = Color::grey;
    EXPECT_EQ(skin1->renderMaterial()->color, Color::grey) << "every bone piece draws with the renderer's material";
    EXPECT_EQ(skin2->renderMaterial()->color, skinColour);
    EXPECT_EQ(skin1->sharedMaterial(), skin2->sharedMaterial());
}

TEST_F(RendererTest, SkinnedPiecesFollowTheirBones) {
    Load();
    auto* skin = GameObject::Find("Runner2")->GetComponentInChildren<SkinnedMeshRenderer>();
    // Head sphere: radius 0.5 × 0.3 around (5, 1 + 0.6 + 0.1, 0); hips capsule: 0.2 wide, 1 tall around (5, 1, 0).
    Bounds b = skin->bounds();
    // Highest is the head sphere, 1.7 + 0.15 = 1.85, and lowest the capsule, 1 - 0.5 = 0.5. The
    // capsule is the wider piece, 0.2 to each side of x = 5, against 0.15 for the head.
    EXPECT_TRUE(Approximately(b.max(), Vector3(5.2f, 1.85f, 0.2f), 1e-4f)) << b.max();
    EXPECT_TRUE(Approximately(b.min(), Vector3(4.8f, 0.5f, -0.2f), 1e-4f)) << b.min();

    Transform* head = skin->bones[1].bone.get();
    // The position is relative to the hips at height 1, so with the piece's offset the centre is
    // at 1 + 2.6 + 0.1 = 3.7 and the top at 3.85. The bounds are asked for again because the
    // earlier value is a plain result that does not follow the bones.
    head->set_localPosition(Vector3(0, 2.6f, 0));
    b = skin->bounds();
    EXPECT_NEAR(b.max().y, 3.85f, 1e-4f) << "the head piece moved with its bone";
    const Matrix4x4 piece = skin->PieceMatrix(skin->bones[1]);
    EXPECT_TRUE(Approximately(piece.GetPosition(), Vector3(5, 3.7f, 0), 1e-4f));
}

TEST(RendererBoundsTest, BoundsCoverWhatIsDrawn) {
    TestWorld w;
    struct Case {
        const char* what;
        // Builds the object when the case runs and not when the table is made. The lambdas hold
        // the world by reference, so it has to outlive the table.
        std::function<Renderer*()> make;
        Bounds expected;
    };
    const std::vector<Case> cases = {
        {"box stretched along x, turned a quarter about y",
         [&]() -> Renderer* {
             GameObject* go = w.Create("box");
             go->transform()->set_position(Vector3(1, 0, 0));
             go->transform()->set_localScale(Vector3(2, 1, 1));
             // The box is 2 long along its own x. The quarter turn lays that length along the
             // world's z, so the size becomes (1, 1, 2).
             go->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
             go->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Box");
             return go->AddComponent<MeshRenderer>();
         },
         Bounds(Vector3(1, 0, 0), Vector3(1, 1, 2))},
        {"sphere scaled by two",
         [&]() -> Renderer* {
             GameObject* go = w.Create("ball");
             go->transform()->set_position(Vector3(0, 3, 0));
             // The primitive sphere is 1 across, so a scale of 2 gives a box of size 2, a radius
             // of 1.
             go->transform()->set_localScale(Vector3(2, 2, 2));
             go->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Sphere");
             return go->AddComponent<MeshRenderer>();
         },
         Bounds(Vector3(0, 3, 0), Vector3(2, 2, 2))},
        {"mesh renderer without a mesh",
         [&]() -> Renderer* {
             GameObject* go = w.Create("empty");
             go->transform()->set_position(Vector3(4, 5, 6));
             // No MeshFilter is added, so there is nothing to measure and the box shrinks to a
             // point at the object's position, not at the world's origin.
             return go->AddComponent<MeshRenderer>();
         },
         Bounds(Vector3(4, 5, 6), Vector3::zero)},
        {"sprite turned a quarter about z",
         [&]() -> Renderer* {
             GameObject* go = w.Create("sprite");
             // The turn swaps the 2 by 1 sprite to 1 wide and 2 high. A sprite is flat, so its
             // depth stays 0.
             go->transform()->set_rotation(Quaternion::Euler(0, 0, 90));
             auto* s = go->AddComponent<SpriteRenderer>();
             s->size = Vector2(2, 1);
             return s;
         },
         Bounds(Vector3::zero, Vector3(1, 2, 0))},
        {"skinned pieces without bones hang on the renderer",
         [&]() -> Renderer* {
             GameObject* go = w.Create("body");
             go->transform()->set_position(Vector3(0, 0, 10));
             auto* s = go->AddComponent<SkinnedMeshRenderer>();
             // Neither piece names a bone, so both offsets count from the renderer at z = 10. The
             // first covers x from -1.5 to -0.5 and the second from 0.5 to 1.5. The second is 3
             // high and sets the y range of -1.5 to 1.5 for the whole.
             SkinnedBone a, b;
             a.offset = Vector3(-1, 0, 0);
             b.offset = Vector3(1, 0, 0);
             b.size = Vector3(1, 3, 1);
             s->bones = {a, b};
             return s;
         },
         Bounds::FromMinMax(Vector3(-1.5f, -1.5f, 9.5f), Vector3(1.5f, 1.5f, 10.5f))},
    };
    for (const Case& c : cases) {
        const Bounds b = c.make()->bounds();
        EXPECT_TRUE(Approximately(b.center, c.expected.center, 1e-4f)) << c.what << ": centre " << b.center;
        // Extents are half the size, so the turned box is compared with (0.5, 0.5, 1).
        EXPECT_TRUE(Approximately(b.extents, c.expected.extents, 1e-4f)) << c.what << ": extents " << b.extents;
    }
}

TEST(LightTest, ReadFromAScene) {
    TempDir assets;
    assets.Write("Scenes/Lit.json", R"({"objects": [{"name": "Sun", "components": [
        {"type": "Light", "lightType": "Point", "color": [1, 0.5, 0], "intensity": 2, "range": 4, "shadows": true}]}]})");
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/Lit.json"));
    auto* light = GameObject::Find("Sun")->GetComponent<Light>();
    ASSERT_NE(light, nullptr);
    // The JSON key is "lightType", because "type" already names the component.
    EXPECT_EQ(light->type, LightType::Point);
    EXPECT_EQ(light->color, Color(1, 0.5f, 0, 1));
    EXPECT_FLOAT_EQ(light->intensity, 2.0f);
    EXPECT_FLOAT_EQ(light->range, 4.0f);
    EXPECT_TRUE(light->shadows);
}

// ---- content errors ----

struct BadScene {
    const char* what;
    // JSON text that is placed as it stands in the components array, so it must be one complete
    // object.
    const char* component;  // one component on one object
    const char* path;       // where the error must point
    const char* message;    // part of its message
};

TEST(ViewContentTest, FaultsAreReportedAtTheirJsonPath) {
    TempDir assets;
    // Valid JSON with a value of the wrong kind, in contrast to the next file, which ends in the
    // middle of an array and cannot be parsed.
    assets.Write("Materials/Typo.json", R"({"color": [1, 1, 1], "floats": {"_Speed": "fast"}})");
    assets.Write("Materials/Broken.json", "{\"color\": [1, 1");
    // A fault inside a material file is reported at the component's "material" key, and the
    // message carries the position within that file, such as "/floats/_Speed". A fault in an
    // inline material has a place in the scene itself, so the path goes on below "material".
    const std::vector<BadScene> cases = {
        {"unknown primitive", R"({"type": "MeshFilter", "mesh": "Cube"})", "/objects/0/components/0/mesh",
         "unknown primitive mesh \"Cube\""},
        {"mesh that is not a name", R"({"type": "MeshFilter", "mesh": 3})", "/objects/0/components/0/mesh",
         "expected a primitive mesh name"},
        {"unknown primitive of a bone",
         R"({"type": "SkinnedMeshRenderer", "bones": [{"mesh": "Box"}, {"mesh": "Blob"}]})",
         "/objects/0/components/0/bones/1/mesh", "unknown primitive mesh \"Blob\""},
        {"unknown key of a bone", R"({"type": "SkinnedMeshRenderer", "bones": [{"length": 2}]})",
         "/objects/0/components/0/bones/0/length", "unknown key \"length\" of bone"},
        {"missing material file", R"({"type": "MeshRenderer", "material": "Materials/Nope.json"})",
         "/objects/0/components/0/material", "the material \"Materials/Nope.json\""},
        {"material outside the assets", R"({"type": "MeshRenderer", "material": "../Secret.json"})",
         "/objects/0/components/0/material", "inside the assets folder"},
        {"bad value in a material file", R"({"type": "MeshRenderer", "material": "Materials/Typo.json"})",
         "/objects/0/components/0/material", "/floats/_Speed: expected a number, found the string \"fast\""},
        {"material file with a syntax error", R"({"type": "SpriteRenderer", "material": "Materials/Broken.json"})",
         "/objects/0/components/0/material", "the material \"Materials/Broken.json\":1:"},
        {"misspelt inline material key", R"({"type": "MeshRenderer", "material": {"colour": [1, 0, 0]}})",
         "/objects/0/components/0/material/colour", "unknown material key \"colour\""},
        {"bad inline colour", R"({"type": "MeshRenderer", "material": {"colors": {"_Rim": "red"}}})",
         "/objects/0/components/0/material/colors/_Rim", "expected a colour"},
        {"material of the wrong kind", R"({"type": "MeshRenderer", "material": 7})", "/objects/0/components/0/material",
         "expected a material file path or a material"},
        {"unknown light type", R"({"type": "Light", "lightType": "Spot"})", "/objects/0/components/0/lightType",
         "one of \"Directional\", \"Point\""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const BadScene& c = cases[i];
        const std::string file = "Scenes/Bad" + std::to_string(i) + ".json";
        // One object with one component, which is why the expected paths start with
        // "/objects/0/components/0".
        assets.Write(file, std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component + "]}]}");
        // A new world per case, so nothing from an earlier scene can be found by the lookup at the
        // end.
        TestWorld w(assets.path());
        ContentErrors errors;
        EXPECT_FALSE(w.rt().module<SceneLoader>()->LoadNowByPath(file, &errors)) << c.what;
        // Stops before errors[0] is read from an empty list. Later errors are not compared, so a
        // fault may raise more than one as long as the first is the expected one.
        ASSERT_FALSE(errors.empty()) << c.what;
        EXPECT_EQ(errors[0].file, file) << c.what;
        EXPECT_EQ(errors[0].path, c.path) << c.what << ": " << errors[0].ToString();
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << c.what << ": " << errors[0].ToString();
        EXPECT_EQ(GameObject::Find("Thing"), nullptr) << c.what << ": nothing of a faulty scene is kept";
    }
}

}  // namespace
