#pragma once

#include <cmath>
#include <ostream>

#include "engine/core/math/Vector3.h"

namespace engine {

// Hamilton unit quaternion. Default-constructed value is the identity rotation.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    static const Quaternion identity;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    constexpr Quaternion operator-() const { return {-x, -y, -z, -w}; }
    constexpr bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(const Quaternion& o) const { return !(*this == o); }

    // Composition: (a * b) * v == a * (b * v).
    constexpr Quaternion operator*(const Quaternion& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y,
                w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w,
                w * b.w - x * b.x - y * b.y - z * b.z};
    }
    Quaternion& operator*=(const Quaternion& b) { return *this = *this * b; }

    constexpr Vector3 operator*(const Vector3& v) const {
        const Vector3 u{x, y, z};
        const Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    // A degenerate quaternion carries no rotation, so it normalises to identity.
    Quaternion normalized() const;
    void Normalize() { *this = normalized(); }

    // Degrees, each in [0, 360); inverse of Euler().
    Vector3 eulerAngles() const;
    void ToAngleAxis(float& angleDegrees, Vector3& axis) const;

    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static Quaternion Inverse(const Quaternion& q);
    static Quaternion AngleAxis(float angleDegrees, const Vector3& axis);
    // Applied about z, then x, then y, all world-fixed.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up);
    // Rotation whose images of right/up/forward are the given orthonormal right-handed columns.
    static Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward);

    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static float Angle(const Quaternion& a, const Quaternion& b);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// Componentwise; q and -q are the same rotation but are not approximately equal here.
inline bool Approximately(const Quaternion& a, const Quaternion& b, float eps = 1e-5f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps &&
           std::fabs(a.w - b.w) <= eps;
}

inline std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace engine
