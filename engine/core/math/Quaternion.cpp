#include "engine/core/math/Quaternion.h"

#include <algorithm>

namespace engine {

namespace {

constexpr float kParallelDot = 1.0f - 1e-6f;

// Wrap to [0, 360). Done in double, then guarded again because the float cast can round up to 360.
float WrapDegrees(double deg) {
    double r = std::fmod(deg, 360.0);
    if (r < 0.0) r += 360.0;
    float f = static_cast<float>(r);
    if (f >= 360.0f || f == 0.0f) f = 0.0f;  // also turns -0 into 0
    return f;
}

}  // namespace

Quaternion Quaternion::normalized() const {
    const float m = magnitude();
    if (!(m > 1e-12f)) return identity;
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    const float n = Dot(q, q);
    if (!(n > 0.0f)) return identity;
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::AngleAxis(float angleDegrees, const Vector3& axis) {
    const Vector3 a = axis.normalized();
    if (a == Vector3::zero) return identity;
    const float half = angleDegrees * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    const float hx = ex * Mathf::Deg2Rad * 0.5f;
    const float hy = ey * Mathf::Deg2Rad * 0.5f;
    const float hz = ez * Mathf::Deg2Rad * 0.5f;
    const Quaternion qx{std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
    const Quaternion qy{0.0f, std::sin(hy), 0.0f, std::cos(hy)};
    const Quaternion qz{0.0f, 0.0f, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
    const Quaternion q = normalized();
    const double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    // Rotation matrix entries (row, column) that the Y*X*Z decomposition needs.
    const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double m01 = 2.0 * (qx * qy - qw * qz);
    const double m02 = 2.0 * (qx * qz + qw * qy);
    const double m10 = 2.0 * (qx * qy + qw * qz);
    const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double m12 = 2.0 * (qy * qz - qw * qx);
    const double m20 = 2.0 * (qx * qz - qw * qy);
    const double m21 = 2.0 * (qy * qz + qw * qx);
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);

    constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;
    const double sinX = -m12;
    const double cosX = std::sqrt(m02 * m02 + m22 * m22);
    double ax = std::atan2(sinX, cosX);  // same range as asin, better conditioned near +-90
    double az = 0.0;
    // At x = +-90 yaw and roll turn about the same axis: keep z at 0 and give it all to y.
    if (cosX < 1e-5) {
        ax = sinX > 0.0 ? 3.14159265358979323846 / 2.0 : -3.14159265358979323846 / 2.0;
    } else {
        az = std::atan2(m10, m11);
    }
    // y from what is left after undoing z: R * Rz(-z) * (1,0,0) = (cos y, 0, -sin y).
    // Near gimbal z is poorly determined, and this keeps y consistent with whatever z came out.
    const double cz = std::cos(az), sz = std::sin(az);
    const double ay = std::atan2(sz * m21 - cz * m20, cz * m00 - sz * m01);
    return {WrapDegrees(ax * kRad2Deg), WrapDegrees(ay * kRad2Deg), WrapDegrees(az * kRad2Deg)};
}

void Quaternion::ToAngleAxis(float& angleDegrees, Vector3& axis) const {
    Quaternion q = normalized();
    const float cw = Mathf::Clamp(q.w, -1.0f, 1.0f);
    angleDegrees = 2.0f * std::acos(cw) * Mathf::Rad2Deg;
    const float s = std::sqrt(Mathf::Max(0.0f, 1.0f - cw * cw));
    if (s < 1e-6f) {
        axis = Vector3::right;  // no rotation: any axis works, pick a fixed one
    } else {
        axis = Vector3(q.x / s, q.y / s, q.z / s);
    }
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a == Vector3::zero || b == Vector3::zero) return identity;
    const float d = Vector3::Dot(a, b);
    if (d >= kParallelDot) return identity;
    if (d <= -kParallelDot) {
        // Half turn about any perpendicular axis; prefer one built from world right, then up.
        Vector3 axis = Vector3::Cross(a, Vector3::right);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(a, Vector3::up);
        axis.Normalize();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // Half-way quaternion: (a x b, 1 + a.b) normalised is the rotation by the angle between them.
    const Vector3 c = Vector3::Cross(a, b);
    return Quaternion(c.x, c.y, c.z, 1.0f + d).normalized();
}

Quaternion Quaternion::FromBasis(const Vector3& r, const Vector3& u, const Vector3& f) {
    const float m00 = r.x, m10 = r.y, m20 = r.z;
    const float m01 = u.x, m11 = u.y, m21 = u.z;
    const float m02 = f.x, m12 = f.y, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero) return identity;
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-10f) {
        // Up gives no roll reference: use the smallest turn from +Z so the result is stable.
        return FromToRotation(Vector3::forward, f);
    }
    r.Normalize();
    const Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const Quaternion bb = Dot(a, b) < 0.0f ? -b : b;
    const float s = 1.0f - t;
    return Quaternion(a.x * s + bb.x * t, a.y * s + bb.y * t, a.z * s + bb.z * t, a.w * s + bb.w * t).normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float d = Dot(a, b);
    Quaternion bb = b;
    if (d < 0.0f) {
        d = -d;
        bb = -b;
    }
    if (d > 0.9995f) return LerpUnclamped(a, bb, t);  // sin(theta) too small to divide by
    const float theta = std::acos(Mathf::Min(d, 1.0f));
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Quaternion(a.x * wa + bb.x * wb, a.y * wa + bb.y * wb, a.z * wa + bb.z * wb, a.w * wa + bb.w * wb)
        .normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const float d = std::fabs(Dot(a, b));
    if (d > 0.999999f) return 0.0f;
    return 2.0f * std::acos(Mathf::Min(d, 1.0f)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
