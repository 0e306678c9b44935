#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class Rigidbody;
}

namespace zorvan {

class DestroyOnTouch;

// Once its connector has vanished, turns its object to a set orientation at a set angle per
// physics step, then switches itself off.
class RotateToAngle : public engine::Behaviour {
public:
    engine::Ref<DestroyOnTouch> assignedConnector;
    engine::Ref<engine::Rigidbody> rb;
    engine::Vector3 targetEuler;
    bool allowRotation = false;
    float rotationSpeed = 0.0f;

    void Start() override;
    void FixedUpdate() override;
    void OnConnectorDestroyed();

    static void Register();

private:
    engine::Quaternion baseSpin{0, 0, 0, 0};
    engine::Quaternion targetRotation{0, 0, 0, 0};
};

}  // namespace zorvan
