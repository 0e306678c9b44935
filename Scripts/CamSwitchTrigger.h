#pragma once
#include "Scripts/PlayerTrigger.h"
#include "engine/core/Component.h"

namespace zorvan {

// A zone along the track that asks for a camera mode when the hero enters it.
class CamSwitchTrigger : public engine::Behaviour {
public:
    CameraType _type = CameraType::Default;
    bool _resetSplineCameraOnEnd = true;

    bool CanResetSplineCameraOnEnd() const { return _resetSplineCameraOnEnd; }

    void OnTriggerEnter(engine::Collider* other) override;

    static void Register();
};

}  // namespace zorvan
