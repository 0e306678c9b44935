#pragma once
#include "engine/core/Component.h"

namespace engine {
class Collider;
}

namespace zorvan {

// Impales the first character body that touches it: the body is frozen, made kinematic and
// parented to the spike. The spike then switches itself off.
class Zorvan_Obstacle_Spike : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider* other) override;
    static void Register();
};

// A beam has no behaviour of its own; scene content places it.
class Zorvan_Obstacle_Beam : public engine::Behaviour {
public:
    void Awake() override {}
    void Update() override {}
    static void Register();
};

}  // namespace zorvan
