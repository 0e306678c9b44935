/*
 * Tries to spawn an enemy on a repeating timer, first after one second and then every spawnTime
 * seconds. Each attempt must pass the hero check, the tutorial check and a dice roll before a
 * prefab and a point are picked independently. A missing or no longer living hero cancels the
 * timer, while the popup or a lost roll costs just that one attempt.
 */
#include "Scripts/PrefabSpawner.h"

#include "Scripts/GameplayUI.h"
#include "Scripts/PlayerTrigger.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/puppet/Puppet.h"

using namespace engine;

namespace zorvan {

Ref<PrefabSpawner> PrefabSpawner::inst;

void PrefabSpawner::Awake() { inst = this; }

// The string is the name Register gives to the operation; rename the two together.
void PrefabSpawner::Start() { InvokeRepeating("SpawnPrefab", 1.0f, spawnTime); }

void PrefabSpawner::SpawnPrefab() {
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    if (!hero || !hero->ownPupMaster || hero->ownPupMaster->state() != PuppetState::Alive) {
        CancelInvoke();  // spawning ends for good
        return;
    }
    GameplayUI* hud = GameplayUI::inst.get();
    if (hud && hud->tutorialPop && hud->tutorialPop->activeSelf()) return;
    // The upper bound is exclusive, so the roll is 0 to 7: 0 to 3 skip this attempt and 4 to 7 go
    // on, four cases each.
    if (Random::Range(0, 8) <= 3) return;
    if (enemyPrefabs.empty()) {
        if (!warnedEmpty_) {
            warnedEmpty_ = true;
            Debug::LogError("PrefabSpawner on \"" + gameObject()->name + "\": enemyPrefabs is empty; nothing is spawned");
        }
        return;
    }
    // With three prefabs the index is 0, 1 or 2. The list must not be empty here, which the check
    // above ensures.
    GameObject* prefab = enemyPrefabs[static_cast<size_t>(Random::Range(0, static_cast<int>(enemyPrefabs.size())))].get();
    const Vector3 at = spawnPoints[static_cast<size_t>(Random::Range(0, static_cast<int>(spawnPoints.size())))];
    if (prefab) Instantiate(prefab, at, Quaternion::identity);
}

void PrefabSpawner::Register() {
    RegisterType<PrefabSpawner, Behaviour>("PrefabSpawner", [](TypeBuilder<PrefabSpawner>& t) {
        t.field("spawnTime", &PrefabSpawner::spawnTime)
            .field("rangedEnemyPrefabs", &PrefabSpawner::rangedEnemyPrefabs)
            .field("enemyPrefabs", &PrefabSpawner::enemyPrefabs)
            .field("obstaclePrefabs", &PrefabSpawner::obstaclePrefabs)
            .field("helicopter", &PrefabSpawner::helicopter)
            .field("transportIsLive", &PrefabSpawner::transportIsLive)
            .field("obstacleIsLive", &PrefabSpawner::obstacleIsLive)
            .field("rangedActive", &PrefabSpawner::rangedActive)
            .op("SpawnPrefab", &PrefabSpawner::SpawnPrefab)
            .statics([] { inst.reset(); });
    });
}

}  // namespace zorvan
