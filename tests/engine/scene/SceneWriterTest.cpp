// Writing live objects back as a scene file: what the writer produces reads back into the same
// objects (so writing the read-back copy gives the same file), for every shipped scene.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneReader.h"
#include "engine/scene/SceneWriter.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Equal up to float noise: Euler angles go through quaternions and back.
::testing::AssertionResult SameJson(const nlohmann::json& a, const nlohmann::json& b, const std::string& path = "") {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        if (std::fabs(x - y) <= 1e-3 * std::max(1.0, std::fabs(x))) return ::testing::AssertionSuccess();
        // 0 and 360 degrees are the same angle.
        if (std::fabs(std::fabs(x - y) - 360.0) < 1e-3) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << path << ": " << x << " vs " << y;
    }
    if (a.type() != b.type()) return ::testing::AssertionFailure() << path << ": " << a.dump() << " vs " << b.dump();
    if (a.is_array()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << path << ": " << a.size() << " items vs " << b.size();
        for (size_t i = 0; i < a.size(); ++i)
            if (auto r = SameJson(a[i], b[i], path + "/" + std::to_string(i)); !r) return r;
        return ::testing::AssertionSuccess();
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << path << ": keys differ: " << a.dump().substr(0, 200);
        for (auto& [k, v] : a.items()) {
            if (!b.contains(k)) return ::testing::AssertionFailure() << path << ": no key " << k;
            if (auto r = SameJson(v, b[k], path + "/" + k); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    return a == b ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << path << ": " << a.dump() << " vs " << b.dump();
}

struct Staged {
    std::vector<GameObject*> roots;
    ContentErrors errors;
    bool ok = false;
};

Staged Read(Runtime& rt, const std::string& scene) {
    Staged s;
    int staging = rt.world().CreateScene("writer", scene, -1, false);
    SceneReader reader(*rt.module<AssetDatabase>(), rt.settings());
    s.ok = reader.ReadScene(scene, staging, s.roots, s.errors);
    return s;
}

TEST(SceneWriterTest, EveryShippedSceneReadsBackToTheSameFile) {
    // A copy of the shipped assets, so the written scenes can be read with their templates.
    zorvan::test::TempDir assets;
    fs::copy(std::string(ZORVAN_SOURCE_DIR) + "/Assets", assets.path(), fs::copy_options::recursive);
    std::vector<std::string> scenes;
    for (auto& e : fs::directory_iterator(assets.path() + "/Scenes")) scenes.push_back("Scenes/" + e.path().filename().string());
    std::sort(scenes.begin(), scenes.end());
    ASSERT_GE(scenes.size(), 6u);

    zorvan::test::TestWorld w(assets.path());
    for (const std::string& scene : scenes) {
        Staged first = Read(w.rt(), scene);
        ASSERT_TRUE(first.ok) << scene << ": " << FormatErrors(first.errors);
        SceneWriter writer(w.rt().module<AssetDatabase>());
        const nlohmann::json written = writer.WriteScene(first.roots);
        EXPECT_TRUE(writer.unresolved().empty()) << scene << ": " << writer.unresolved().front();
        ASSERT_FALSE(written["objects"].empty()) << scene;

        const std::string copy = "Scenes/Written" + fs::path(scene).stem().string() + ".json.out";
        assets.Write(copy, written.dump(2));
        Staged second = Read(w.rt(), copy);
        ASSERT_TRUE(second.ok) << scene << " written back does not read: " << FormatErrors(second.errors);
        const nlohmann::json again = SceneWriter(w.rt().module<AssetDatabase>()).WriteScene(second.roots);
        EXPECT_TRUE(SameJson(written, again)) << scene;
    }
}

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
    EXPECT_EQ(j["objects"][0]["components"][0]["partner"], (nlohmann::json{{"ref", j["objects"][1]["id"]}}));
    EXPECT_EQ(j["objects"][1]["components"][0]["partner"], (nlohmann::json{{"template", "Prefabs/Shot.json"}}));
    EXPECT_TRUE(writer.unresolved().empty());

    // Writing only A: its reference to B can no longer be written.
    SceneWriter partial(w.rt().module<AssetDatabase>());
    nlohmann::json onlyA = partial.WriteScene({s.roots[0]});
    EXPECT_TRUE(onlyA["objects"][0]["components"][0]["partner"].is_null());
    ASSERT_EQ(partial.unresolved().size(), 1u);
    EXPECT_NE(partial.unresolved()[0].find("'B'"), std::string::npos) << partial.unresolved()[0];
}

}  // namespace
