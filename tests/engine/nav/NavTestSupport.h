#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/internal/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::nav {

using namespace engine;

// A static box collider: the floors and walls of the small levels below.
inline GameObject* AddBox(const std::string& name, Vector3 center, Vector3 size, int layer = 0) {
    GameObject* go = GameObject::Create(name);
    go->set_layer(layer);
    go->transform()->set_position(center);
    go->AddComponent<BoxCollider>()->set_size(size);
    return go;
}

// A 20 × 20 floor whose top is at y = 0.
inline GameObject* AddFloor(const std::string& name = "Floor", Vector3 center = Vector3(0, 0, 0), float width = 20.0f) {
    return AddBox(name, center - Vector3(0, 0.5f, 0), Vector3(width, 1, width));
}

inline NavMeshSurface* AddSurface(const std::string& name = "Navigation") {
    return GameObject::Create(name)->AddComponent<NavMeshSurface>();
}

inline NavMeshAgent* AddAgent(const std::string& name, Vector3 at) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(at);
    return go->AddComponent<NavMeshAgent>();
}

inline NavWorld& Nav(TestWorld& w) { return *w.rt().module<NavWorld>(); }

// Fixed steps until `done` holds or `seconds` of game time pass; true when it held.
template <class F>
bool StepUntil(TestWorld& w, double seconds, F done) {
    const double end = w.rt().clock().time + seconds;
    while (w.rt().clock().time < end) {
        if (done()) return true;
        w.Frames(1);
    }
    return done();
}

inline float Flat(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace zorvan::test::nav
