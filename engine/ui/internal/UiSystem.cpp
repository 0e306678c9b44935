/*
 * Turns the mouse or the first touch into down, drag, up and click calls on UI handlers, and keeps
 * track of canvases, event systems and the selected object. OnInput rebuilds the hit list from the
 * current layout, records which pointers are over UI, then hands one pointer to ProcessPointer.
 * That advances the single press held in press_ and delivers through Send. Objects are remembered
 * by id and looked up again with Live at each use, because a handler may destroy them between two
 * steps.
 */
#include "engine/ui/internal/UiSystem.h"

#include <algorithm>

#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Plane.h"
#include "engine/input/InputState.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/view/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/internal/UiLayout.h"

namespace engine {

namespace {

// Gives null when the id finds nothing, when the object is not a T, or when it is a component
// already marked destroyed.
template <class T>
T* Live(ObjectId id) {
    auto* o = dynamic_cast<T*>(detail::FindObject(id));
    if constexpr (std::is_base_of_v<Component, T>) {
        if (o && o->destroyed()) return nullptr;
    }
    return o;
}

void AddOnce(std::vector<ObjectId>& list, ObjectId id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

bool Listening(const Component* c) {
    if (c->destroyed() || !dynamic_cast<const PointerHandler*>(c)) return false;
    if (auto* b = dynamic_cast<const Behaviour*>(c)) return b->isActiveAndEnabled();
    // A handler that is not a Behaviour has no enabled state to ask for, so its object being
    // active is enough.
    return c->gameObject()->activeInHierarchy();
}

// The nearest object, from the hit upwards, with a handler that is listening.
GameObject* HandlerOf(GameObject* hit) {
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        for (auto& c : go->components())
            if (Listening(c.get())) return go;
    }
    return nullptr;
}

// Scene order: live scenes in load order, then sibling indices from the root down.
std::vector<int> HierarchyKey(const GameObject* go, const std::vector<int>& scenes) {
    // Collected from the object upwards and then reversed: the third child of the second root in
    // the first scene gets {0, 1, 2}. Compared element by element, a parent sorts before its
    // children.
    std::vector<int> key;
    const Transform* t = go->transform();
    for (; t->parent(); t = t->parent()) key.push_back(t->GetSiblingIndex());
    key.push_back(t->GetSiblingIndex());
    // A scene missing from the list gets the list's size as its index and so sorts after the live
    // ones.
    auto it = std::find(scenes.begin(), scenes.end(), t->gameObject()->sceneHandle());
    key.push_back(static_cast<int>(it - scenes.begin()));
    std::reverse(key.begin(), key.end());
    return key;
}

// The nearest object, from the hit upwards, that a press selects.
GameObject* SelectableOf(GameObject* hit) {
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        // A button that is not interactable is passed over, and the search continues with its
        // parents.
        if (const Button* b = go->GetComponent<Button>(); b && b->IsInteractable()) return go;
        if (const Slider* sl = go->GetComponent<Slider>(); sl && sl->isActiveAndEnabled()) return go;
    }
    return nullptr;
}

// Where a screen point meets a world-space canvas's plane, in the canvas's own units.
std::optional<Vector2> OnCanvasPlane(const Canvas* canvas, Vector2 screen) {
    // The canvas's own camera takes precedence over the main one. With neither there is no ray to
    // cast, so the canvas cannot be hit.
    const Camera* cam = canvas->worldCamera ? canvas->worldCamera.get() : Camera::main();
    if (!cam) return std::nullopt;
    const Transform* ct = canvas->transform();
    const Ray ray = cam->ScreenPointToRay(Vector3(screen.x, screen.y, 0.0f));
    const Plane plane(ct->forward(), ct->position());
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter)) return std::nullopt;
    const Vector3 p = ct->InverseTransformPoint(ray.GetPoint(enter));
    return Vector2(p.x, p.y);
}

