/*
 * Builds the floor, walls and agent bodies for the agent tests, plus two helpers that measure and
 * count. A body comes back inactive: the caller adds its own component, fills in the references
 * and only then activates it.
 */
#include "tests/game/agents/AgentRig.h"

#include <cmath>

#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace zorvan::test::agents {

void AddArena(float width) {
    GameObject* floor = GameObject::Create("Floor");
    // A box one unit high centred at -0.5 has its top at 0, the height agents are placed at.
    floor->transform()->set_position({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->set_size({width, 1, width});
    GameObject::Create("Navigation")->AddComponent<NavMeshSurface>();
}

GameObject* AddWall(const std::string& name, Vector3 center, Vector3 size) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(center);
    go->AddComponent<BoxCollider>()->set_size(size);
    return go;
}

Body AddBody(const std::string& name, Vector3 at, const std::string& controller) {
    Body b;
    b.go = GameObject::Create(name);
    b.go->SetActive(false);
    b.go->transform()->set_position(at);
    b.go->set_layer(10);
    auto* rb = b.go->AddComponent<Rigidbody>();
    rb->set_isKinematic(true);
    b.agent = b.go->AddComponent<NavMeshAgent>();
    b.animator = b.go->AddComponent<Animator>();
    b.animator->controller = controller;
    GameObject* rig = GameObject::Create("Puppet", b.go->transform());
    b.pm = rig->AddComponent<Puppet>();
    b.puppet = rig->AddComponent<PuppetBehaviour>();
    b.puppet->puppet = b.pm;
    return b;
}

// Height is left out: (0, 5, 0) and (3, 0, 4) are 5 apart.
float Flat(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Counts messages, not occurrences: a message holding the text twice adds one, and an empty text
// matches each message.
size_t LinesWith(const CaptureLogSink& log, const std::string& text) {
    size_t n = 0;
    for (const std::string& m : log.Messages())
        if (m.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace zorvan::test::agents
