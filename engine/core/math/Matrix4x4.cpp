/*
 * Builds, multiplies, inverts and takes apart 4x4 transforms stored by column. TRS writes
 * position, rotation and scale into one matrix, and rotation() and lossyScale() read them back
 * from the first three columns, using the same sign convention for mirrored matrices. inverse()
 * and determinant() share one cofactor routine. The two projection builders fill in elements by
 * row and column through operator().
 */
#include "engine/core/math/Matrix4x4.h"

namespace engine {

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            // Element (row, c) is this matrix's row times b's column c. Applied to a vector, the
            // product therefore applies b first and this matrix second.
            r.m[c * 4 + row] = m[row] * b.m[c * 4] + m[4 + row] * b.m[c * 4 + 1] + m[8 + row] * b.m[c * 4 + 2] +
                               m[12 + row] * b.m[c * 4 + 3];
        }
    }
    return r;
}

namespace {

// Cofactors of the column-major array; shared by determinant() and inverse().
void Cofactors(const float* a, float* inv) {
    // The cofactors are written already transposed, as the adjugate, so inverse() has nothing left
    // to do but divide by the determinant.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
}

}  // namespace

float Matrix4x4::determinant() const {
    float inv[16];
    Cofactors(m, inv);
    // Column 0 of the matrix times row 0 of the adjugate, which is an expansion along the first
    // column.
    return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

Matrix4x4 Matrix4x4::inverse() const {
    Matrix4x4 r;
    Cofactors(m, r.m);
    const float det = m[0] * r.m[0] + m[1] * r.m[4] + m[2] * r.m[8] + m[3] * r.m[12];
    // The test is for exactly zero, so a nearly singular matrix is still inverted and may give
    // very large values. The second test catches NaN or an overflowed determinant.
    if (det == 0.0f || !std::isfinite(det)) return zero;
    const float invDet = 1.0f / det;
    for (float& v : r.m) v *= invDet;
    return r;
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r.m[row * 4 + c] = m[c * 4 + row];
    return r;
}

Vector3 Matrix4x4::lossyScale() const {
    const Vector3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
    // A negative triple product means the axes are mirrored. The columns can't tell which axis was
    // flipped: Scale(2, -3, 4) comes back as (-2, 3, 4).
    const float sx = Vector3::Dot(Vector3::Cross(c0, c1), c2) < 0.0f ? -c0.magnitude() : c0.magnitude();
    return {sx, c1.magnitude(), c2.magnitude()};
}

Quaternion Matrix4x4::rotation() const {
    Vector3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
    const bool mirrored = Vector3::Dot(Vector3::Cross(c0, c1), c2) < 0.0f;
    c0.Normalize();
    c1.Normalize();
    c2.Normalize();
    // A column without direction leaves the basis incomplete, so no rotation can be read from it.
    if (c0 == Vector3::zero || c1 == Vector3::zero || c2 == Vector3::zero) return Quaternion::identity;
    // Flipping x makes the basis right-handed again, as FromBasis requires, and matches the
    // negative x from lossyScale(). Change both together, or a mirrored matrix can't be rebuilt
    // from its parts.
    if (mirrored) c0 = -c0;
    return Quaternion::FromBasis(c0, c1, c2);
}

Matrix4x4 Matrix4x4::Translate(const Vector3& t) {
    Matrix4x4 r;
    // Elements 12 to 14 are the top of the fourth column, which is multiplied by a point's w of 1.
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) { return TRS(Vector3::zero, q, Vector3::one); }

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
    Matrix4x4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& p, const Quaternion& q, const Vector3& s) {
    // q must have unit length, since it is not normalised here; otherwise the terms below no
    // longer form a pure rotation.
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    Matrix4x4 r;
    // Each scale factor multiplies a whole column, so scaling happens before rotation. A quarter
    // turn about z has z = w = 0.7071, giving m[0] = 0 and m[1] = s.x: the x axis lands on y.
    r.m[0] = (1.0f - 2.0f * (yy + zz)) * s.x;
    r.m[1] = 2.0f * (xy + wz) * s.x;
    r.m[2] = 2.0f * (xz - wy) * s.x;
    r.m[3] = 0.0f;
    r.m[4] = 2.0f * (xy - wz) * s.y;
    r.m[5] = (1.0f - 2.0f * (xx + zz)) * s.y;
    r.m[6] = 2.0f * (yz + wx) * s.y;
    r.m[7] = 0.0f;
    r.m[8] = 2.0f * (xz + wy) * s.z;
    r.m[9] = 2.0f * (yz - wx) * s.z;
    r.m[10] = (1.0f - 2.0f * (xx + yy)) * s.z;
    r.m[11] = 0.0f;
    r.m[12] = p.x;
    r.m[13] = p.y;
    r.m[14] = p.z;
    r.m[15] = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    // Cotangent of half the vertical angle: 90 degrees gives 1, and aspect 2 then halves the x
    // factor to 0.5.
    const float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 r = zero;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // With zNear 1 and zFar 3 this is -2 and the next element is -3. A point at z = -1 gets -1 / 1
    // = -1, and one at z = -3 gets 3 / 3 = 1.
    r(2, 2) = (zFar + zNear) / (zNear - zFar);
    r(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    // Copies -z into w, so the later divide by w shrinks distant points. Element (3, 3) must stay
    // 0, which is why r starts from zero and not identity.
    r(3, 2) = -1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    // Shifts the middle of the range to 0. With left 0 and right 800 the scale is 0.0025 and the
    // shift -1, so 0 maps to -1 and 800 to 1.
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& mat) {
    for (int row = 0; row < 4; ++row) {
        os << (row == 0 ? "[" : " ");
        // Prints by row, so the output reads as in written maths although storage runs by column.
        for (int c = 0; c < 4; ++c) os << mat(row, c) << (c < 3 ? ", " : "");
        os << (row == 3 ? "]" : "\n");
    }
    return os;
}

}  // namespace engine
