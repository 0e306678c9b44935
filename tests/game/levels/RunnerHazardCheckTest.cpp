// What `zorvan check` says of faulty runner hazards: each fault added to a shipped runner level
// is one warning at the object that has it, and the level still loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/internal/World.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneReader.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kShipped = fs::path(ZORVAN_SOURCE_DIR) / "Assets";

// The check's findings for a scene written beside the shipped content, and whether it loads.
engine::ContentErrors Check(const Json& scene, bool& loads) {
    TempDir dir;
    fs::copy_file(kShipped / "ProjectSettings.json", fs::path(dir.path()) / "ProjectSettings.json");
    for (const char* folder : {"Prefabs", "Materials", "Animators", "Audio"})
        fs::copy(kShipped / folder, fs::path(dir.path()) / folder, fs::copy_options::recursive);
    dir.Write("Scenes/Level.json", scene.dump(2));
    TestWorld w(dir.path());
    engine::SceneReader reader(*w.rt().module<engine::AssetDatabase>(), w.rt().settings());
    reader.thorough = true;
    const int staging = w.rt().world().CreateScene("check", "Scenes/Level.json", -1, false);
    std::vector<engine::GameObject*> roots;
    engine::ContentErrors found;
    reader.ReadScene("Scenes/Level.json", staging, roots, found);
    w.rt().world().DestroyScene(staging);
    engine::ContentErrors errors;
    loads = w.rt().module<engine::SceneLoader>()->LoadNowByPath("Scenes/Level.json", &errors);
    return found;
}

Json Object(const std::string& name, Json components, Json extra = Json::object()) {
    Json o = {{"name", name}, {"position", {40, 0, 40}}, {"components", std::move(components)}};  // off the track
    for (auto& [k, v] : extra.items()) o[k] = v;
    return o;
}

TEST(RunnerHazardCheck, EachFaultIsOneWarningAtItsObject) {
    struct Case {
        const char* name;
        Json object;
        const char* says;  // part of the warning
    };
    const std::vector<Case> cases = {
        {"an obstacle without its group", Object("Spikes", {{{"type", "BoxCollider"}}, {{"type", "Obstacle"}}}),
         "the Obstacle on \"Spikes\" has no ObstacleData on it or above it"},
        {"a breakable wall short of colliders",
         Object("Wall", {{{"type", "ObstacleBehavior"}, {"childRgbds", {{{"ref", "piece"}}}}}},
                {{"children", {Object("Piece", {{{"type", "Rigidbody"}, {"id", "piece"}}})}}}),
         "has 0 childColls for 1 childRgbds"},
        {"an empty treadmill", Object("Treadmill", {{{"type", "LevelGenerator"}}}), "has no levelBlocks"},
        {"a spawner with nothing to spawn", Object("Spawner", {{{"type", "PrefabSpawner"}, {"spawnTime", 2}}}), "has no enemyPrefabs"},
        {"a homing shot without a target", Object("Shot", {{{"type", "ProjectileBehavior"}, {"toPlayer", false}}}), "has no optionalTarget"},
        {"a jump trigger without its helper",
         Object("Ramp", {{{"type", "BoxCollider"}, {"isTrigger", true}}}, {{"tag", "JumpOver"}}), "has no JumpOverHelper on it or above it"},
    };
    const Json meadow = [] {
        std::ifstream in(kShipped / "Scenes/Runner/Meadow.json");
        return Json::parse(in);
    }();
    {
        bool loads = false;
        engine::ContentErrors clean = Check(meadow, loads);
        ASSERT_TRUE(loads);
        ASSERT_TRUE(clean.empty()) << engine::FormatErrors(clean);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json scene = meadow;
        scene["objects"].push_back(c.object);
        bool loads = false;
        engine::ContentErrors found = Check(scene, loads);
        EXPECT_TRUE(loads);
        ASSERT_EQ(found.size(), 1u) << engine::FormatErrors(found);
        EXPECT_TRUE(found[0].warning);
        EXPECT_NE(found[0].message.find(c.says), std::string::npos) << found[0].message;
        EXPECT_EQ(found[0].path, "/objects/" + std::to_string(scene["objects"].size() - 1));
    }
}

}  // namespace
}  // namespace zorvan::test
