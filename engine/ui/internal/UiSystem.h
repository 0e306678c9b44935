#pragma once
#include <vector>

#include "engine/core/ObjectId.h"
#include "engine/core/ModuleOrder.h"
#include "engine/core/RuntimeModule.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Canvas;
class EventSystem;
class GameObject;
class InputState;

// Runs the UI's pointer input each frame: after the input state has applied the frame's events
// and before Update, it hit-tests the pointers once and delivers press, drag, release and click.
class UiSystem final : public RuntimeModule {
public:
    static constexpr int kOrder = ModuleOrder::Ui;
    int order() const override { return kOrder; }
    void OnInput() override;
    void OnShutdown() override;

    static UiSystem* Get();  // of the current runtime; null without one

    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    // Enabled canvases without a canvas above them, in draw order.
    std::vector<Canvas*> RootCanvases() const;

    void AddEventSystem(EventSystem* e);
    void RemoveEventSystem(EventSystem* e);
    EventSystem* currentEventSystem() const;

    bool PrimaryOverUi() const { return primaryOver_; }
    bool PointerOverUi(int pointerId) const;
    GameObject* pressTarget() const;  // the object receiving the current press, if any

    // The selectable (a Button or Slider) the last press landed on; a press elsewhere clears it.
    GameObject* selected() const;
    void SetSelected(GameObject* go);

private:
    struct Pointer {
        int id = kMousePointerId;
        Vector2 position;
        bool down = false;
        bool up = false;
        bool canceled = false;
    };
    struct HitItem {
        ObjectId object;
        Rect rect;             // screen pixels, or the plane of its world-space canvas
        ObjectId worldCanvas;  // empty for an overlay canvas
    };
    enum class Kind { Down, Up, Click, BeginDrag, Drag, EndDrag };

    GameObject* Hit(Vector2 p) const;
    void ProcessPointer(const Pointer& p, GameObject* hit, int dragThreshold);
    void Release(const Pointer& p, GameObject* hit);
    void CancelPress();
    void Send(Kind kind, ObjectId target, const PointerEventData& data);
    PointerEventData Data(Vector2 position, Vector2 delta) const;

    std::vector<ObjectId> canvases_;
    std::vector<ObjectId> eventSystems_;  // in enable order; the last live one is current
    std::vector<HitItem> hitItems_;       // this frame's raycast targets, back to front
    bool primaryOver_ = false;
    bool mouseOver_ = false;
    std::vector<std::pair<int, bool>> touchOver_;
    std::vector<int> lastTouchIds_;
    ObjectId selected_;

    struct Press {
        bool active = false;
        int pointerId = kMousePointerId;
        ObjectId handler;  // the object the press belongs to; empty when nothing handles it
        Vector2 pressPosition;
        Vector2 lastPosition;
        bool dragging = false;
    } press_;
};

}  // namespace engine
