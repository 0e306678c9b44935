#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"

namespace engine {
class MeshRenderer;
class Transform;
}  // namespace engine

namespace zorvan {

class NavMeshPuppet;
class ObjectMoveToPoints;

// A sweeping camera whose light cone is a trigger: the hero on its feet walking in turns it red,
// stops the sweep and sends every guard to it; 1.5 s after the hero left it sweeps again.
class SecurityCameraBehavior : public engine::Behaviour {
public:
    engine::Ref<engine::MeshRenderer> spotlightRend;
    engine::Ref<engine::MeshRenderer> rayRend;
    engine::Ref<ObjectMoveToPoints> objMove;
    std::vector<engine::Ref<NavMeshPuppet>> allGuards;

    static constexpr float kGraceTime = 1.5f;

    void AlertGuards(engine::Transform* _spotted);
    void ReenableMovement();

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    static void Register();

private:
    void SetColor(engine::Color c);
};

}  // namespace zorvan
