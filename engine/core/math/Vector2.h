/*
 * Provides 2D float arithmetic as a plain value type: the binary operators return new vectors,
 * while the compound assignments and Normalize write their result back into the object.
 * Length-based helpers build on sqrMagnitude, and both angle helpers build on Cross and Dot.
 * Conversion to and from Vector3 has to be spelled out; it drops z one way and sets it to 0 the
 * other.
 */
#pragma once

#include <cmath>
#include <ostream>
#include <stdexcept>

#include "engine/core/math/Mathf.h"
#include "engine/core/math/Vector3.h"

namespace engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    static constexpr float kNormalizeEpsilon = 1e-5f;

    // Only declared here because the struct is still incomplete at this point; the constexpr
    // definitions follow below it.
    static const Vector2 zero;
    static const Vector2 one;
    static const Vector2 up;
    static const Vector2 down;
    static const Vector2 left;
    static const Vector2 right;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Explicit both ways so mixed 2D/3D arithmetic never picks a conversion silently.
    constexpr explicit Vector2(const Vector3& v) : x(v.x), y(v.y) {}
    constexpr explicit operator Vector3() const { return {x, y, 0.0f}; }

    float& operator[](int i) {
        switch (i) {
            case 0: return x;
            case 1: return y;
            default: throw std::out_of_range("Vector2 index");
        }
    }
    // Casting const away reuses the switch above, and returning by value keeps the caller from
    // writing through the result.
    float operator[](int i) const { return const_cast<Vector2&>(*this)[i]; }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        const float m = magnitude();
        // A vector no longer than the epsilon gives zero instead of a meaningless or NaN direction
        // from dividing by almost nothing.
        return m > kNormalizeEpsilon ? Vector2(x / m, y / m) : Vector2();
    }
    void Normalize() { *this = normalized(); }

    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(const Vector2& o) { return *this = *this + o; }
    Vector2& operator-=(const Vector2& o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    Vector2& operator/=(float s) { return *this = *this / s; }
    // Compares exactly, so values that went through different arithmetic may differ by rounding;
    // Approximately takes a tolerance.
    constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2& o) const { return !(*this == o); }

    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    // z of the 3D cross product; positive when b is counter-clockwise from a.
    static constexpr float Cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }
    // Quarter turn counter-clockwise: (1, 0) becomes (0, 1).
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    static float Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 Min(const Vector2& a, const Vector2& b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static Vector2 Max(const Vector2& a, const Vector2& b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDelta) {
        const Vector2 delta = target - current;
        const float dist = delta.magnitude();
        // The zero test matters for a negative maxDelta, which moves away from the target: with
        // dist 0 the line below would divide by zero. From (0, 0) to (3, 4) with maxDelta 2, dist
        // is 5 and the step is 0.4 of delta, giving (1.2, 1.6).
        if (dist <= maxDelta || dist == 0.0f) return target;
        return current + delta * (maxDelta / dist);
    }
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
        const float sqr = v.sqrMagnitude();
        if (sqr <= maxLength * maxLength) return v;
        return v * (maxLength / std::sqrt(sqr));
    }
    static float Angle(const Vector2& from, const Vector2& to) {
        if (from.magnitude() <= kNormalizeEpsilon || to.magnitude() <= kNormalizeEpsilon) return 0.0f;
        // Cross and Dot carry the same length factor, so atan2 needs no normalised inputs; fabs
        // drops the turn direction, leaving 0 to 180 degrees.
        return std::fabs(std::atan2(Cross(from, to), Dot(from, to))) * Mathf::Rad2Deg;
    }
    // Counter-clockwise positive.
    static float SignedAngle(const Vector2& from, const Vector2& to) {
        return Angle(from, to) * Mathf::Sign(Cross(from, to));
    }
    static constexpr Vector2 Reflect(const Vector2& direction, const Vector2& normal) {
        // normal must have unit length. Direction (1, -1) against (0, 1) gives (1, 1), but against
        // (0, 2) it would give (1, 7).
        return direction - normal * (2.0f * Dot(normal, direction));
    }
};

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};

constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }

inline bool Approximately(const Vector2& a, const Vector2& b, float eps = 1e-5f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

inline std::ostream& operator<<(std::ostream& os, const Vector2& v) {
    return os << '(' << v.x << ", " << v.y << ')';
}

}  // namespace engine
