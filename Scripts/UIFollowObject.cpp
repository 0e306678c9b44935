/*
 * Projects the objective through the main camera in each physics step and places the marker at the
 * resulting screen point, by its RectTransform if it has one and by its plain transform otherwise.
 */
#include "Scripts/UIFollowObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Camera.h"

using namespace engine;

namespace zorvan {

void UIFollowObject::FixedUpdate() {
    Camera* cam = Camera::main();
    // With no main camera there is nothing to project through, so the marker keeps its last place.
    if (!cam) return;
    const Vector3 screen = cam->WorldToScreenPoint(objective->transform()->position());
    // On an overlay canvas a marker's world is the screen, in pixels.
    if (auto* rect = objectiveImage->GetComponent<RectTransform>())
        rect->set_position(screen);
    else
        objectiveImage->transform()->set_position(screen);
}

void UIFollowObject::Register() {
    RegisterType<UIFollowObject, Behaviour>("UIFollowObject", [](TypeBuilder<UIFollowObject>& t) {
        t.field("objective", &UIFollowObject::objective).field("objectiveImage", &UIFollowObject::objectiveImage);
    });
}

}  // namespace zorvan
