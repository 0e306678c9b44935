// What `zorvan check` says of faulty runner hazards: each fault added to a shipped runner level
// is one warning at the object that has it, and the level still loads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/game/levels/ShippedCheck.h"

namespace zorvan::test {
namespace {

using Json = nlohmann::json;

Json Object(const std::string& name, Json components, Json extra = Json::object()) {
    Json o = {{"name", name}, {"position", {40, 0, 40}}, {"components", std::move(components)}};  // off the track
    for (auto& [k, v] : extra.items()) o[k] = v;
    return o;
}

TEST(RunnerHazardCheck, EachFaultIsOneWarningAtItsObject) {
    ExpectOneWarningAtEachFault("Scenes/Runner/Meadow.json", {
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
    });
}

}  // namespace
}  // namespace zorvan::test
