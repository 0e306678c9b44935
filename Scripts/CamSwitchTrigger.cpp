/*
 * Passes the zone's camera type to PlayerTrigger when a collider tagged Player enters. Other tags
 * are ignored, and the reset flag is only stored here for others to read.
 */
#include "Scripts/CamSwitchTrigger.h"

#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace zorvan {

void CamSwitchTrigger::OnTriggerEnter(Collider* other) {
    if (other->CompareTag("Player")) PlayerTrigger::OnManageCamera(_type);
}

void CamSwitchTrigger::Register() {
    RegisterType<CamSwitchTrigger, Behaviour>("CamSwitchTrigger", [](TypeBuilder<CamSwitchTrigger>& t) {
        t.field("_type", &CamSwitchTrigger::_type).field("_resetSplineCameraOnEnd", &CamSwitchTrigger::_resetSplineCameraOnEnd);
    });
}

}  // namespace zorvan
