/*
 * Turns pointer events into a click event and tracks whether the button is held down.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"

namespace engine {

void Button::Register() {
    RegisterType<Button, Behaviour>("Button", [](TypeBuilder<Button>& t) {
        t.field("interactable", &Button::interactable)
            .field("targetGraphic", &Button::targetGraphic)
            .field("onClick", &Button::onClick)
            .op("SetInteractable", &Button::SetInteractable);
    });
}

void Button::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// Clears the press here so that a button disabled while held does not come back still pressed.
void Button::OnDisable() { pressed_ = false; }

void Button::OnPointerDown(const PointerEventData&) { pressed_ = IsInteractable(); }
void Button::OnPointerUp(const PointerEventData&) { pressed_ = false; }

void Button::OnPointerClick(const PointerEventData&) {
    // Tested again because the button may have become non-interactable since the press.
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace engine
