#pragma once
#include <array>
#include <bitset>
#include <vector>

#include "engine/core/ModuleOrder.h"
#include "engine/core/RuntimeModule.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// Pointer, touch and key state for one frame. Platform sources (the window, scripted input) queue
// raw events; they are applied at the start of the frame's input step, so "went down this frame"
// and "went up this frame" each hold for exactly one frame. Screen positions are pixels from the
// bottom-left corner.
class InputState final : public RuntimeModule {
public:
    int order() const override { return ModuleOrder::InputState; }
    void OnInput() override;

    enum class EventKind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, TouchBegin, TouchMove, TouchEnd };
    struct RawEvent {
        EventKind kind;
        Vector2 position;
        int button = 0;     // mouse button or finger id
        KeyCode key = KeyCode::None;
    };
    void Queue(const RawEvent& e) { queue_.push_back(e); }
    void QueuePointerDown(Vector2 p, int button = 0) { Queue({EventKind::PointerDown, p, button}); }
    void QueuePointerMove(Vector2 p) { Queue({EventKind::PointerMove, p, 0}); }
    void QueuePointerUp(Vector2 p, int button = 0) { Queue({EventKind::PointerUp, p, button}); }
    void QueueKey(KeyCode k, bool down) { Queue({down ? EventKind::KeyDown : EventKind::KeyUp, {}, 0, k}); }

    Vector2 mousePosition() const { return mouse_; }
    bool button(int b) const { return b >= 0 && b < 3 && held_[static_cast<size_t>(b)]; }
    bool buttonDown(int b) const { return b >= 0 && b < 3 && down_[static_cast<size_t>(b)]; }
    bool buttonUp(int b) const { return b >= 0 && b < 3 && up_[static_cast<size_t>(b)]; }
    const std::vector<Touch>& touches() const { return touches_; }
    bool key(KeyCode k) const { return keysHeld_[static_cast<size_t>(k)]; }
    bool keyDown(KeyCode k) const { return keysDown_[static_cast<size_t>(k)]; }
    bool keyUp(KeyCode k) const { return keysUp_[static_cast<size_t>(k)]; }

    Vector2 screenSize{540, 960};
    // The part of the screen clear of notches and rounded corners, in pixels from the
    // bottom-left; empty: the whole screen (a desktop window has no cut-outs).
    Rect safeArea;

private:
    std::vector<RawEvent> queue_;
    Vector2 mouse_{0, 0};
    std::array<bool, 3> held_{}, down_{}, up_{};
    std::vector<Touch> touches_;
    std::bitset<static_cast<size_t>(KeyCode::Count)> keysHeld_, keysDown_, keysUp_;
};

// Engine-vocabulary facade.
struct Input {
    static Vector3 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static int touchCount();
    static Touch GetTouch(int index);
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
};

struct Screen {
    static int width();
    static int height();
    static void SetResolution(int width, int height);
    // Where UI may draw without being cut off; the whole screen unless the device says otherwise.
    static Rect safeArea();
    static void SetSafeArea(const Rect& area);
};

}  // namespace engine
