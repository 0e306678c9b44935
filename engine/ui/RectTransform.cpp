#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Plane.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/internal/UiLayout.h"
#include "engine/view/Camera.h"

namespace engine {

void RectTransform::Register() {
    RegisterType<RectTransform, Component>("RectTransform", [](TypeBuilder<RectTransform>& t) {
        t.field("anchorMin", &RectTransform::anchorMin)
            .field("anchorMax", &RectTransform::anchorMax)
            .field("pivot", &RectTransform::pivot)
            .field("anchoredPosition", &RectTransform::anchoredPosition)
            .field("sizeDelta", &RectTransform::sizeDelta)
            .disallowMultiple();
    });
}

Rect RectTransform::localRect() const {
    const auto f = FrameOf(gameObject());
    return f ? f->rect : Rect();
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screen, const Camera* camera, Vector2* local) const {
    const auto f = FrameOf(gameObject());
    if (!f || f->scale.x == 0.0f || f->scale.y == 0.0f) return false;
    Vector2 onCanvas = screen;
    if (f->canvas->renderMode == RenderMode::WorldSpace) {
        if (!camera) return false;
        const Transform* ct = f->canvas->transform();
        const Ray ray = camera->ScreenPointToRay(Vector3(screen.x, screen.y, 0.0f));
        const Plane plane(ct->forward(), ct->position());
        float enter = 0.0f;
        if (!plane.Raycast(ray, enter)) return false;
        const Vector3 p = ct->InverseTransformPoint(ray.GetPoint(enter));
        onCanvas = Vector2(p.x, p.y);
    }
    if (local) *local = Vector2((onCanvas.x - f->origin.x) / f->scale.x, (onCanvas.y - f->origin.y) / f->scale.y);
    return true;
}

namespace {
// Where anchoredPosition (0, 0) puts the pivot in the parent's space.
bool AnchorPoint(const RectTransform& rt, Vector2* at) {
    const Transform* parent = rt.transform()->parent();
    const auto pf = parent ? FrameOf(parent->gameObject()) : std::nullopt;
    if (!pf) return false;
    const Vector2 pmin = pf->rect.position();
    const Vector2 psize = pf->rect.size();
    const Vector2 amin = pmin + Vector2::Scale(rt.anchorMin, psize);
    const Vector2 amax = pmin + Vector2::Scale(rt.anchorMax, psize);
    *at = amin + Vector2::Scale(amax - amin, rt.pivot);
    return true;
}
}  // namespace

Vector2 RectTransform::localPoint() const {
    Vector2 at;
    return AnchorPoint(*this, &at) ? at + anchoredPosition : anchoredPosition;
}

void RectTransform::set_localPoint(Vector2 point) {
    Vector2 at;
    anchoredPosition = AnchorPoint(*this, &at) ? point - at : point;
}

}  // namespace engine
