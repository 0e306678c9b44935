#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Canvas;
class Transform;
}  // namespace engine

namespace zorvan {

class Portal;

// Shows and hides a portal's small canvas; showing lets it grow from nothing over 0.2 s.
class PortalCanvasController : public engine::Behaviour {
public:
    engine::Ref<engine::Canvas> localCanvas;
    engine::Ref<engine::Transform> target;
    bool isDragging = false;
    bool isRotating = false;
    engine::Ref<Portal> assignedPortal;

    void Awake() override;
    void OnDisable() override;
    void ShowLocalCanvas(bool _show);
    engine::Routine ScaleCanvas();

    static void Register();
};

}  // namespace zorvan
