// Meshes made and refilled in code.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/mesh/Mesh.h"

using namespace engine;

namespace {

TEST(Mesh, ClearEmptiesEverythingAndCountsARevision) {
    Mesh m;
    m.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    m.triangles = {0, 1, 2};
    m.RecalculateNormals();
    const uint64_t filled = m.revision;
    m.Clear();
    EXPECT_TRUE(m.vertices.empty());
    EXPECT_TRUE(m.normals.empty());
    EXPECT_TRUE(m.triangles.empty());
    EXPECT_GT(m.revision, filled);
}

TEST(Mesh, RecalculatedNormalsFaceTheFrontOfTheirTrianglesAndAverageAtSharedVertices) {
    Mesh m;
    // Two triangles facing up (counter-clockwise seen from above in these axes) and a loose vertex.
    m.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {5, 5, 5}};
    m.triangles = {0, 1, 2, 0, 2, 3};
    m.RecalculateNormals();
    ASSERT_EQ(m.normals.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(m.normals[i].y, 1.0f, 1e-6f) << i;
        EXPECT_NEAR(m.normals[i].magnitude(), 1.0f, 1e-6f) << i;
    }
    EXPECT_EQ(m.normals[4], Vector3::up);

    // A fold: one face up, one facing +x; the shared edge's normals lean between them.
    Mesh fold;
    fold.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}};
    fold.triangles = {0, 1, 2, 0, 3, 1};
    fold.RecalculateNormals();
    EXPECT_GT(fold.normals[0].y, 0.1f);
    EXPECT_NE(fold.normals[0].x, 0.0f);
    EXPECT_NEAR(fold.normals[0].magnitude(), 1.0f, 1e-6f);
    EXPECT_NEAR(fold.normals[2].y, 1.0f, 1e-6f);
}

TEST(Mesh, TrianglesNamingMissingVerticesAreSkipped) {
    Mesh m;
    m.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    m.triangles = {0, 1, 7};
    m.RecalculateNormals();
    for (const Vector3& n : m.normals) EXPECT_EQ(n, Vector3::up);
}

}  // namespace

// The coarse stand-in of a round primitive must be the same shape: its points on the full mesh's
// surface, the same bounds (culling and shadow fitting use them), every face turned the same way.
TEST(Mesh, LowDetailOfARoundPrimitiveIsTheSameShapeWithFewerTriangles) {
    for (const char* name : {"Sphere", "Capsule", "Cylinder"}) {
        SCOPED_TRACE(name);
        const auto full = Mesh::Primitive(name);
        const auto low = Mesh::LowDetail(full);
        ASSERT_NE(low, nullptr);
        EXPECT_EQ(low, Mesh::LowDetail(full)) << "shared, like the primitive";
        EXPECT_EQ(low->name, full->name);
        EXPECT_LE(low->triangles.size() * 2, full->triangles.size());
        EXPECT_LT((low->bounds().center - full->bounds().center).magnitude(), 1e-6f);
        EXPECT_LT((low->bounds().extents - full->bounds().extents).magnitude(), 1e-6f);
        ASSERT_EQ(low->normals.size(), low->vertices.size());
        for (size_t i = 0; i < low->vertices.size(); ++i) {
            bool onFull = false;
            for (size_t j = 0; j < full->vertices.size() && !onFull; ++j)
                onFull = (low->vertices[i] - full->vertices[j]).magnitude() < 1e-5f &&
                         (low->normals[i] - full->normals[j]).magnitude() < 1e-5f;
            EXPECT_TRUE(onFull) << "vertex " << i << " is not one of the full mesh's";
        }
        // Faces turned as the full mesh's are: the same side of the winding toward the normals.
        auto facing = [](const Mesh& m, int& outward, int& inward) {
            for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
                const uint32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
                ASSERT_LT(std::max({a, b, c}), m.vertices.size());
                const Vector3 face = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
                if (face.sqrMagnitude() < 1e-12f) continue;  // the poles' slivers
                (Vector3::Dot(face, m.normals[a] + m.normals[b] + m.normals[c]) > 0 ? outward : inward)++;
            }
        };
        int fullOut = 0, fullIn = 0, lowOut = 0, lowIn = 0;
        facing(*full, fullOut, fullIn);
        facing(*low, lowOut, lowIn);
        ASSERT_TRUE(fullOut == 0 || fullIn == 0);
        EXPECT_EQ(lowOut > 0, fullOut > 0);
        EXPECT_EQ(lowOut == 0 || lowIn == 0, true) << lowOut << " one way, " << lowIn << " the other";
    }
}

TEST(Mesh, OnlyTheSharedRoundPrimitivesHaveALowDetail) {
    for (const char* name : {"Box", "Plane", "Quad", "Torus", "Ramp"}) EXPECT_EQ(Mesh::LowDetail(Mesh::Primitive(name)), nullptr) << name;
    // A copy that someone may refill is not the shared primitive.
    EXPECT_EQ(Mesh::LowDetail(std::make_shared<const Mesh>(*Mesh::Primitive("Sphere"))), nullptr);
    EXPECT_EQ(Mesh::LowDetail(nullptr), nullptr);
}
