// Meshes made and refilled in code.
#include <gtest/gtest.h>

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
