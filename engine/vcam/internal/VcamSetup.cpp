/*
 * Registers the camera rig types, adds the module that runs the rigs, and checks the rigs of a
 * scene. The check visits each rig on each object and reports through the scene context as
 * warnings. Tests on state names need the animator's controller, which comes from the current
 * runtime's AnimationSystem; without one they are skipped, while the tests on cameras still run.
 */
#include "engine/vcam/internal/VcamSetup.h"

#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/internal/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneReader.h"
#include "engine/vcam/OrbitCameraController.h"
#include "engine/vcam/StateDrivenCamera.h"
#include "engine/vcam/VirtualCamera.h"
#include "engine/vcam/internal/VcamModule.h"

namespace engine {

namespace {

// Null means there is nothing to check against: no animator, no controller named, no animation
// system, or a controller that did not load.
const AnimatorController* ControllerOf(const Animator* a) {
    Runtime* rt = Runtime::currentOrNull();
    AnimationSystem* system = rt ? rt->module<AnimationSystem>() : nullptr;
    if (!a || a->controller.empty() || !system) return nullptr;
    ContentErrors ignored;  // the Animator's own check reports a faulty controller
    return system->Controller(a->controller, ignored).get();
}

void CheckRig(const StateDrivenCamera* rig, SceneCheckContext& ctx) {
    auto fail = [&](const std::string& field, const std::string& m) {
        ctx.Warn(ctx.ErrorAtComponent(rig, field, "StateDrivenCamera on \"" + rig->gameObject()->name + "\": " + m));
    };
    bool hasChild = false;
    for (const Transform* child : rig->transform()->children())
        hasChild = hasChild || child->gameObject()->GetComponent<VirtualCamera>();
    if (!hasChild) fail("", "a camera rig needs a VirtualCamera on at least one of its children");

    // An explicit target wins over an Animator on the rig's own object. Both may be missing, which
    // ControllerOf accepts.
    const Animator* anim = rig->animatedTarget ? rig->animatedTarget.get() : rig->GetComponent<Animator>();
    const AnimatorController* ctl = ControllerOf(anim);
    for (size_t i = 0; i < rig->states.size(); ++i) {
        const CameraStateEntry& e = rig->states[i];
        const std::string at = "states/" + std::to_string(i);
        if (ctl) {
            // The range test comes first so that FindState gets only existing layers: with two
            // layers, 0 and 1 pass, while -1 and 2 warn.
            const bool layerOk = rig->layer >= 0 && rig->layer < static_cast<int>(ctl->layers.size());
            if (!layerOk || ctl->FindState(rig->layer, e.state) < 0)
                fail(at + "/state", "the Animator's controller \"" + anim->controller + "\" has no state \"" + e.state +
                                        "\" on layer " + std::to_string(rig->layer));
        }
        // Only direct children count; a camera nested one level deeper is reported too.
        if (!e.camera) fail(at + "/camera", "the entry for \"" + e.state + "\" names no camera");
        else if (e.camera->transform()->parent() != rig->transform())
            fail(at + "/camera", "\"" + e.camera->gameObject()->name + "\" is not a child of the rig");
    }
}

}  // namespace

void ValidateVcams(SceneCheckContext& ctx) {
    ctx.ForEachObject([&](GameObject* go) {
        for (StateDrivenCamera* rig : go->GetComponents<StateDrivenCamera>()) CheckRig(rig, ctx);
    });
}

void RegisterVcamTypes() {
    VirtualCamera::Register();
    StateDrivenCamera::Register();
    OrbitCameraController::Register();
}

void InstallVcam(Runtime& runtime) {
    // A repeated call finds the module and adds no second one.
    if (!runtime.module<VcamModule>()) runtime.AddModule(std::make_unique<VcamModule>());
}

}  // namespace engine
