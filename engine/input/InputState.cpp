/*
 * Applies queued raw pointer, key and touch events to the per-frame input state and offers game
 * code static access to it. Each step clears the one-frame flags, replays the queue in arrival
 * order and empties it, so events queued afterwards wait for the next step. The static calls look
 * up the current runtime's input module each time.
 */
#include "engine/input/InputState.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Runtime.h"

namespace engine {

void InputState::OnInput() {
    down_ = {};
    up_ = {};
    keysDown_.reset();
    keysUp_.reset();
    // Ended touches are removed one step late, so game code sees the Ended phase for a frame. The
    // rest restart as Stationary with no movement, which the events below may change.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2(0, 0);
    }
    for (const RawEvent& e : queue_) {
        switch (e.kind) {
            case EventKind::PointerDown:
                mouse_ = e.position;
                // Other button numbers still move the pointer but have no slot in the
                // three-element arrays.
                if (e.button >= 0 && e.button < 3) {
                    held_[static_cast<size_t>(e.button)] = true;
                    down_[static_cast<size_t>(e.button)] = true;
                }
                break;
            case EventKind::PointerMove: mouse_ = e.position; break;
            case EventKind::PointerUp:
                mouse_ = e.position;
                if (e.button >= 0 && e.button < 3) {
                    held_[static_cast<size_t>(e.button)] = false;
                    up_[static_cast<size_t>(e.button)] = true;
                }
                break;
            case EventKind::KeyDown:
                // Only a change from released to held counts as going down, so repeated KeyDown
                // events for a held key do not trigger it again.
                if (!keysHeld_[static_cast<size_t>(e.key)]) keysDown_[static_cast<size_t>(e.key)] = true;
                keysHeld_[static_cast<size_t>(e.key)] = true;
                break;
            case EventKind::KeyUp:
                if (keysHeld_[static_cast<size_t>(e.key)]) keysUp_[static_cast<size_t>(e.key)] = true;
                keysHeld_[static_cast<size_t>(e.key)] = false;
                break;
            case EventKind::TouchBegin: touches_.push_back(Touch{e.button, e.position, {}, TouchPhase::Began}); break;
            case EventKind::TouchMove:
                for (auto& t : touches_)
                    if (t.fingerId == e.button) {
                        // Moves within one frame add up: from x 10 to 14 to 20 gives 4 + 6 = 10.
                        t.deltaPosition = t.deltaPosition + (e.position - t.position);
                        t.position = e.position;
                        // A touch that begins and moves in the same frame stays Began, so its
                        // start is not missed.
                        if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
                    }
                break;
            case EventKind::TouchEnd:
                for (auto& t : touches_)
                    if (t.fingerId == e.button) {
                        t.position = e.position;
                        t.phase = TouchPhase::Ended;
                    }
                break;
        }
    }
    queue_.clear();
}

namespace {
// Throws when the runtime has no input module, so callers can use the result unchecked.
InputState& I() {
    auto* s = Runtime::current().module<InputState>();
    if (!s) throw std::logic_error("the runtime has no input");
    return *s;
}
}  // namespace

Vector3 Input::mousePosition() { return Vector3(I().mousePosition().x, I().mousePosition().y, 0.0f); }
bool Input::GetMouseButton(int b) { return I().button(b); }
bool Input::GetMouseButtonDown(int b) { return I().buttonDown(b); }
bool Input::GetMouseButtonUp(int b) { return I().buttonUp(b); }
int Input::touchCount() { return static_cast<int>(I().touches().size()); }
Touch Input::GetTouch(int index) {
    auto& t = I().touches();
    // The index is a place in this frame's touch list, not a finger id.
    if (index < 0 || index >= static_cast<int>(t.size())) throw std::out_of_range("Index out of bounds.");
    return t[static_cast<size_t>(index)];
}
bool Input::GetKey(KeyCode k) { return I().key(k); }
bool Input::GetKeyDown(KeyCode k) { return I().keyDown(k); }
bool Input::GetKeyUp(KeyCode k) { return I().keyUp(k); }

int Screen::width() { return static_cast<int>(I().screenSize.x); }
int Screen::height() { return static_cast<int>(I().screenSize.y); }
void Screen::SetResolution(int w, int h) { I().screenSize = Vector2(static_cast<float>(w), static_cast<float>(h)); }
Rect Screen::safeArea() {
    const InputState& in = I();
    // An area without width or height stands for the full screen.
    if (in.safeArea.width <= 0.0f || in.safeArea.height <= 0.0f) return {Vector2::zero, in.screenSize};
    return in.safeArea;
}
void Screen::SetSafeArea(const Rect& area) { I().safeArea = area; }

}  // namespace engine
