#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// An on-screen stick that appears where the finger goes down inside its area and reads where the
// finger is held from there. Its object is the area: a raycast-target graphic (it may be fully
// transparent) sets where a press starts it. `background` is shown at the press point while the
// finger is down and hidden otherwise; `handle`, a child of the background, follows the finger.
// Both are drawn as ordinary UI images, so the window and screenshots show them.
//
// The axes are the finger's offset from the press point over the background's radius times
// handleRange, at most 1 in length; an input shorter than deadZone reads as zero. The finger is
// followed every frame it is held, moved or not, until it is lifted or Release() is called.
class FloatingJoystick final : public Behaviour, public PointerHandler {
public:
    Ref<RectTransform> background;
    Ref<RectTransform> handle;
    float handleRange = 1.0f;  // how far the handle travels, in background radii
    float deadZone = 0.0f;     // 0..1

    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    Vector2 Direction() const { return input_; }
    bool isHeld() const { return held_; }

    // Lets go as if the finger were lifted; the finger must come down again to steer.
    void Release();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    static void Register();

private:
    void Track(Vector2 screen);
    void ShowBackground(bool visible);
    bool held_ = false;
    int pointerId_ = kMousePointerId;
    Vector2 input_;
};

}  // namespace engine
