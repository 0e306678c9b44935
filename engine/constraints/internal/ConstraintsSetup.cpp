/*
 * Registers the constraint types, installs their module and checks the weights in a loaded scene.
 * The check only reports: when running, Apply clamps the weight and SourcePoint skips sources that
 * do not weigh more than zero.
 */
#include "engine/constraints/internal/ConstraintsSetup.h"

#include <memory>
#include <string>

#include "engine/constraints/LookAtConstraint.h"
#include "engine/constraints/PositionConstraint.h"
#include "engine/constraints/internal/ConstraintModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneReader.h"

namespace engine {

void RegisterConstraintTypes() {
    // The base comes first, since the other two name it as their parent type.
    Constraint::Register();
    PositionConstraint::Register();
    LookAtConstraint::Register();
}

void InstallConstraints(Runtime& runtime) {
    // Installing twice would be harmless to the list but not to the runtime, so an existing module
    // is kept.
    if (!runtime.module<ConstraintModule>()) runtime.AddModule(std::make_unique<ConstraintModule>());
}

void ValidateConstraints(SceneCheckContext& ctx) {
    ctx.ForEachObject([&](GameObject* go) {
        for (Constraint* c : go->GetComponents<Constraint>()) {
            const std::string who = std::string(dynamic_cast<LookAtConstraint*>(c) ? "LookAtConstraint" : "PositionConstraint") +
                                    " on \"" + go->name + "\": ";
            // Negating the range test catches NaN as well, which a pair of plain < and > tests
            // would let through.
            if (!(c->weight >= 0.0f && c->weight <= 1.0f))
                ctx.errors.push_back(ctx.ErrorAtComponent(c, "weight", who + "weight must lie in 0..1, found " + std::to_string(c->weight)));
            for (size_t i = 0; i < c->sources.size(); ++i)
                if (!(c->sources[i].weight >= 0.0f))
                    ctx.errors.push_back(ctx.ErrorAtComponent(c, "sources/" + std::to_string(i) + "/weight",
                                                              who + "a source's weight must not be negative"));
        }
    });
}

}  // namespace engine
