#pragma once
#include "engine/core/ModuleOrder.h"
#include "engine/core/RuntimeModule.h"

namespace engine {

// Late in each frame, before constraints, puts the Transforms of world-space canvas elements at
// their laid-out pivots, so a constraint or a script that follows one sees where it is drawn.
class UiPlacement final : public RuntimeModule {
public:
    int order() const override { return ModuleOrder::UiPlacement; }
    void OnLateFrame(float dt) override;
};

}  // namespace engine
