#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class GameObject;

// A collider's volume. Voxelising only a surface leaves a box hollow, and the floor inside it
// would become walkable; the volume fills it.
struct NavSolid {
    enum class Kind { Box, Capsule } kind = Kind::Box;
    Vector3 center;        // box
    Quaternion rotation;   // box
    Vector3 halfExtents;   // box
    Vector3 a, b;          // capsule: the segment's ends (equal for a sphere)
    float radius = 0.0f;   // capsule

    // Where the vertical line through (x, z) is inside; false when it misses.
    bool VerticalSpan(float x, float z, float& y0, float& y1) const;
};

// The triangles a navigation mesh is built from, in world space, and the volumes they enclose.
struct NavGeometry {
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;   // three vertex indices per triangle
    std::vector<NavSolid> solids;
    int colliderCount = 0;

    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    void AddTriangle(Vector3 a, Vector3 b, Vector3 c);
};

// Static, solid colliders on active objects whose layer is in `layers`: no trigger, no body on
// the object or above it, and nothing on an agent's own object or below it (an agent must not
// stand inside its own obstacle). `roots` are walked in order, parents before children, so the
// same content always gives the same triangles.
void CollectNavGeometry(const std::vector<GameObject*>& roots, LayerMask layers, NavGeometry& out);

// Every live scene's roots, in scene order.
std::vector<GameObject*> LiveRoots();

// A digest of the geometry and whatever else decides the build (the settings), so an unchanged
// level reuses its mesh.
class NavHash {
public:
    void Add(const void* data, size_t bytes);
    void Add(float f) { Add(&f, sizeof f); }
    void Add(int i) { Add(&i, sizeof i); }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 1469598103934665603ull;
};

}  // namespace engine