const char* HookName(int kind) {
    // The order must match Kind, whose value Send casts to the index.
    static const char* names[] = {"OnPointerDown", "OnPointerUp", "OnPointerClick", "OnBeginDrag", "OnDrag", "OnEndDrag"};
    return names[kind];
}

}  // namespace

UiSystem* UiSystem::Get() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->module<UiSystem>() : nullptr;
}

void UiSystem::AddCanvas(Canvas* c) { AddOnce(canvases_, c->GetInstanceID()); }
void UiSystem::RemoveCanvas(Canvas* c) { std::erase(canvases_, c->GetInstanceID()); }

std::vector<Canvas*> UiSystem::RootCanvases() const {
    struct Entry {
        Canvas* canvas;
        std::vector<int> key;
    };
    std::vector<Entry> entries;
    const std::vector<int> scenes = Runtime::current().world().liveScenes();
    // Ids that no longer lead to an enabled root canvas are skipped here, not removed.
    for (ObjectId id : canvases_) {
        Canvas* c = Live<Canvas>(id);
        if (c && c->isActiveAndEnabled() && c->isRootCanvas()) entries.push_back({c, HierarchyKey(c->gameObject(), scenes)});
    }
    // Lower sortingOrder comes first and so lies further back; ties follow the hierarchy. The keys
    // are built before sorting so that each is worked out once per canvas.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.key < b.key;
    });
    std::vector<Canvas*> out;
    out.reserve(entries.size());
    for (auto& e : entries) out.push_back(e.canvas);
    return out;
}

void UiSystem::AddEventSystem(EventSystem* e) {
    // Removing the id first moves an event system that is added again to the end, where
    // currentEventSystem starts looking. The latest one added that is still enabled wins.
    std::erase(eventSystems_, e->GetInstanceID());
    eventSystems_.push_back(e->GetInstanceID());
}
void UiSystem::RemoveEventSystem(EventSystem* e) { std::erase(eventSystems_, e->GetInstanceID()); }

EventSystem* UiSystem::currentEventSystem() const {
    for (auto it = eventSystems_.rbegin(); it != eventSystems_.rend(); ++it)
        if (EventSystem* e = Live<EventSystem>(*it); e && e->isActiveAndEnabled()) return e;
    return nullptr;
}

// Answers from what the last OnInput recorded; a touch id that is not in that record counts as not
// over the UI.
bool UiSystem::PointerOverUi(int pointerId) const {
    if (pointerId == kMousePointerId) return mouseOver_;
    for (auto& [id, over] : touchOver_)
        if (id == pointerId) return over;
    return false;
}

GameObject* UiSystem::pressTarget() const { return press_.active ? Live<GameObject>(press_.handler) : nullptr; }

GameObject* UiSystem::selected() const {
    GameObject* go = Live<GameObject>(selected_);
    // An inactive object is reported as no selection, but its id is kept, so it is selected again
    // once it is active.
    return go && go->activeInHierarchy() ? go : nullptr;
}

void UiSystem::SetSelected(GameObject* go) { selected_ = go ? go->GetInstanceID() : ObjectId{}; }

void UiSystem::OnShutdown() {
    canvases_.clear();
    eventSystems_.clear();
    hitItems_.clear();
    touchOver_.clear();
    lastTouchIds_.clear();
    // The press is dropped without CancelPress, so handlers get no up event during shutdown.
    press_ = {};
    selected_ = {};
    primaryOver_ = mouseOver_ = false;
}

GameObject* UiSystem::Hit(Vector2 p) const {
    // Overlay canvases cover the 3D view, so they answer before any world-space canvas.
    for (auto it = hitItems_.rbegin(); it != hitItems_.rend(); ++it)
        if (!it->worldCanvas && it->rect.Contains(p)) return Live<GameObject>(it->object);
    // World rectangles are in their canvas's units, so the pointer is projected onto each canvas's
    // plane before the test. Among overlapping ones the later in drawing order wins.
    for (auto it = hitItems_.rbegin(); it != hitItems_.rend(); ++it) {
        if (!it->worldCanvas) continue;
        const Canvas* canvas = Live<Canvas>(it->worldCanvas);
        if (!canvas) continue;
        const auto at = OnCanvasPlane(canvas, p);
        if (at && it->rect.Contains(*at)) return Live<GameObject>(it->object);
    }
    return nullptr;
}

