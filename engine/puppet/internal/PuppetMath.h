/*
 * Small matrix and rotation helpers for inertia tensors: they carry principal moments into another
 * frame, add tensors, invert them, and turn a quaternion into a rotation vector.
 */
#pragma once
#include <cmath>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine::puppet_math {

// Row-major 3x3, just enough for inertia tensors.
struct Mat3 {
    float m[3][3]{};

    static Mat3 Rotation(const Quaternion& q) {
        const Vector3 c[3] = {q * Vector3::right, q * Vector3::up, q * Vector3::forward};
        Mat3 r;
        // The rotated axes become columns, hence c[j][i], so multiplying by the result equals
        // rotating by q.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = c[j][i];
        return r;
    }
    // R diag(d) Rᵀ
    static Mat3 Conjugated(const Quaternion& q, const Vector3& d) {
        // A quarter turn about z takes moments (1, 2, 3) to the diagonal (2, 1, 3).
        const Mat3 r = Rotation(q);
        Mat3 out;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                out.m[i][j] = r.m[i][0] * d.x * r.m[j][0] + r.m[i][1] * d.y * r.m[j][1] + r.m[i][2] * d.z * r.m[j][2];
        return out;
    }
    Mat3 operator+(const Mat3& o) const {
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][j] + o.m[i][j];
        return r;
    }
    Vector3 operator*(const Vector3& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    // A singular matrix has no useful inverse here; zero makes the caller apply nothing.
    Mat3 Inverse() const {
        const float a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0],
                    h = m[2][1], k = m[2][2];
        // These first-row cofactors give the determinant and then the inverse's first column. For
        // diag(2, 4, 5), A is 20 and det 40, so m[0][0] becomes 0.5.
        const float A = e * k - f * h, B = -(d * k - f * g), C = d * h - e * g;
        const float det = a * A + b * B + c * C;
        Mat3 r;
        if (std::fabs(det) < 1e-12f) return r;
        const float s = 1.0f / det;
        r.m[0][0] = A * s;
        r.m[0][1] = -(b * k - c * h) * s;
        r.m[0][2] = (b * f - c * e) * s;
        r.m[1][0] = B * s;
        r.m[1][1] = (a * k - c * g) * s;
        r.m[1][2] = -(a * f - c * d) * s;
        r.m[2][0] = C * s;
        r.m[2][1] = -(a * h - b * g) * s;
        r.m[2][2] = (a * e - b * d) * s;
        return r;
    }
};

// The rotation as axis × angle (radians), taking the short way round.
inline Vector3 RotationVector(Quaternion q) {
    // q and -q are the same rotation, so flipping a negative w turns 270 degrees about z into -90.
    if (q.w < 0.0f) q = -q;
    const Vector3 v{q.x, q.y, q.z};
    const float s = v.magnitude();
    // For tiny angles the half angle's sine equals the half angle, so doubling v suffices and
    // avoids dividing by zero.
    if (s < 1e-6f) return v * 2.0f;
    return v * (2.0f * std::atan2(s, q.w) / s);
}

}  // namespace engine::puppet_math
