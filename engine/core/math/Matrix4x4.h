/*
 * Holds a 4x4 float matrix and the operations for transforming points, directions and other
 * matrices. Vectors are columns on the right of the product, so in a chain the rightmost matrix
 * acts first. Element access, row and column access and the raw array share the same storage, so a
 * write through one shows in the others.
 */
#pragma once

#include <cmath>
#include <ostream>
#include <stdexcept>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"

namespace engine {

// Column-major (m[col * 4 + row]) so data() can go straight to glUniformMatrix4fv without transposing.
// Default-constructed value is the identity.
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static const Matrix4x4 identity;
    static const Matrix4x4 zero;

    constexpr Matrix4x4() = default;
    // Takes columns, so a matrix written out in rows must be transposed when passed here.
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

    // Indices are not checked here, unlike in the row and column accessors below, which throw
    // std::out_of_range.
    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    const float* data() const { return m; }
    float* data() { return m; }

    Vector4 GetColumn(int c) const {
        Check(c);
        return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]};
    }
    void SetColumn(int c, const Vector4& v) {
        Check(c);
        m[c * 4] = v.x;
        m[c * 4 + 1] = v.y;
        m[c * 4 + 2] = v.z;
        m[c * 4 + 3] = v.w;
    }
    Vector4 GetRow(int r) const {
        Check(r);
        return {m[r], m[4 + r], m[8 + r], m[12 + r]};
    }
    void SetRow(int r, const Vector4& v) {
        Check(r);
        m[r] = v.x;
        m[4 + r] = v.y;
        m[8 + r] = v.z;
        m[12 + r] = v.w;
    }
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

    Vector4 operator*(const Vector4& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }
    Matrix4x4 operator*(const Matrix4x4& b) const;
    // Exact comparison, so rounding makes equal transforms differ and a NaN element makes a matrix
    // unequal to itself. Use Approximately() for computed matrices.
    bool operator==(const Matrix4x4& o) const {
        for (int i = 0; i < 16; ++i)
            if (m[i] != o.m[i]) return false;
        return true;
    }
    bool operator!=(const Matrix4x4& o) const { return !(*this == o); }

    // Full projective transform; a point mapped to w == 0 is returned undivided.
    Vector3 MultiplyPoint(const Vector3& p) const {
        // w starts at 1 so that the translation column takes part.
        const Vector4 r = *this * Vector4(p, 1.0f);
        return r.w != 0.0f ? Vector3(r.x / r.w, r.y / r.w, r.z / r.w) : r.xyz();
    }
    // Affine only: cheaper, and right for any TRS matrix.
    Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Leaves out the translation column, as suits a direction. Scale still applies, so a unit
    // vector may come back with another length.
    Vector3 MultiplyVector(const Vector3& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    float determinant() const;
    // All zeros when the matrix is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    // Valid for TRS matrices without shear; a mirroring is attributed to the x axis.
    Quaternion rotation() const;
    Vector3 lossyScale() const;

    static Matrix4x4 Translate(const Vector3& t);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& s);
    // Scales first, then rotates, then translates. rotation must be a unit quaternion.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    // OpenGL clip space: camera looks down -Z, depth maps to [-1, 1].
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    // zNear and zFar are distances along -Z, as in Perspective, but w stays 1, so size does not
    // change with depth. The two bounds of each pair must differ, as their difference is a
    // divisor.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

private:
    static void Check(int i) {
        if (i < 0 || i > 3) throw std::out_of_range("Matrix4x4 index");
    }
};

// Defined after the struct because a constexpr object needs its complete type; inline lets many
// source files include the definition.
inline constexpr Matrix4x4 Matrix4x4::identity{};
inline constexpr Matrix4x4 Matrix4x4::zero{Vector4(), Vector4(), Vector4(), Vector4()};

// eps is an absolute tolerance per element. Near 1000 neighbouring floats are already about 6e-5
// apart, so large translations need a larger eps than the default.
inline bool Approximately(const Matrix4x4& a, const Matrix4x4& b, float eps = 1e-5f) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > eps) return false;
    return true;
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& mat);

}  // namespace engine
