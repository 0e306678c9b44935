/*
 * Checks two things the engine generates from its registered component types, a JSON schema for
 * scene files and a text reference, and that files carrying a $schema key still load. Each test
 * registers the SceneTestFields type first, then starts a TestWorld and looks for what that type
 * should contribute. The schema also depends on the runtime's settings, so tags and layer names
 * put there before the call come out as enum values. The reference is searched for exact pieces of
 * text, so a change of wording in its generator has to be matched here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneSchema.h"
#include "tests/engine/scene/SceneTestTypes.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::TempDir;
using zorvan::test::TestWorld;

namespace {

// Files that name their schema load as before.
TEST(SceneSchemaTest, ScenesAndTemplatesMayNameTheirSchema) {
    zorvan::test::AllFields::Register();
    TempDir assets;
    assets.Write("Prefabs/Box.json", R"({"$schema": "../scene.schema.json", "root": {"name": "Box"}})");
    assets.Write("Scenes/S.json", R"({"$schema": "../scene.schema.json", "objects": [{"name": "A"}, {"template": "Prefabs/Box.json"}]})");
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/S.json"));
    EXPECT_NE(GameObject::Find("A"), nullptr);
    // The name Box stands in the template file alone, so finding it shows that the template was
    // read and placed too.
    EXPECT_NE(GameObject::Find("Box"), nullptr);
}

// Each placeable type is described by its own fields, files-only: what an editor completes.
TEST(SceneSchemaTest, ComponentsAreDescribedByTheirFields) {
    zorvan::test::AllFields::Register();
    TestWorld w;
    // The settings have to change before SceneFileSchema is called, because it returns a finished
    // JSON value.
    w.rt().settings().tags.push_back("Villain");
    w.rt().settings().layers[20] = "Lava";
    const nlohmann::json schema = SceneFileSchema(w.rt().settings());
    // The schema is const, so operator[] cannot add a key that does not exist. Looking one up
    // breaks the library's precondition instead of giving null.
    const nlohmann::json& defs = schema["$defs"];
    const nlohmann::json& fields = defs["components"]["SceneTestFields"]["properties"];
    // Arrays compare in order, so this also pins the order of the names given to
    // ENGINE_ENUM_NAMES.
    EXPECT_EQ(fields["mood"]["enum"], nlohmann::json({"calm", "angry", "sleepy"}));
    EXPECT_EQ(fields["count"]["type"], "integer");
    EXPECT_EQ(fields["numbers"]["items"]["type"], "integer");
    EXPECT_EQ(fields["onPoke"]["$ref"], "#/$defs/sceneEvent");
    EXPECT_FALSE(fields.contains("runtimeOnly")) << "state files never hold";
    EXPECT_EQ(defs["components"]["SceneTestFields"]["additionalProperties"], false);
    EXPECT_FALSE(defs["components"].contains("Renderer")) << "a base a file cannot make is not placeable";
    EXPECT_TRUE(defs["components"].contains("MeshRenderer"));
    const auto& tags = defs["tagName"]["enum"];
    EXPECT_NE(std::find(tags.begin(), tags.end(), "Villain"), tags.end());
    const auto& layers = defs["layerName"]["enum"];
    EXPECT_NE(std::find(layers.begin(), layers.end(), "Lava"), layers.end());
    EXPECT_EQ(std::find(layers.begin(), layers.end(), ""), layers.end()) << "unnamed layers are not names";
}

TEST(SceneSchemaTest, TheReferenceListsFieldsAndOperations) {
    zorvan::test::AllFields::Register();
    TestWorld w;
    const std::string ref = ComponentReference();
    // The line breaks around the heading keep a longer type name from matching.
    const size_t at = ref.find("\n## SceneTestFields\n");
    ASSERT_NE(at, std::string::npos);
    // The search starts one past the heading's own line break, so it finds the next section. If
    // there is none, find returns npos and substr simply runs to the end of the text.
    const std::string section = ref.substr(at, ref.find("\n## ", at + 1) - at);
    EXPECT_NE(section.find("Derives from Behaviour, Component."), std::string::npos) << section;
    EXPECT_NE(section.find("| `mood` | one of \"calm\", \"angry\", \"sleepy\" |"), std::string::npos) << section;
    EXPECT_EQ(section.find("runtimeOnly"), std::string::npos);
    // The argument's kind follows in brackets; Poke takes none and so has no brackets.
    EXPECT_NE(section.find("Operations: `Poke`, `SetCount` (an integer), `TakePeer` (an object reference)."), std::string::npos) << section;
}

}  // namespace
