#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace zorvan {

// Releases a copy of a template at its own position every spawnInterval while the level runs;
// each copy is removed sphereLifetime seconds later.
class SphereSpawner : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> spherePrefab;
    float spawnInterval = 10.0f;
    float sphereLifetime = 7.0f;

    void Start() override;
    void Update() override;
    void SpawnSphere();

    static void Register();

private:
    float timer = 0.0f;
};

}  // namespace zorvan
