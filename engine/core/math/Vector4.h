/*
 * Carries four floats, with arithmetic, length and interpolation treating w exactly like x, y and
 * z. It connects to Vector3 through a constructor that appends w and through xyz, which leaves it
 * out, and it reaches Mathf through Vector3.h.
 */
#pragma once

#include <cmath>
#include <ostream>
#include <stdexcept>

#include "engine/core/math/Vector3.h"

namespace engine {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    static constexpr float kNormalizeEpsilon = 1e-5f;
    static const Vector4 zero;
    static const Vector4 one;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    // w is dropped without dividing by it, so (2, 4, 6, 2) gives (2, 4, 6), not (1, 2, 3).
    constexpr Vector3 xyz() const { return {x, y, z}; }

    float& operator[](int i) {
        switch (i) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            case 3: return w;
            default: throw std::out_of_range("Vector4 index");
        }
    }
    float operator[](int i) const { return const_cast<Vector4&>(*this)[i]; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector4 normalized() const {
        const float m = magnitude();
        // w counts towards the length: (0, 0, 3, 4) has length 5 and becomes (0, 0, 0.6, 0.8). At
        // or below the epsilon the result is zero.
        return m > kNormalizeEpsilon ? *this / m : Vector4();
    }

    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(const Vector4& o) const { return !(*this == o); }

    // With a plane's unit normal and offset in a, and a point with w 1 in b, this is the signed
    // distance: (0, 1, 0, -2) with (5, 3, 7, 1) gives 3 - 2 = 1.
    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) { return a + (b - a) * t; }
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
};

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

constexpr Vector4 operator*(float s, const Vector4& v) { return v * s; }

// A NaN component in either vector fails its comparison, so the result is false.
inline bool Approximately(const Vector4& a, const Vector4& b, float eps = 1e-5f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps &&
           std::fabs(a.w - b.w) <= eps;
}

inline std::ostream& operator<<(std::ostream& os, const Vector4& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

}  // namespace engine
