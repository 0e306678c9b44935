/*
 * Counts down while the game state is execute and instantiates a prefab when the countdown runs
 * out. In other states, or with no controller, the timer holds its value. Each copy has its
 * removal scheduled as soon as it is made, so the spawner keeps no list of them.
 */
#include "Scripts/Zorvan/SphereSpawner.h"

#include "Scripts/Zorvan/GameController.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

// Starting at zero makes the first Update in the execute state spawn at once instead of after a
// full interval.
void SphereSpawner::Start() { timer = 0.0f; }

void SphereSpawner::Update() {
    if (!GameController::inst || GameController::inst->state != GameState::execute) return;
    timer -= Time::deltaTime();
    if (timer <= 0.0f) {
        SpawnSphere();
        // The timer restarts from the full interval and drops any overshoot, so one Update spawns
        // at most one copy even after a long frame.
        timer = spawnInterval;
    }
}

void SphereSpawner::SpawnSphere() {
    // The caller restarts the timer either way, so a missing prefab logs this error once per
    // interval.
    if (!spherePrefab) {
        Debug::LogError("SphereSpawner on '" + gameObject()->name + "' has no template to spawn");
        return;
    }
    GameObject* copy = Instantiate(spherePrefab.get(), transform()->position(), Quaternion::identity);
    Destroy(copy, sphereLifetime);
}

void SphereSpawner::Register() {
    RegisterType<SphereSpawner, Behaviour>("SphereSpawner", [](TypeBuilder<SphereSpawner>& t) {
        t.field("spherePrefab", &SphereSpawner::spherePrefab)
            .field("spawnInterval", &SphereSpawner::spawnInterval)
            .field("sphereLifetime", &SphereSpawner::sphereLifetime)
            .hidden("timer", &SphereSpawner::timer)
            .op("SpawnSphere", &SphereSpawner::SpawnSphere);
    });
}

}  // namespace zorvan
