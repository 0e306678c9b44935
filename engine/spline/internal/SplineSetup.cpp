/*
 * Connects splines to the engine: registers their component types, adds the module that steps
 * followers, and warns at scene check about splines with too few points.
 */
#include "engine/spline/internal/SplineSetup.h"

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneReader.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/internal/SplineModule.h"

namespace engine {

void ValidateSplines(SceneCheckContext& ctx) {
    ctx.ForEachObject([&](GameObject* go) {
        for (Spline* s : go->GetComponents<Spline>())
            if (!s->isUsable())
                ctx.Warn(ctx.ErrorAtComponent(s, "points",
                                              "Spline on \"" + go->name + "\": a path needs at least two points, found " +
                                                  std::to_string(s->pointCount())));
    });
}

void RegisterSplineTypes() {
    Spline::Register();
    SplineFollower::Register();
}

void InstallSpline(Runtime& runtime) {
    // The module is added only when the runtime has none, so a repeated install does not leave two
    // modules stepping followers.
    if (!runtime.module<SplineModule>()) runtime.AddModule(std::make_unique<SplineModule>());
}

}  // namespace engine
