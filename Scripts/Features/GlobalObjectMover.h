#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleSystem;
class Rigidbody;
}  // namespace engine

namespace zorvan {

// A conveyor for the world: slides its bodies back along this object's forward axis while the
// runner hero lives; when the hero dies it stops a particle stream's drift, once.
class GlobalObjectMover : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Rigidbody>> rgbds;
    engine::Ref<engine::ParticleSystem> ps;
    float moveSpeed = 0.0f;

    void Update() override;

    static void Register();
};

}  // namespace zorvan
