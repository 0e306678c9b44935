#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace zorvan {

// A breakable obstacle: when the hero runs into it, its intact collider goes and its pieces
// become free bodies, pushed away from the hero.
class ObstacleBehavior : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Rigidbody>> childRgbds;
    std::vector<engine::Ref<engine::Collider>> childColls;  // index-aligned with childRgbds
    engine::Ref<engine::Collider> coll;

    void SetRgbdKinematic(bool _applyForce);

    void OnCollisionEnter(const engine::Collision& collision) override;
    static void Register();

private:
    bool warnedShortColliders_ = false;
};

}  // namespace zorvan
