/*
 * Runs a stick from press to release. A press claims one pointer, moves the background under it
 * and shows it; Update then polls that pointer from the input state and Track turns its position
 * into axes and a handle position. Release, reached by lifting, disabling or a direct call, resets
 * them all. While held_ is set, pointerId_ says which pointer steers.
 */
#include "engine/ui/FloatingJoystick.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/ui/Canvas.h"
#include "engine/view/Camera.h"

namespace engine {

namespace {

const Camera* CanvasCamera(const Component* c) {
    const Canvas* canvas = c->GetComponentInParent<Canvas>(true);
    canvas = canvas ? canvas->rootCanvas() : nullptr;
    return canvas ? canvas->worldCamera.get() : nullptr;
}

// Where the pointer of that id is held now; false once it is up.
bool HeldPointer(int pointerId, Vector2* at) {
    Runtime* rt = Runtime::currentOrNull();
    const InputState* input = rt ? rt->module<InputState>() : nullptr;
    if (!input) return false;
    if (pointerId == kMousePointerId) {
        *at = input->mousePosition();
        return input->button(0);
    }
    for (const Touch& t : input->touches())
        if (t.fingerId == pointerId) {
            *at = t.position;
            // A touch can still be listed in the frame it ends, so its phase decides whether it is
            // held.
            return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        }
    return false;
}

}  // namespace

void FloatingJoystick::Register() {
    RegisterType<FloatingJoystick, Behaviour>("FloatingJoystick", [](TypeBuilder<FloatingJoystick>& t) {
        t.field("background", &FloatingJoystick::background)
            .field("handle", &FloatingJoystick::handle)
            .field("handleRange", &FloatingJoystick::handleRange)
            .field("deadZone", &FloatingJoystick::deadZone)
            .op("Release", &FloatingJoystick::Release);
    });
}

void FloatingJoystick::Start() {
    // A press that arrived before Start is kept rather than cancelled.
    if (!held_) Release();
}

void FloatingJoystick::ShowBackground(bool visible) {
    RectTransform* bg = background.get();
    // The area itself never hides: it is what a press lands on.
    if (!bg || bg->gameObject() == gameObject()) return;
    if (bg->gameObject()->activeSelf() != visible) bg->gameObject()->SetActive(visible);
}

void FloatingJoystick::Release() {
    held_ = false;
    input_ = Vector2::zero;
    if (RectTransform* h = handle.get()) h->set_localPoint(Vector2::zero);
    ShowBackground(false);
}

void FloatingJoystick::OnDisable() { Release(); }

void FloatingJoystick::OnPointerDown(const PointerEventData& e) {
    // Further fingers are ignored while one is steering.
    if (held_) return;
    held_ = true;
    pointerId_ = e.pointerId;
    // The background must be moved before Track runs, since Track measures the pointer in the
    // background's local space. The press is converted in the parent's space, where the background
    // is placed.
    if (RectTransform* bg = background.get()) {
        const Transform* parent = bg->transform()->parent();
        const RectTransform* area = parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
        Vector2 at;
        if (area && area->ScreenPointToLocalPoint(e.position, CanvasCamera(this), &at)) bg->set_localPoint(at);
    }
    ShowBackground(true);
    Track(e.position);
}

void FloatingJoystick::OnPointerUp(const PointerEventData& e) {
    if (held_ && e.pointerId == pointerId_) Release();
}

void FloatingJoystick::Update() {
    if (!held_) return;
    Vector2 at;
    // Polling ends the hold even when no OnPointerUp reaches this object.
    if (!HeldPointer(pointerId_, &at)) {
        Release();
        return;
    }
    Track(at);
}

void FloatingJoystick::Track(Vector2 screen) {
    RectTransform* bg = background.get();
    Vector2 offset;
    // When the point cannot be converted, the previous input stays in force.
    if (!bg || !bg->ScreenPointToLocalPoint(screen, CanvasCamera(this), &offset)) return;
    const Rect r = bg->localRect();
    // A 200 x 300 background with handleRange 1 gives a range of 100. An offset of (30, 40) then
    // reads (0.3, 0.4), and (300, 400) is cut to (0.6, 0.8).
    const float range = 0.5f * std::min(r.width, r.height) * handleRange;
    // Catches zero, negative and NaN ranges before the division.
    if (!(range > 0.0f)) {
        input_ = Vector2::zero;
        return;
    }
    Vector2 v = offset / range;
    if (v.sqrMagnitude() > 1.0f) v = v.normalized();
    input_ = v.magnitude() < deadZone ? Vector2::zero : v;
    // The handle uses v, not input_, so it still follows the finger inside the dead zone.
    if (RectTransform* h = handle.get()) h->set_localPoint(v * range);
}

}  // namespace engine
