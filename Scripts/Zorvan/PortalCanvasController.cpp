/*
 * Switches a canvas on at wake-up and off when the component is disabled. Showing it on request
 * also starts a coroutine that drives its local scale up from zero over several frames, while
 * hiding only disables it and leaves the scale as it stands. The canvas reference must be set
 * before Awake, which uses it unchecked.
 */
#include "Scripts/Zorvan/PortalCanvasController.h"

#include "Scripts/Zorvan/Portal.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/ui/Canvas.h"

using namespace engine;

namespace zorvan {

void PortalCanvasController::Awake() { localCanvas->set_enabled(true); }

void PortalCanvasController::OnDisable() {
    // The reference is tested here because disabling can also happen during teardown, when the
    // canvas may already be gone.
    if (localCanvas) localCanvas->set_enabled(false);
}

void PortalCanvasController::ShowLocalCanvas(bool _show) {
    if (!_show) {
        localCanvas->set_enabled(false);
        return;
    }
    localCanvas->set_enabled(true);
    StartCoroutine(ScaleCanvas());
}

Routine PortalCanvasController::ScaleCanvas() {
    const float duration = 0.2f;
    float elapsed = 0.0f;
    do {
        // The scale is the fraction of the duration that has passed: 0.05 s into 0.2 s gives 0.25
        // on all three axes. The first pass runs with elapsed at 0, so the canvas begins at size
        // zero.
        float s = Mathf::Clamp01(elapsed / duration);
        localCanvas->transform()->set_localScale(Vector3(s, s, s));
        elapsed += Time::deltaTime();
        co_await NextFrame{};
    } while (elapsed < duration);
}

void PortalCanvasController::Register() {
    RegisterType<PortalCanvasController, Behaviour>("PortalCanvasController", [](TypeBuilder<PortalCanvasController>& t) {
        t.field("localCanvas", &PortalCanvasController::localCanvas)
            .field("target", &PortalCanvasController::target)
            .field("isDragging", &PortalCanvasController::isDragging)
            .field("isRotating", &PortalCanvasController::isRotating)
            .field("assignedPortal", &PortalCanvasController::assignedPortal)
            .op("ShowLocalCanvas", &PortalCanvasController::ShowLocalCanvas);
    });
}

}  // namespace zorvan
