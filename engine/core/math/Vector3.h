/*
 * Supplies the 3D float vector that rays and meshes use for positions and directions, and that
 * Vector2 and Vector4 convert to and from. Values are plain and mutable; arithmetic returns new
 * vectors, except for Normalize and the compound assignments, which change the object. Cross and
 * Dot feed the angle functions, Dot feeds projection and reflection, and the directional constants
 * put right on +x, up on +y and forward on +z.
 */
#pragma once

#include <cmath>
#include <ostream>
#include <stdexcept>

#include "engine/core/math/Mathf.h"

namespace engine {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Below this length a vector has no usable direction; normalized() returns zero for it.
    static constexpr float kNormalizeEpsilon = 1e-5f;

    static const Vector3 zero;
    static const Vector3 one;
    static const Vector3 up;
    static const Vector3 down;
    static const Vector3 left;
    static const Vector3 right;
    static const Vector3 forward;
    static const Vector3 back;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Indices outside 0 to 2 throw; the switch names each field, so nothing relies on the three
    // members being laid out as an array.
    float& operator[](int i) {
        switch (i) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            default: throw std::out_of_range("Vector3 index");
        }
    }
    float operator[](int i) const { return const_cast<Vector3&>(*this)[i]; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector3 normalized() const {
        const float m = magnitude();
        return m > kNormalizeEpsilon ? Vector3(x / m, y / m, z / m) : Vector3();
    }
    void Normalize() { *this = normalized(); }

    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }

    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: swapping a and b negates the result. Right crossed with up is forward: (1, 0,
    // 0) and (0, 1, 0) give (0, 0, 1).
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Min(const Vector3& a, const Vector3& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static Vector3 Max(const Vector3& a, const Vector3& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    // Clamping t keeps the result between a and b. The unclamped form extrapolates: from 2 to 6
    // with t 1.5 it gives 8, where this one gives 6.
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
        const Vector3 delta = target - current;
        const float dist = delta.magnitude();
        if (dist <= maxDelta || dist == 0.0f) return target;
        return current + delta * (maxDelta / dist);
    }

    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        const float sqr = v.sqrMagnitude();
        // Comparing squares saves the square root for vectors already short enough, and a zero
        // vector returns here before the division. For (0, 6, 8) and maxLength 5, 100 exceeds 25
        // and the factor 0.5 gives (0, 3, 4).
        if (sqr <= maxLength * maxLength) return v;
        return v * (maxLength / std::sqrt(sqr));
    }

    // Unsigned, in degrees. atan2 keeps small angles accurate where acos of a dot would not.
    static float Angle(const Vector3& from, const Vector3& to) {
        if (from.magnitude() <= kNormalizeEpsilon || to.magnitude() <= kNormalizeEpsilon) return 0.0f;
        return std::atan2(Cross(from, to).magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
    }
    // Sign follows the right-hand rule about axis.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        // Turning from right to up gives +90 about forward and -90 about back; only the sign of
        // the dot is used, so axis needs no unit length.
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }

    static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        const float sqr = onNormal.sqrMagnitude();
        if (sqr < kNormalizeEpsilon * kNormalizeEpsilon) return Vector3();
        // Dividing by the squared length means onNormal need not be normalised: (3, 4, 0) onto (2,
        // 0, 0) is 6 / 4 = 1.5 times (2, 0, 0), so (3, 0, 0).
        return onNormal * (Dot(v, onNormal) / sqr);
    }
    // Subtracts the part of v along the normal. For a near-zero normal Project returns zero, so v
    // comes back unchanged.
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }
    static constexpr Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
        return direction - normal * (2.0f * Dot(normal, direction));
    }
};

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};

constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

// The tolerance is absolute and per component, so near 1000, where neighbouring floats are about
// 6e-5 apart, the default eps amounts to exact equality.
inline bool Approximately(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

inline std::ostream& operator<<(std::ostream& os, const Vector3& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace engine
