#pragma once
#include "Scripts/PlayerTrigger.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Spline;
}

namespace zorvan {

// The start of a gravity platform: the hero that runs in rides the platform's spline at a speed,
// paying energy as it goes. Without energy the ride is refused and the hero runs on.
class SplinePlatformTrigger : public engine::Behaviour {
public:
    engine::Ref<engine::Spline> spline;
    float speed = 1.0f;        // times the hero's move speed
    bool resetCamera = true;
    CameraType camera = CameraType::RollerCoaster;  // the camera while riding; None leaves it

    void OnTriggerEnter(engine::Collider* other) override;

    static void Register();
};

}  // namespace zorvan
