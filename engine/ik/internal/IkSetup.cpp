/*
 * Ties aim solving into the engine: registers the component type, gives each runtime one module to
 * run the solvers, and checks solver settings at load, collecting every failed check as an error.
 */
#include "engine/ik/internal/IkSetup.h"

#include <functional>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ik/AimSolver.h"
#include "engine/ik/internal/IkModule.h"
#include "engine/scene/SceneReader.h"

namespace engine {

void ValidateAimSolvers(SceneCheckContext& ctx) {
    ctx.ForEachObject([&](GameObject* go) {
        for (AimSolver* s : go->GetComponents<AimSolver>()) {
            auto fail = [&](const char* field, const std::string& m) {
                ctx.errors.push_back(ctx.ErrorAtComponent(s, field, "AimSolver: " + m));
            };
            // Compares the squared length, so an axis shorter than about 1e-5 counts as zero.
            if (s->axis.sqrMagnitude() < 1e-10f) fail("axis", "axis must not be zero");
            // Negating the in-range test also reports NaN, which fails both comparisons.
            if (!(s->weight >= 0.0f && s->weight <= 1.0f)) fail("weight", "weight must lie in 0..1");
            if (!(s->clampDegrees >= 0.0f && s->clampDegrees <= 180.0f)) fail("clampDegrees", "clampDegrees must lie in 0..180");
        }
    });
}

void RegisterIkTypes() {
    AimSolver::Register();
}

void InstallIk(Runtime& runtime) {
    if (!runtime.module<IkModule>()) runtime.AddModule(std::make_unique<IkModule>());
}

}  // namespace engine
