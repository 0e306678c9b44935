/*
 * Moves a screen handle to the pointer's world position during a drag and asks the recorder for a
 * sample each time. Release pushes the recorder's clock past its limit and calls it once more.
 */
#include "Scripts/Features/IKControlPoint.h"

#include "Scripts/Features/RecordPositionOverTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Camera.h"

using namespace engine;

namespace zorvan {

void IKControlPoint::Start() {
    if (!rectTransform) rectTransform = GetComponent<RectTransform>();
}

void IKControlPoint::OnDrag(const PointerEventData&) { OnDrag(); }

void IKControlPoint::OnDrag() {
    const Vector3 pointer = Input::mousePosition();
    Vector3 world;
    // When the pointer has no point on the handle's plane, the handle stays put, but the sample
    // below is still requested.
    if (rectTransform->ScreenPointToWorldPoint(Vector2(pointer.x, pointer.y), Camera::main(), &world))
        rectTransform->set_position(world);
    rec->Record();
}

void IKControlPoint::OnRelease() {
    // Past the budget, so this Record ends the recording.
    rec->timeSpent = rec->timeToRecord + 1.0f;
    rec->Record();
}

void IKControlPoint::Register() {
    RegisterType<IKControlPoint, Behaviour>("IKControlPoint", [](TypeBuilder<IKControlPoint>& t) {
        // OnDrag has two overloads, so the cast in this chain picks the one without arguments.
        t.field("rec", &IKControlPoint::rec)
            .op("OnDrag", static_cast<void (IKControlPoint::*)()>(&IKControlPoint::OnDrag))
            .op("OnRelease", &IKControlPoint::OnRelease);
    });
}

}  // namespace zorvan
