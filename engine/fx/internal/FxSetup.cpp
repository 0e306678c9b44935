/*
 * Registers the effects types and gives a runtime its effects modules, adding each only when
 * absent so that a repeated install keeps the existing state.
 */
#include "engine/fx/internal/FxSetup.h"

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/fx/internal/AudioPlayLog.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/internal/FxSystem.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/view/internal/ViewSetup.h"

namespace engine {

void RegisterFxTypes() {
    RegisterViewTypes();  // lines and trails derive from Renderer
    ParticleSystem::Register();
    LineRenderer::Register();
    TrailRenderer::Register();
    AudioSource::Register();
}

void InstallFx(Runtime& runtime) {
    // The runtime's seed goes in here, so equal seeds start the effects' generator alike.
    if (!runtime.module<FxSystem>()) runtime.AddModule(std::make_unique<FxSystem>(runtime.options().seed));
    if (!runtime.module<AudioPlayLog>()) runtime.AddModule(std::make_unique<AudioPlayLog>());
}

}  // namespace engine
