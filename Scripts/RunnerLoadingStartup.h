#pragma once
#include "engine/core/Component.h"

namespace zorvan {

// In the runner's loading scene: reads the saved progress and opens the saved level.
class RunnerLoadingStartup : public engine::Behaviour {
public:
    void Start() override;

    static void Register();
};

}  // namespace zorvan
