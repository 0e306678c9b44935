#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class TrailRenderer;
}  // namespace engine

namespace zorvan {

// The hero's shield, switched by the boost; while its collider is live it knocks enemies over.
class Shield : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::TrailRenderer> trail;

    void EnableShield();
    void DisableShield();
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider* other) override;

    static void Register();
};

}  // namespace zorvan
