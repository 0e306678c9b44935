#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Bounds.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace engine {

// Triangle mesh data: positions, normals, texture coordinates, and three indices per triangle
// (counter-clockwise seen from the front).
struct Mesh {
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<uint32_t> triangles;

    // Counts refills: a mesh that is drawn and then changed must go through Clear() (or
    // RecalculateNormals()) so the renderer uploads it again.
    uint64_t revision = 0;

    Bounds bounds() const;
    void Clear();
    // Per-vertex normals from the triangles' faces (area weighted); a vertex on no triangle gets up.
    void RecalculateNormals();

    // Unit primitives centred on the origin: "Box" (1×1×1), "Sphere" (radius 0.5), "Capsule"
    // (height 2, radius 0.5, along y), "Cylinder" (height 2, radius 0.5, along y), "Plane" (10×10 in
    // x-z, facing +y), "Quad" (1×1 in x-y, facing −z), "Torus" (ring radius 0.5, tube 0.1, in x-y),
    // "Ramp" (1×1×1 wedge rising toward +z). Null for an unknown name. Shared and immutable.
    static std::shared_ptr<const Mesh> Primitive(std::string_view name);
    static const std::vector<std::string>& PrimitiveNames();
    // A coarser mesh of the same shape and bounds for one of the shared round primitives (sphere,
    // capsule, cylinder), for drawing it where it covers few pixels; null for any other mesh.
    static std::shared_ptr<const Mesh> LowDetail(const std::shared_ptr<const Mesh>& mesh);
};

}  // namespace engine
