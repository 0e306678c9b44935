/*
 * Fixes the conventions that code using 4x4 transforms relies on: column-major storage, column
 * vectors multiplied on the right, scale applied before rotation before translation, and
 * projections that look down -Z into a cube from -1 to 1. Matrices are built from position,
 * quaternion and scale, then checked by transforming points, by comparing with the quaternion
 * itself, or by taking the parts out again. Exact equality is used where values are merely copied
 * or multiplied by 0 and 1; elsewhere a tolerance absorbs rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/core/math/Mathf.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Quaternion.h"

using namespace engine;

namespace {

::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float eps = 1e-4f) {
    // Compares what the rotations do to the three basis vectors, not their components, because q
    // and -q describe the same rotation and a matrix cannot tell which sign it was built from.
    for (const Vector3& axis : {Vector3::right, Vector3::up, Vector3::forward}) {
        if (!Approximately(a * axis, b * axis, eps))
            return ::testing::AssertionFailure() << a << " vs " << b << " on " << axis;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Matrix4x4Test, StorageIsColumnMajor) {
    // Element (row, column) lives at index column * 4 + row, so the translation in column 3 starts
    // at 12.
    const Matrix4x4 t = Matrix4x4::Translate(Vector3(5, 6, 7));
    EXPECT_EQ(t.data()[12], 5.0f);
    EXPECT_EQ(t.data()[13], 6.0f);
    EXPECT_EQ(t.data()[14], 7.0f);
    EXPECT_EQ(t(0, 3), 5.0f);  // row 0, column 3
    EXPECT_EQ(t.GetPosition(), Vector3(5, 6, 7));
    EXPECT_EQ(Matrix4x4(), Matrix4x4::identity);
    EXPECT_EQ(Matrix4x4::identity.GetColumn(2), Vector4(0, 0, 1, 0));
}

TEST(Matrix4x4Test, ColumnsAndRows) {
    Matrix4x4 m = Matrix4x4::zero;
    m.SetColumn(1, Vector4(1, 2, 3, 4));
    m.SetRow(3, Vector4(9, 8, 7, 6));
    EXPECT_EQ(m.GetColumn(1), Vector4(1, 2, 3, 8));  // row write overwrote element (3,1)
    EXPECT_EQ(m.GetRow(3), Vector4(9, 8, 7, 6));
    // Column 1, row 2 is index 6 and holds the third entry of the column written above.
    EXPECT_EQ(m.m[1 * 4 + 2], 3.0f);
    // Both ends of the valid range 0..3 are covered, one past it on a read and one before it on a
    // write.
    EXPECT_THROW(m.GetColumn(4), std::out_of_range);
    EXPECT_THROW(m.SetRow(-1, Vector4()), std::out_of_range);
}

TEST(Matrix4x4Test, TrsScalesThenRotatesThenTranslates) {
    // The order matters because the scale is non-uniform: yawing first would turn X onto Z and the
    // factor 2 would then miss it. Vectors get scale and rotation but no translation, so (0,0,1)
    // becomes (1,0,0) as a vector and (2,2,3) as a point.
    const Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::AngleAxis(90, Vector3::up), Vector3(2, 1, 1));
    struct Case { Vector3 point, expectedPoint, expectedVector; };
    // (1,0,0): scaled to (2,0,0), yawed to (0,0,-2), moved to (1,2,1).
    const std::vector<Case> cases = {
        {Vector3(1, 0, 0), Vector3(1, 2, 1), Vector3(0, 0, -2)},
        {Vector3(0, 0, 1), Vector3(2, 2, 3), Vector3(1, 0, 0)},
        {Vector3(0, 3, 0), Vector3(1, 5, 3), Vector3(0, 3, 0)},
        {Vector3::zero, Vector3(1, 2, 3), Vector3::zero},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Approximately(m.MultiplyPoint3x4(c.point), c.expectedPoint, 1e-5f)) << c.point;
        EXPECT_TRUE(Approximately(m.MultiplyPoint(c.point), c.expectedPoint, 1e-5f)) << c.point;
        EXPECT_TRUE(Approximately(m.MultiplyVector(c.point), c.expectedVector, 1e-5f)) << c.point;
        // With w = 1 the full product picks up the translation column and must agree with the
        // point helpers.
        const Vector4 h = m * Vector4(c.point, 1.0f);
        EXPECT_TRUE(Approximately(h, Vector4(c.expectedPoint, 1.0f), 1e-5f)) << c.point;
    }
}

TEST(Matrix4x4Test, ProductComposesTransforms) {
    const Matrix4x4 a = Matrix4x4::TRS(Vector3(0, 1, 0), Quaternion::Euler(10, 20, 30), Vector3(1, 2, 3));
    const Matrix4x4 b = Matrix4x4::TRS(Vector3(4, -1, 2), Quaternion::Euler(-40, 5, 60), Vector3(0.5f, 1, 2));
    // The right-hand factor acts first, so (a * b) on a point equals a applied to the result of b.
    for (const Vector3& p : {Vector3(1, 2, 3), Vector3(-4, 0, 0.5f), Vector3::zero}) {
        EXPECT_TRUE(Approximately((a * b).MultiplyPoint3x4(p), a.MultiplyPoint3x4(b.MultiplyPoint3x4(p)), 1e-4f)) << p;
    }
    EXPECT_EQ(a * Matrix4x4::identity, a);
    EXPECT_EQ(Matrix4x4::identity * a, a);
    EXPECT_TRUE(Approximately(Matrix4x4::Translate(Vector3(1, 2, 3)) * Matrix4x4::Rotate(Quaternion::Euler(10, 20, 30)) *
                                  Matrix4x4::Scale(Vector3(4, 5, 6)),
                              Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(10, 20, 30), Vector3(4, 5, 6)), 1e-5f));
}

TEST(Matrix4x4Test, RotateMatchesQuaternion) {
    const Quaternion q = Quaternion::Euler(35, -120, 75);
    const Matrix4x4 r = Matrix4x4::Rotate(q);
    for (const Vector3& v : {Vector3::right, Vector3::up, Vector3::forward, Vector3(1, -2, 0.5f)})
        EXPECT_TRUE(Approximately(r.MultiplyVector(v), q * v, 1e-5f)) << v;
}

TEST(Matrix4x4Test, InverseOfNonUniformTrsGivesIdentity) {
    struct Case { Vector3 pos; Vector3 euler; Vector3 scale; };
    // No row has a zero scale, since such a matrix has no inverse.
    const std::vector<Case> cases = {
        {{1, 2, 3}, {30, 45, 60}, {2, 0.5f, 3}},
        {{-10, 0, 4}, {0, 180, 0}, {1, 1, 1}},
        {{0, 0, 0}, {80, -20, 10}, {0.1f, 10, 1}},
        {{5, 5, 5}, {0, 0, 0}, {-1, 2, 1}},  // mirrored
    };
    for (const Case& c : cases) {
        const Matrix4x4 m = Matrix4x4::TRS(c.pos, Quaternion::Euler(c.euler), c.scale);
        // Both products are checked below, so a result that only undoes the matrix from one side
        // does not pass.
        const Matrix4x4 inv = m.inverse();
        EXPECT_TRUE(Approximately(inv * m, Matrix4x4::identity, 1e-5f)) << inv * m;
        EXPECT_TRUE(Approximately(m * inv, Matrix4x4::identity, 1e-5f)) << m * inv;
        const Vector3 p(0.3f, -2, 7);
        EXPECT_TRUE(Approximately(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f));
    }
}

TEST(Matrix4x4Test, SingularInverseIsZero) {
    // Scaling Y by 0 flattens space and gives a zero determinant. The zero matrix is returned in
    // place of infinities, so a caller can detect the failure by comparing with it.
    EXPECT_EQ(Matrix4x4::Scale(Vector3(1, 0, 1)).inverse(), Matrix4x4::zero);
    EXPECT_EQ(Matrix4x4::zero.inverse(), Matrix4x4::zero);
}

TEST(Matrix4x4Test, DeterminantAndTranspose) {
    // The determinant is the volume factor, 2 * 3 * 4 = 24 for a scale and 1 for a pure rotation.
    EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(2, 3, 4)).determinant(), 24.0f);
    EXPECT_FLOAT_EQ(Matrix4x4::Rotate(Quaternion::Euler(20, 30, 40)).determinant(), 1.0f);
    Matrix4x4 m;
    // Giving each element its own index as its value makes them all different, so a misplaced one
    // cannot go unnoticed.
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
    const Matrix4x4 t = m.transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t(r, c), m(c, r));
    EXPECT_EQ(t.transpose(), m);
    // An orthonormal rotation's inverse is its transpose.
    const Matrix4x4 rot = Matrix4x4::Rotate(Quaternion::Euler(20, 30, 40));
    EXPECT_TRUE(Approximately(rot.inverse(), rot.transpose(), 1e-5f));
}

TEST(Matrix4x4Test, RotationPositionAndScaleExtraction) {
    struct Case { Vector3 pos, euler, scale; };
    // A mirrored matrix can be split into rotation and scale in several ways, with the minus sign
    // on a different axis each time. The last row requires it on X, which also keeps the extracted
    // rotation equal to the original one.
    const std::vector<Case> cases = {
        {{1, 2, 3}, {30, 45, 60}, {2, 0.5f, 3}},
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{-3, 1, 0}, {90, 10, 0}, {5, 5, 0.2f}},
        {{0, 4, 0}, {-15, 200, 170}, {-2, 1, 1}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.pos, q, c.scale);
        EXPECT_TRUE(SameRotation(m.rotation(), q)) << c.euler;
        EXPECT_EQ(m.GetPosition(), c.pos);
        EXPECT_TRUE(Approximately(m.lossyScale(), c.scale, 1e-5f)) << m.lossyScale();
    }
}

TEST(Matrix4x4Test, PerspectiveMapsFrustumToClipCube) {
    const float fov = 60, aspect = 16.0f / 9.0f, n = 0.1f, f = 100.0f;
    const Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, n, f);
    // Half the height of the view at distance 1; at depth d the edges lie at d * tanHalf
    // vertically and that times aspect horizontally.
    const float tanHalf = std::tan(fov * 0.5f * Mathf::Deg2Rad);
    struct Case { Vector3 eye, ndc; bool checkDepth; };
    // Points in front of the camera have negative z. The near plane goes to -1 and the far plane
    // to +1, and opposite corners of the two planes check the sides.
    const std::vector<Case> cases = {
        {{0, 0, -n}, {0, 0, -1}, true},
        {{0, 0, -f}, {0, 0, 1}, true},
        {{n * tanHalf * aspect, n * tanHalf, -n}, {1, 1, -1}, true},
        {{-f * tanHalf * aspect, -f * tanHalf, -f}, {-1, -1, 1}, true},
        {{0, 0.5f * 10 * tanHalf, -10}, {0, 0.5f, 0}, false},  // depth is non-linear, x/y are not
    };
    for (const Case& c : cases) {
        // MultiplyPoint divides by w here, and that division turns clip coordinates into the -1..1
        // range.
        const Vector3 ndc = p.MultiplyPoint(c.eye);
        EXPECT_NEAR(ndc.x, c.ndc.x, 1e-4f) << c.eye;
        EXPECT_NEAR(ndc.y, c.ndc.y, 1e-4f) << c.eye;
        if (c.checkDepth) {
            EXPECT_NEAR(ndc.z, c.ndc.z, 1e-4f) << c.eye;
        }
    }
    // Clip w is the distance in front of the camera.
    EXPECT_FLOAT_EQ((p * Vector4(0, 0, -5, 1)).w, 5.0f);
}

TEST(Matrix4x4Test, OrthoMapsBoxToClipCube) {
    // The last two arguments are distances, so the box spans z from -1 to -11 and z = -6, the
    // middle, maps to 0. Unlike the perspective case depth is linear, so it can be checked on
    // every row.
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 1, 11);
    struct Case { Vector3 eye, ndc; };
    const std::vector<Case> cases = {
        {{-4, -2, -1}, {-1, -1, -1}}, {{4, 2, -11}, {1, 1, 1}}, {{0, 0, -6}, {0, 0, 0}}, {{2, -1, -1}, {0.5f, -0.5f, -1}}};
    for (const Case& c : cases) EXPECT_TRUE(Approximately(o.MultiplyPoint(c.eye), c.ndc, 1e-5f)) << c.eye;
}