void UiSystem::OnInput() {
    InputState* input = Runtime::current().module<InputState>();
    EventSystem* es = currentEventSystem();
    if (!es || !input) {
        // Losing the event system or the input in the middle of a press still gives the handler
        // its up event, and an end of drag if one had begun.
        if (press_.active) CancelPress();
        hitItems_.clear();
        touchOver_.clear();
        lastTouchIds_.clear();
        primaryOver_ = mouseOver_ = false;
        return;
    }

    // One hit test per pointer, before any handler runs, so every answer this frame agrees.
    hitItems_.clear();
    for (const UiDrawItem& d : CollectUiGraphics()) {
        if (!d.graphic->raycastTarget) continue;
        const bool world = d.canvas->renderMode == RenderMode::WorldSpace;
        // A non-empty canvas id tells Hit that the rectangle is in canvas units; an empty one
        // means screen pixels.
        hitItems_.push_back({d.graphic->gameObject()->GetInstanceID(), d.rect, world ? d.canvas->GetInstanceID() : ObjectId{}});
    }

    mouseOver_ = Hit(input->mousePosition()) != nullptr;
    touchOver_.clear();
    for (const Touch& t : input->touches()) touchOver_.emplace_back(t.fingerId, Hit(t.position) != nullptr);

    Pointer p;
    const auto& touches = input->touches();
    // Touches take precedence over the mouse, and just the first touch drives events; the others
    // count for touchOver_ alone.
    if (!touches.empty()) {
        const Touch& t = touches.front();
        const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // A touch that began and ended between two frames is seen only as ended.
        const bool seenBefore = std::find(lastTouchIds_.begin(), lastTouchIds_.end(), t.fingerId) != lastTouchIds_.end();
        p.id = t.fingerId;
        p.position = t.position;
        // A quick tap seen first as Ended sets both down and up, so ProcessPointer runs the press
        // and the release in one call.
        p.down = t.phase == TouchPhase::Began || (ended && !seenBefore);
        p.up = ended;
        p.canceled = t.phase == TouchPhase::Canceled;
    } else {
        p.position = input->mousePosition();
        p.down = input->buttonDown(0);
        p.up = input->buttonUp(0);
    }
    // Replaced after the seenBefore test, which needs the previous frame's ids. Finished touches
    // are left out, so a finger id that is used again counts as new.
    lastTouchIds_.clear();
    for (const Touch& t : touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) lastTouchIds_.push_back(t.fingerId);

    GameObject* hit = Hit(p.position);
    primaryOver_ = hit != nullptr;
    ProcessPointer(p, hit, es->dragThreshold);
}

// Takes the press position and pointer id from press_, so callers that reset press_ must build
// their data first.
PointerEventData UiSystem::Data(Vector2 position, Vector2 delta) const {
    PointerEventData d;
    d.position = position;
    d.delta = delta;
    d.pressPosition = press_.pressPosition;
    d.pointerId = press_.pointerId;
    return d;
}

