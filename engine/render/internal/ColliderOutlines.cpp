/*
 * Turns colliders into camera-facing line strips appended to one mesh. Each enabled collider on an
 * active object is matched to a shape by dynamic_cast, and a pen carrying the view, the output
 * mesh and the colour draws its lines, arcs and boxes. Arcs and boxes all end in the same line
 * routine, so width and the skipping of degenerate segments are decided in one place.
 */
#include "engine/render/internal/ColliderOutlines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/physics/Collider.h"

namespace engine::gl {

namespace {

constexpr int kRingSegments = 24;
const Color kSolid(0.3f, 1.0f, 0.4f, 0.9f);
const Color kTrigger(1.0f, 0.85f, 0.2f, 0.9f);

struct Pen {
    const ViewPoint& view;
    StripMesh& out;
    Color color;

    // About two pixels wide at a usual field of view, near or far.
    float WidthAt(Vector3 p) const {
        // In perspective the width grows with distance: 10 units away gives 0.025, while anything
        // nearer than 1.6 units gets the 0.004 floor.
        return view.orthographic ? 0.03f : std::max(0.004f, 0.0025f * Vector3::Distance(view.eye, p));
    }
    void Line(Vector3 a, Vector3 b) const {
        // Ends closer than a millionth of a unit give no usable direction for a strip, so the
        // segment is dropped.
        if ((b - a).sqrMagnitude() < 1e-12f) return;
        AppendFacingStrip({{a, WidthAt(a), color, 0.0f}, {b, WidthAt(b), color, 1.0f}}, view, out);
    }
    // `from` to `to` radians of the circle of `radius` spanned by the unit axes u and v.
    void Arc(Vector3 centre, Vector3 u, Vector3 v, float radius, float from, float to) const {
        // Segments are shared out by angle: a full circle gets 24, a half circle 12, and a tiny
        // arc at least 2.
        const int n = std::max(2, static_cast<int>(std::ceil(kRingSegments * std::fabs(to - from) / (2.0f * Mathf::PI))));
        Vector3 prev = centre + (u * std::cos(from) + v * std::sin(from)) * radius;
        for (int i = 1; i <= n; ++i) {
            const float t = from + (to - from) * static_cast<float>(i) / static_cast<float>(n);
            const Vector3 next = centre + (u * std::cos(t) + v * std::sin(t)) * radius;
            Line(prev, next);
            prev = next;
        }
    }
    void Ring(Vector3 centre, Vector3 u, Vector3 v, float radius) const { Arc(centre, u, v, radius, 0.0f, 2.0f * Mathf::PI); }
    void Box(const Vector3 (&c)[8]) const {
        // Corner indices are bit patterns (bit 0 is x, bit 1 is y, bit 2 is z), and each edge
        // joins two corners that differ in one bit. Callers must fill the array in that order.
        static constexpr int edges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& e : edges) Line(c[e[0]], c[e[1]]);
    }
};

Vector3 AbsScale(const Transform* t) {
    const Vector3 s = t->lossyScale();
    return Vector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
}

void Outline(const Collider* c, const Pen& pen) {
    const Transform* t = c->transform();
    if (const auto* box = dynamic_cast<const BoxCollider*>(c)) {
        const Vector3 h = box->size() * 0.5f;
        Vector3 corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = t->TransformPoint(box->center() + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
        return pen.Box(corners);
    }
    // Box corners take rotation and scale from TransformPoint; the round shapes below are built
    // from world axes, so scale is applied by hand.
    const Vector3 s = AbsScale(t);
    const Vector3 axes[3] = {t->right(), t->up(), t->forward()};
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
        const Vector3 centre = t->TransformPoint(sphere->center());
        // The largest axis scale is used, so a sphere under uneven scale stays a sphere.
        const float r = sphere->radius() * std::max({s.x, s.y, s.z});
        pen.Ring(centre, axes[0], axes[1], r);
        pen.Ring(centre, axes[1], axes[2], r);
        pen.Ring(centre, axes[2], axes[0], r);
        return;
    }
    if (const auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
        const int axis = std::clamp(cap->direction(), 0, 2);
        const Vector3 along = axes[axis], u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
        const float r = cap->radius() * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        // Half the straight part, without the caps: height 2 and radius 0.5 at scale 1 give 1 -
        // 0.5 = 0.5. A capsule shorter than its two caps clamps to 0 and is drawn as a sphere.
        const float half = std::max(0.0f, cap->height() * s[axis] * 0.5f - r);
        const Vector3 centre = t->TransformPoint(cap->center());
        for (float end : {1.0f, -1.0f}) {
            const Vector3 e = centre + along * (half * end);
            pen.Ring(e, u, v, r);
            // Multiplying the axis by `end` turns each half circle outwards, so the two caps bulge
            // away from each other.
            pen.Arc(e, u, along * end, r, 0.0f, Mathf::PI);
            pen.Arc(e, v, along * end, r, 0.0f, Mathf::PI);
        }
        for (const Vector3& side : {u, -u, v, -v}) pen.Line(centre + side * r + along * half, centre + side * r - along * half);
        return;
    }
    // Other collider types end here. The corners come straight from the bounds, with no transform
    // applied, in the bit order that Box expects.
    const Bounds b = c->bounds();
    const Vector3 lo = b.min(), hi = b.max();
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = Vector3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    pen.Box(corners);
}

}  // namespace

void AppendColliderOutlines(const ViewPoint& view, StripMesh& out) {
    for (const Collider* c : Object::FindObjectsOfType<Collider>()) {
        if (!c->enabled() || !c->gameObject()->activeInHierarchy()) continue;
        Outline(c, Pen{view, out, c->isTrigger() ? kTrigger : kSolid});
    }
}

}  // namespace engine::gl
