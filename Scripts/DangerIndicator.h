#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class Transform;
}

namespace zorvan {

// Turns a screen arrow so that it points, relative to where the hero faces, at a danger.
class DangerIndicator : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> indicator;
    engine::Ref<engine::Transform> otherTransform;
    engine::Ref<engine::Transform> player;
    bool useDirection = false;  // true: the danger's own forward is where it comes from

    // Signed degrees about world up from the player's flat facing to where the danger comes from.
    static float GetHitAngle(const engine::Transform* player, engine::Vector3 incomingDir);
    float lastAngle() const { return angle; }

    void Update() override;

    static void Register();

private:
    float angle = 0.0f;
};

}  // namespace zorvan
