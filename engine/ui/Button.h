#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneEvent.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

// Clicks when a press on it is released over it while it is interactable and enabled. It is hit
// through the raycast-target graphics on its object and under it; targetGraphic is the one that
// shows its state (the graphic on its own object when left empty).
class Button : public Behaviour, public PointerHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    SceneEvent onClick;

    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    bool isPressed() const { return pressed_; }
    void SetInteractable(bool value) { interactable = value; }

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;

    static void Register();

private:
    bool pressed_ = false;
};

}  // namespace engine