void UiSystem::ProcessPointer(const Pointer& p, GameObject* hit, int dragThreshold) {
    // Handlers may destroy anything; hold the hit by handle from here on.
    const ObjectId hitId = hit ? hit->GetInstanceID() : ObjectId{};
    // When a different pointer takes over, such as a touch after the mouse, the old press ends
    // without a click.
    if (press_.active && press_.pointerId != p.id) CancelPress();
    if (p.down) {
        if (press_.active) CancelPress();
        press_ = {};
        press_.active = true;
        press_.pointerId = p.id;
        press_.pressPosition = press_.lastPosition = p.position;
        // Pressing something that cannot be selected clears the selection. This happens before the
        // down event, so a selection made by a handler stands.
        SetSelected(SelectableOf(hit));
        // A press over no handler stays active with an empty handler id, so releasing it over a
        // button later does not count as a click.
        if (GameObject* h = HandlerOf(hit)) press_.handler = h->GetInstanceID();
        Send(Kind::Down, press_.handler, Data(p.position, Vector2::zero));
    }
    if (!press_.active) return;

    const Vector2 delta = p.position - press_.lastPosition;
    press_.lastPosition = p.position;
    if (delta != Vector2::zero) {
        // Distance is measured from the press, so slow movement adds up over frames. With
        // threshold 10, an offset of (6, 8) gives 100 >= 100 and starts the drag. A negative
        // threshold counts as 0, where the first movement is enough.
        const float threshold = static_cast<float>(std::max(dragThreshold, 0));
        if (!press_.dragging && (p.position - press_.pressPosition).sqrMagnitude() >= threshold * threshold) {
            press_.dragging = true;
            Send(Kind::BeginDrag, press_.handler, Data(p.position, delta));
        }
        // The frame that begins a drag also sends its first drag event, with the same delta.
        if (press_.dragging) Send(Kind::Drag, press_.handler, Data(p.position, delta));
    }
    // Looked up again because the handlers called above may have destroyed the object that was
    // hit.
    if (p.up) Release(p, Live<GameObject>(hitId));
}

void UiSystem::Release(const Pointer& p, GameObject* hit) {
    const PointerEventData d = Data(p.position, Vector2::zero);
    // The press is copied and cleared before anything is sent, so handlers already see
    // pressTarget() as null, and a press state they cause is not overwritten afterwards.
    const Press was = press_;
    press_ = {};
    Send(Kind::Up, was.handler, d);
    if (!p.canceled && was.handler) {
        // Searched after the up event, so a handler that turned itself off there can lose the
        // click. Having dragged does not rule a click out, as long as the release finds the same
        // object.
        GameObject* h = HandlerOf(hit);
        if (h && h->GetInstanceID() == was.handler) Send(Kind::Click, was.handler, d);
    }
    if (was.dragging) Send(Kind::EndDrag, was.handler, d);
}

void UiSystem::CancelPress() {
    // No current pointer position is passed in, so the last one recorded for this press is used.
    const PointerEventData d = Data(press_.lastPosition, Vector2::zero);
    const Press was = press_;
    press_ = {};
    Send(Kind::Up, was.handler, d);
    if (was.dragging) Send(Kind::EndDrag, was.handler, d);
}

void UiSystem::Send(Kind kind, ObjectId target, const PointerEventData& data) {
    GameObject* go = Live<GameObject>(target);
    if (!go || !go->activeInHierarchy()) return;
    // The ids are gathered first because a handler may add or remove components, which would upset
    // a loop over the object's own list.
    std::vector<ObjectId> receivers;
    for (auto& c : go->components())
        if (Listening(c.get())) receivers.push_back(c->GetInstanceID());
    for (ObjectId id : receivers) {
        Component* c = Live<Component>(id);
        if (!c || !Listening(c)) continue;  // an earlier handler turned it off
        // Listening has just confirmed that the component is a PointerHandler, so this cast
        // succeeds.
        auto* h = dynamic_cast<PointerHandler*>(c);
        CallGuarded(c, HookName(static_cast<int>(kind)), [&] {
            switch (kind) {
                case Kind::Down: h->OnPointerDown(data); break;
                case Kind::Up: h->OnPointerUp(data); break;
                case Kind::Click: h->OnPointerClick(data); break;
                case Kind::BeginDrag: h->OnBeginDrag(data); break;
                case Kind::Drag: h->OnDrag(data); break;
                case Kind::EndDrag: h->OnEndDrag(data); break;
            }
        });
    }
}

}  // namespace engine
