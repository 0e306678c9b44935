#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
struct PointerEventData;
}  // namespace engine

namespace zorvan {

class RecordPositionOverTime;

// The on-screen handle of one hand: dragging it pulls the hand target along (through the
// target's position constraint) and records the path; letting go ends the recording.
class IKControlPoint : public engine::Behaviour {
public:
    engine::Ref<RecordPositionOverTime> rec;

    // Bound to the element's drag event in the scene; the event itself is not needed.
    void OnDrag(const engine::PointerEventData& data);
    void OnDrag();
    // Bound to the release event.
    void OnRelease();

    void Start() override;

    static void Register();

private:
    engine::Ref<engine::RectTransform> rectTransform;
};

}  // namespace zorvan
