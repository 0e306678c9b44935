/*
 * Connects aim solving to the engine by registering its type and scene check and by adding an
 * IkModule to a runtime that has none. The check walks the tree under each root and collects an
 * error for every bad field instead of stopping at the first.
 */
#include "engine/ik/IkSetup.h"

#include <functional>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ik/AimSolver.h"
#include "engine/ik/IkModule.h"
#include "engine/scene/SceneReader.h"

namespace engine {

namespace {
void ForEachObject(GameObject* go, const std::function<void(GameObject*)>& f) {
    f(go);
    for (Transform* c : go->transform()->children()) ForEachObject(c->gameObject(), f);
}

// The component's place in its object's "components" list (the transform is not listed).
int ComponentIndex(const GameObject* go, const Component* c) {
    int index = 0;
    for (auto& existing : go->components()) {
        if (existing.get() == c) return index;
        // For a list of Transform, A, AimSolver the solver gets index 1: the transform adds
        // nothing and A adds one.
        if (!dynamic_cast<const Transform*>(existing.get())) ++index;
    }
    return -1;
}

void CheckAimSolvers(SceneCheckContext& ctx) {
    for (GameObject* root : ctx.roots)
        ForEachObject(root, [&](GameObject* go) {
            for (AimSolver* s : go->GetComponents<AimSolver>()) {
                auto fail = [&](const char* field, const std::string& m) {
                    ContentError e = ctx.errorAt(go, "AimSolver: " + m);
                    // Extends the object's path down to the field, for example
                    // "/components/1/weight".
                    e.path += "/components/" + std::to_string(ComponentIndex(go, s)) + "/" + field;
                    ctx.errors.push_back(std::move(e));
                };
                if (s->axis.sqrMagnitude() < 1e-10f) fail("axis", "axis must not be zero");
                // Written as a negated range test so that NaN, which fails every comparison, is
                // reported too.
                if (!(s->weight >= 0.0f && s->weight <= 1.0f)) fail("weight", "weight must lie in 0..1");
                if (!(s->clampDegrees >= 0.0f && s->clampDegrees <= 180.0f))
                    fail("clampDegrees", "clampDegrees must lie in 0..180");
            }
        });
}
}  // namespace

void RegisterIkTypes() {
    AimSolver::Register();
    RegisterSceneValidator("ik.aim", CheckAimSolvers);
}

void InstallIk(Runtime& runtime) {
    if (!runtime.module<IkModule>()) runtime.AddModule(std::make_unique<IkModule>());
}

}  // namespace engine
