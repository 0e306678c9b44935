/*
 * Puts the hero on a spline when a collider tagged Player enters, then changes the camera if the
 * ride really began.
 */
#include "Scripts/SplinePlatformTrigger.h"

#include "Scripts/PuppetLocomotion.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/spline/Spline.h"

using namespace engine;

namespace zorvan {

void SplinePlatformTrigger::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("Player")) return;
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    if (!hero || !hero->motion) return;
    PuppetLocomotion* motion = hero->motion.get();
    // Read before the switch, because PrepareSwitchToSpline may change isOnSpline. The camera
    // changes just on the step from not riding to riding, so a refused ride, or a second trigger
    // met during a ride, leaves it alone.
    const bool wasRiding = motion->isOnSpline;
    motion->PrepareSwitchToSpline(spline.get(), resetCamera, speed);
    if (!wasRiding && motion->isOnSpline && camera != CameraType::None) PlayerTrigger::OnManageCamera(camera);
}

void SplinePlatformTrigger::Register() {
    RegisterType<SplinePlatformTrigger, Behaviour>("SplinePlatformTrigger", [](TypeBuilder<SplinePlatformTrigger>& t) {
        t.field("spline", &SplinePlatformTrigger::spline)
            .field("speed", &SplinePlatformTrigger::speed)
            .field("resetCamera", &SplinePlatformTrigger::resetCamera)
            .field("camera", &SplinePlatformTrigger::camera);
    });
}

}  // namespace zorvan
