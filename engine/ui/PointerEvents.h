#pragma once
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/math/Vector2.h"

namespace engine {

inline constexpr int kMousePointerId = -1;

// What a pointer hook receives. Positions are screen pixels from the bottom-left corner.
struct PointerEventData {
    Vector2 position;       // where the pointer is now
    Vector2 delta;          // movement since the previous frame
    Vector2 pressPosition;  // where it went down
    int pointerId = kMousePointerId;  // the touch's finger id, or -1 for the mouse
};

// Inherit it beside Behaviour to receive pointer events from the UI. Each event goes to the
// nearest object, from the graphic under the pointer upwards, that has an enabled handler, and
// every enabled handler on that object receives it. Down, drag and up go to the object found at
// the press; a click follows the up when the release is over that same object.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

// Pointer events bound in scene files. eventData() is the event being delivered, for listeners
// added by code.
class EventTrigger : public Behaviour, public PointerHandler {
public:
    SceneEvent onPointerDown;
    SceneEvent onPointerUp;
    SceneEvent onPointerClick;
    SceneEvent onBeginDrag;
    SceneEvent onDrag;
    SceneEvent onEndDrag;

    const PointerEventData& eventData() const { return data_; }

    void OnPointerDown(const PointerEventData& e) override { Fire(onPointerDown, e); }
    void OnPointerUp(const PointerEventData& e) override { Fire(onPointerUp, e); }
    void OnPointerClick(const PointerEventData& e) override { Fire(onPointerClick, e); }
    void OnBeginDrag(const PointerEventData& e) override { Fire(onBeginDrag, e); }
    void OnDrag(const PointerEventData& e) override { Fire(onDrag, e); }
    void OnEndDrag(const PointerEventData& e) override { Fire(onEndDrag, e); }

    static void Register();

private:
    void Fire(SceneEvent& event, const PointerEventData& e) {
        data_ = e;
        event.Invoke();
    }
    PointerEventData data_;
};

}  // namespace engine
