#pragma once
#include "engine/core/Component.h"

namespace engine {

// Routes the primary pointer (the first touch, or the mouse when there are no touches) to the UI.
// The most recently enabled one is current; without one the UI takes no input.
class EventSystem : public Behaviour {
public:
    int dragThreshold = 10;  // pixels the pointer must travel from the press before a drag begins

    static EventSystem* current();

    // Whether the pointer is over a raycast-target graphic of an enabled overlay canvas. The
    // answer is the one the UI acted on this frame, so a release that clicked a button that then
    // hid itself still counts as over the UI in Update.
    bool IsPointerOverGameObject() const;               // the primary pointer
    bool IsPointerOverGameObject(int pointerId) const;  // a touch's finger id, or -1 for the mouse

    // The Button or Slider the last press landed on (a press on anything else clears it); null
    // once it is inactive or gone.
    GameObject* currentSelectedGameObject() const;
    void SetSelectedGameObject(GameObject* go);

    void OnEnable() override;
    void OnDisable() override;

    static void Register();
};

}  // namespace engine
