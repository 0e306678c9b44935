// Writing live objects back as a scene file: references become ids, templates or unresolved.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneWriter.h"
#include "tests/support/engine/SceneRoundTrip.h"
#include "tests/support/engine/TestWorld.h"

namespace {

using namespace engine;
using zorvan::test::Read;
using zorvan::test::Staged;

// Writes the same staged objects twice, first with both roots and then with one, to show that a
// reference depends on what else is being written.
TEST(SceneWriterTest, ReferencesBecomeIdsTemplatesOrUnresolved) {
    zorvan::test::TempDir assets;
    assets.Write("Prefabs/Shot.json", R"({"root": {"name": "Shot"}})");
    assets.Write("Scenes/Refs.json", R"({"objects": [
      {"id": "a", "name": "A", "components": [{"type": "LifecycleProbe", "id": "probe", "partner": {"ref": "b"}}]},
      {"id": "b", "name": "B", "components": [{"type": "LifecycleProbe", "partner": {"template": "Prefabs/Shot.json"}}]}]})");
    zorvan::test::TestWorld w(assets.path());
    Staged s = Read(w.rt(), "Scenes/Refs.json");
    ASSERT_TRUE(s.ok) << FormatErrors(s.errors);
    SceneWriter writer(w.rt().module<AssetDatabase>());
    nlohmann::json j = writer.WriteScene(s.roots);
    // Compared with the id found in the written B rather than with the literal b, so the writer
    // may choose its own ids as long as both places agree.
    EXPECT_EQ(j["objects"][0]["components"][0]["partner"], (nlohmann::json{{"ref", j["objects"][1]["id"]}}));
    // This partner is a template and not an object of the scene, so it goes out as the template's
    // path.
    EXPECT_EQ(j["objects"][1]["components"][0]["partner"], (nlohmann::json{{"template", "Prefabs/Shot.json"}}));
    EXPECT_TRUE(writer.unresolved().empty());

    // Writing only A: its reference to B can no longer be written.
    SceneWriter partial(w.rt().module<AssetDatabase>());
    nlohmann::json onlyA = partial.WriteScene({s.roots[0]});
    // The key stays in the file with a null value, and the lost target is reported through
    // unresolved().
    EXPECT_TRUE(onlyA["objects"][0]["components"][0]["partner"].is_null());
    ASSERT_EQ(partial.unresolved().size(), 1u);
    EXPECT_NE(partial.unresolved()[0].find("'B'"), std::string::npos) << partial.unresolved()[0];
}

}  // namespace

