#pragma once

#include <cmath>

#include "engine/core/math/Ray.h"
#include "engine/core/math/Vector3.h"

namespace engine {

// Points p on the plane satisfy Dot(normal, p) + distance == 0.
struct Plane {
    Vector3 normal = Vector3::up;
    float distance = 0.0f;

    constexpr Plane() = default;
    Plane(const Vector3& inNormal, const Vector3& inPoint)
        : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}
    Plane(const Vector3& inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
    // Counter-clockwise a, b, c seen from the side the normal points to.
    Plane(const Vector3& a, const Vector3& b, const Vector3& c)
        : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

    float GetDistanceToPoint(const Vector3& p) const { return Vector3::Dot(normal, p) + distance; }
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.0f; }
    Vector3 ClosestPointOnPlane(const Vector3& p) const { return p - normal * GetDistanceToPoint(p); }
    Plane flipped() const { return Plane(-normal, -distance); }

    // True only for a hit in front of the origin. A parallel ray reports enter = 0;
    // a hit behind the origin reports its (negative) distance.
    bool Raycast(const Ray& ray, float& enter) const {
        const float along = Vector3::Dot(ray.direction, normal);
        const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
        // Both vectors are unit length, so this tolerance is relative.
        if (std::fabs(along) < 1e-6f) {
            enter = 0.0f;
            return false;
        }
        enter = toPlane / along;
        return enter > 0.0f;
    }
};

}  // namespace engine
