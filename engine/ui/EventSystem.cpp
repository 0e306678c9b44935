/*
 * Gives game code access to pointer and selection state that the UI system holds. Event systems
 * join it when enabled and leave when disabled, and queries are forwarded to it. The system is
 * looked up on each call; when there is none, queries return null or false and changes do nothing.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/reflection/TypeBuilder.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/internal/UiSystem.h"

namespace engine {

void EventSystem::Register() {
    RegisterType<EventSystem, Behaviour>("EventSystem", [](TypeBuilder<EventSystem>& t) {
        t.field("dragThreshold", &EventSystem::dragThreshold).disallowMultiple();
    });
}

EventSystem* EventSystem::current() {
    UiSystem* ui = UiSystem::Get();
    return ui ? ui->currentEventSystem() : nullptr;
}

// The answer comes from the shared UI system, not from this instance's own state.
bool EventSystem::IsPointerOverGameObject() const {
    UiSystem* ui = UiSystem::Get();
    return ui && ui->PrimaryOverUi();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    UiSystem* ui = UiSystem::Get();
    return ui && ui->PointerOverUi(pointerId);
}

// The selection is stored in the UI system too, so it does not belong to one event system.
GameObject* EventSystem::currentSelectedGameObject() const {
    UiSystem* ui = UiSystem::Get();
    return ui ? ui->selected() : nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    if (UiSystem* ui = UiSystem::Get()) ui->SetSelected(go);
}

void EventSystem::OnEnable() {
    if (UiSystem* ui = UiSystem::Get()) ui->AddEventSystem(this);
}

void EventSystem::OnDisable() {
    if (UiSystem* ui = UiSystem::Get()) ui->RemoveEventSystem(this);
}

// Exposes the trigger's press, click and drag events to reflection under their member names.
void EventTrigger::Register() {
    RegisterType<EventTrigger, Behaviour>("EventTrigger", [](TypeBuilder<EventTrigger>& t) {
        t.field("onPointerDown", &EventTrigger::onPointerDown)
            .field("onPointerUp", &EventTrigger::onPointerUp)
            .field("onPointerClick", &EventTrigger::onPointerClick)
            .field("onBeginDrag", &EventTrigger::onBeginDrag)
            .field("onDrag", &EventTrigger::onDrag)
            .field("onEndDrag", &EventTrigger::onEndDrag);
    });
}

}  // namespace engine
