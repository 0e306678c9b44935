/*
 * Works with axis-aligned boxes: testing points and overlap, growing, and measuring distance. Only
 * centre and half-size are stored; the corner-based methods derive min and max from them, and
 * Encapsulate writes the grown corners back through SetMinMax.
 */
#pragma once

#include "engine/core/math/Vector3.h"

namespace engine {

// Axis-aligned box stored as centre and half-size; the constructor takes the full size.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}
    static constexpr Bounds FromMinMax(const Vector3& mn, const Vector3& mx) { return Bounds((mn + mx) * 0.5f, mx - mn); }

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    void SetMinMax(const Vector3& mn, const Vector3& mx) {
        // Set before center, which uses it: corners 2 and 6 on an axis give extents 2, then centre
        // 4.
        extents = (mx - mn) * 0.5f;
        center = mn + extents;
    }

    // Faces count as inside.
    bool Contains(const Vector3& p) const {
        const Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // Touching boxes intersect.
    bool Intersects(const Bounds& o) const {
        const Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    // Each axis grows only as far as the point needs, so a point inside adds nothing.
    void Encapsulate(const Vector3& p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    void Encapsulate(const Bounds& o) {
        SetMinMax(Vector3::Min(min(), o.min()), Vector3::Max(max(), o.max()));
    }
    // The amount is added to the full size, half on each side: size 2 expanded by 1 gives 3. A
    // negative amount shrinks the box.
    void Expand(float amount) { extents += Vector3::one * (amount * 0.5f); }
    // The point itself when inside.
    Vector3 ClosestPoint(const Vector3& p) const { return Vector3::Min(Vector3::Max(p, min()), max()); }
    // Zero inside the box. On one axis, a box from -1 to 1 and a point at 3 give 4.
    float SqrDistance(const Vector3& p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }

    constexpr bool operator==(const Bounds& o) const { return center == o.center && extents == o.extents; }
    constexpr bool operator!=(const Bounds& o) const { return !(*this == o); }
};

}  // namespace engine
