#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class StateDrivenCamera;
}

namespace zorvan {

// On the camera rig: points the rig at the hero when the level starts, at once or 2 s later.
class CameraReferencesSetup : public engine::Behaviour {
public:
    engine::Ref<engine::StateDrivenCamera> cinema;
    bool delayedFocusOnPlayer = false;

    void SearchForPlayer();
    void Start() override;

    static void Register();
};

}  // namespace zorvan
