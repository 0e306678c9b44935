/*
 * Converts points between the screen, a canvas's plane, world space and an element's own space,
 * and moves elements by rewriting anchoredPosition. Each query asks FrameOf for a freshly laid-out
 * frame, so results follow the current field values and no layout is cached here. A world-space
 * canvas is reached through its Transform and a ray from the camera; for other canvases, world x
 * and y are simply screen pixels.
 */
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

// Undoes screen = origin + scale * local. With origin (960, 540) and scale (2, 2), the screen
// point (1000, 500) becomes (20, -20).
bool RectTransform::ScreenPointToLocalPoint(Vector2 screen, const Camera* camera, Vector2* local) const {
    const auto f = FrameOf(gameObject());
    // A zero scale flattens the element, so the division below would have no answer; the call
    // fails before writing to `local`.
    if (!f || f->scale.x == 0.0f || f->scale.y == 0.0f) return false;
    Vector2 onCanvas = screen;
    if (f->canvas->renderMode == RenderMode::WorldSpace) {
        if (!camera) return false;
        const Transform* ct = f->canvas->transform();
        const Ray ray = camera->ScreenPointToRay(Vector3(screen.x, screen.y, 0.0f));
        // The canvas's plane passes through its position and faces along its forward axis. `enter`
        // is the distance along the ray to that plane, and InverseTransformPoint turns the hit
        // into canvas units, where z is dropped.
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
bool IsWorldCanvas(const UiFrame& f) { return f.canvas->renderMode == RenderMode::WorldSpace; }

// A point of the canvas's plane (screen pixels for an overlay canvas) in world space, and back.
Vector3 PlaneToWorld(const UiFrame& f, Vector2 p) {
    return IsWorldCanvas(f) ? f.canvas->transform()->TransformPoint(Vector3(p.x, p.y, 0.0f)) : Vector3(p.x, p.y, 0.0f);
}
Vector2 WorldToPlane(const UiFrame& f, Vector3 w) {
    if (!IsWorldCanvas(f)) return Vector2(w.x, w.y);
    const Vector3 p = f.canvas->transform()->InverseTransformPoint(w);
    return Vector2(p.x, p.y);
}
}  // namespace

// Needs no division by the element's scale, so unlike ScreenPointToLocalPoint it still answers for
// an element scaled to zero.
bool RectTransform::ScreenPointToWorldPoint(Vector2 screen, const Camera* camera, Vector3* world) const {
    const auto f = FrameOf(gameObject());
    if (!f) return false;
    if (!IsWorldCanvas(*f)) {
        if (world) *world = Vector3(screen.x, screen.y, 0.0f);
        return true;
    }
    if (!camera) return false;
    const Transform* ct = f->canvas->transform();
    const Ray ray = camera->ScreenPointToRay(Vector3(screen.x, screen.y, 0.0f));
    const Plane plane(ct->forward(), ct->position());
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter)) return false;
    if (world) *world = ray.GetPoint(enter);
    return true;
}

// The frame's origin is where the pivot was laid out, so the answer is right even before the
// Transforms have been synced. Outside a canvas the Transform answers instead.
Vector3 RectTransform::position() const {
    const auto f = FrameOf(gameObject());
    return f ? PlaneToWorld(*f, f->origin) : transform()->position();
}

void RectTransform::set_position(Vector3 world) {
    const auto f = FrameOf(gameObject());
    if (!f) return transform()->set_position(world);
    const Transform* parent = transform()->parent();
    // The new place has to be expressed in the parent's space, because that is what
    // anchoredPosition is relative to.
    const auto pf = parent ? FrameOf(parent->gameObject()) : std::nullopt;
    if (!pf) {
        // The canvas itself: a world-space one is placed by its Transform, an overlay covers the screen.
        if (IsWorldCanvas(*f)) transform()->set_position(world);
        return;
    }
    // A parent scaled to zero maps all its points to one place, so no anchoredPosition could reach
    // `world`; the element stays where it is.
    if (pf->scale.x == 0.0f || pf->scale.y == 0.0f) return;
    const Vector2 q = WorldToPlane(*f, world);
    // With the parent's origin at (100, 100) and scale 2, a plane point (140, 80) becomes the
    // local point (20, -10).
    set_localPoint(Vector2((q.x - pf->origin.x) / pf->scale.x, (q.y - pf->origin.y) / pf->scale.y));
    // Brings the Transforms of this element and those under it up to date at once, instead of
    // leaving them stale until UiPlacement's late-frame pass.
    if (IsWorldCanvas(*f)) SyncWorldCanvasTransforms(gameObject());
}

namespace {
// Where anchoredPosition (0, 0) puts the pivot in the parent's space.
bool AnchorPoint(const RectTransform& rt, Vector2* at) {
    const Transform* parent = rt.transform()->parent();
    const auto pf = parent ? FrameOf(parent->gameObject()) : std::nullopt;
    if (!pf) return false;
    const Vector2 pmin = pf->rect.position();
    const Vector2 psize = pf->rect.size();
    // For a parent rectangle from (-100, -50) of size (200, 100), both anchors at (1, 1) give
    // (100, 50). Anchors (0, 0) and (1, 1) with a centred pivot give (0, 0).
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
    // The inverse of localPoint: the anchors' share is taken off, so reading the point back gives
    // the same place until the anchors, pivot or parent rectangle change.
    anchoredPosition = AnchorPoint(*this, &at) ? point - at : point;
}

}  // namespace engine
