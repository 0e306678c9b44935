#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class GameObject;
}

namespace zorvan {

// Drops a random enemy at one of eight points around the origin, one chance in two at every
// attempt, while the hero lives; it waits while the tutorial popup shows.
class PrefabSpawner : public engine::Behaviour {
public:
    static engine::Ref<PrefabSpawner> inst;
    float spawnTime = 0.0f;
    std::vector<engine::Ref<engine::GameObject>> rangedEnemyPrefabs;
    std::vector<engine::Ref<engine::GameObject>> enemyPrefabs;
    std::vector<engine::Ref<engine::GameObject>> obstaclePrefabs;
    engine::Ref<engine::GameObject> helicopter;
    bool transportIsLive = false;
    bool obstacleIsLive = false;
    bool rangedActive = false;

    const std::vector<engine::Vector3>& points() const { return spawnPoints; }
    void SpawnPrefab();

    void Awake() override;
    void Start() override;
    static void Register();

private:
    std::vector<engine::Vector3> spawnPoints = {{0, 0, 20}, {0, 0, -12}, {7, 0, 0},  {-7, 0, 0},
                                                {-7, 0, -7}, {7, 0, 7},  {-7, 0, 7}, {7, 0, -7}};
    bool warnedEmpty_ = false;
};

}  // namespace zorvan
