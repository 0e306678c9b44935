/*
 * Generates the built-in shapes and the derived data of a mesh. Primitive builds a shape on its
 * first request through the generators in the unnamed namespace, names it and caches it, so later
 * callers share one immutable object; LowDetail pairs three of those shared objects with coarser
 * ones. The generators append to vertices, normals, uv and triangles in step, because triangle
 * indices are positions in the vertex array and normals and uv run parallel to it.
 */
#include "engine/core/mesh/Mesh.h"

#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/math/Mathf.h"

namespace engine {

namespace {

// Corners must run counter-clockwise seen from the side n points to, since n is stored as given
// and not checked against the winding. With 4 vertices already present, the two triangles are 4,
// 5, 6 and 4, 6, 7.
void AddQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c, d});
    m.normals.insert(m.normals.end(), {n, n, n, n});
    m.uv.insert(m.uv.end(), {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)});
    m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void AddTriangle(Mesh& m, Vector3 a, Vector3 b, Vector3 c) {
    // The normal follows from the winding, so swapping two corners flips it along with the front
    // side.
    Vector3 n = Vector3::Cross(b - a, c - a).normalized();
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c});
    m.normals.insert(m.normals.end(), {n, n, n});
    m.uv.insert(m.uv.end(), {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)});
    m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2});
}

Mesh Box() {
    Mesh m;
    const float h = 0.5f;
    AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    AddQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    AddQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    AddQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
    return m;
}

// Latitude-longitude sphere; `stretch` lifts the upper half and lowers the lower half (capsule).
// `ringStep` keeps every so many latitude rows, and always the last one above the equator, where
// a capsule's straight part begins: a coarse capsule keeps the same straight part.
Mesh Sphere(float radius, float stretch, int rings = 16, int segments = 24, int ringStep = 1) {
    Mesh m;
    int kept = 0;
    for (int r = 0; r <= rings; ++r) {
        // rings must be a multiple of ringStep, or the bottom pole row is skipped and the mesh
        // stays open. With 16 rings and step 2, rows 0, 2, 4, 6, 7, 8, 10, 12, 14 and 16 remain.
        if (r % ringStep != 0 && r != rings / 2 - 1) continue;
        ++kept;
        float v = static_cast<float>(r) / rings;
        float phi = v * Mathf::PI;
        float y = std::cos(phi);
        float s = std::sin(phi);
        float offset = y > 0 ? stretch : (y < 0 ? -stretch : 0.0f);
        // The inclusive bound repeats the first column at the seam, where the same position needs
        // both u 0 and u 1.
        for (int k = 0; k <= segments; ++k) {
            float u = static_cast<float>(k) / segments;
            float theta = u * 2.0f * Mathf::PI;
            Vector3 n(s * std::sin(theta), y, s * std::cos(theta));
            m.vertices.push_back(n * radius + Vector3(0, offset, 0));
            m.normals.push_back(n);
            m.uv.push_back(Vector2(u, 1.0f - v));
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    // Uses the number of rows emitted, not rings, since skipped rows leave no gap in the vertex
    // array. With 25 vertices a row, r 1 and k 2 give a 27 and b 52, so the triangles are 27, 52,
    // 28 and 28, 52, 53.
    for (uint32_t r = 0; r + 1 < static_cast<uint32_t>(kept); ++r)
        for (uint32_t k = 0; k < static_cast<uint32_t>(segments); ++k) {
            uint32_t a = r * row + k, b = a + row;
            m.triangles.insert(m.triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return m;
}

Mesh Cylinder(int segments = 24) {
    Mesh m;
    const float r = 0.5f, h = 1.0f;
    for (int k = 0; k < segments; ++k) {
        float t0 = 2.0f * Mathf::PI * k / segments, t1 = 2.0f * Mathf::PI * (k + 1) / segments;
        Vector3 p0(r * std::sin(t0), 0, r * std::cos(t0)), p1(r * std::sin(t1), 0, r * std::cos(t1));
        // Side normals point straight out from the axis, so neighbouring segments agree along
        // their shared edge and shade as round; the caps get flat normals from AddTriangle.
        Vector3 n0 = p0.normalized(), n1 = p1.normalized();
        uint32_t base = static_cast<uint32_t>(m.vertices.size());
        m.vertices.insert(m.vertices.end(), {p0 + Vector3(0, -h, 0), p1 + Vector3(0, -h, 0), p1 + Vector3(0, h, 0), p0 + Vector3(0, h, 0)});
        m.normals.insert(m.normals.end(), {n0, n1, n1, n0});
        m.uv.insert(m.uv.end(), {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)});
        m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        AddTriangle(m, Vector3(0, h, 0), p0 + Vector3(0, h, 0), p1 + Vector3(0, h, 0));
        AddTriangle(m, Vector3(0, -h, 0), p1 + Vector3(0, -h, 0), p0 + Vector3(0, -h, 0));
    }
    return m;
}

Mesh Plane() {
    Mesh m;
    const int n = 10;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            float x0 = -5.0f + x, z0 = -5.0f + z;
            AddQuad(m, {x0, 0, z0}, {x0, 0, z0 + 1}, {x0 + 1, 0, z0 + 1}, {x0 + 1, 0, z0}, {0, 1, 0});
        }
    return m;
}

Mesh Quad() {
    Mesh m;
    AddQuad(m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
    return m;
}

Mesh Torus(float ring = 0.5f, float tube = 0.1f, int segments = 32, int sides = 12) {
    Mesh m;
    for (int i = 0; i <= segments; ++i) {
        float a = 2.0f * Mathf::PI * i / segments;
        // Centre of the tube's circle at this angle; with the defaults the surface lies between
        // 0.4 and 0.6 from the z axis.
        Vector3 c(ring * std::cos(a), ring * std::sin(a), 0);
        for (int j = 0; j <= sides; ++j) {
            float b = 2.0f * Mathf::PI * j / sides;
            Vector3 n(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b));
            m.vertices.push_back(c + n * tube);
            m.normals.push_back(n);
            m.uv.push_back(Vector2(static_cast<float>(i) / segments, static_cast<float>(j) / sides));
        }
    }
    const uint32_t row = static_cast<uint32_t>(sides + 1);
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j) {
            uint32_t a = i * row + j, b = a + row;
            m.triangles.insert(m.triangles.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    return m;
}

Mesh Ramp() {
    Mesh m;
    const float h = 0.5f;
    AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    AddQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    Vector3 slope = Vector3(0, 1, -1).normalized();
    AddQuad(m, {-h, -h, -h}, {-h, h, h}, {h, h, h}, {h, -h, -h}, slope);
    AddTriangle(m, {h, -h, -h}, {h, h, h}, {h, -h, h});
    AddTriangle(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h});
    return m;
}

}  // namespace

Bounds Mesh::bounds() const {
    if (vertices.empty()) return Bounds();
    Vector3 lo = vertices[0], hi = vertices[0];
    for (auto& v : vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    return Bounds((lo + hi) * 0.5f, hi - lo);
}

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    triangles.clear();
    ++revision;
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero);
    // Leftover indices that make no full triangle are ignored, and the range check below skips
    // triangles that point past the vertices.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // The length of this cross product is twice the triangle's area, so normalising it here
        // would lose the weighting: right-angled legs of 2 and 2 count 4, legs of 1 and 1 count 1.
        const Vector3 face = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (auto& n : normals) n = n.sqrMagnitude() > 0.0f ? n.normalized() : Vector3::up;
    ++revision;
}

const std::vector<std::string>& Mesh::PrimitiveNames() {
    // Must list the same names as the chain in Primitive, which returns null for a name it does
    // not test.
    static const std::vector<std::string> names = {"Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad", "Torus", "Ramp"};
    return names;
}

std::shared_ptr<const Mesh> Mesh::Primitive(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> cache;
    // Held through the build, so two threads asking for a new shape at once get the same object.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    Mesh m;
    if (name == "Box") m = Box();
    else if (name == "Sphere") m = Sphere(0.5f, 0.0f);
    else if (name == "Capsule") m = Sphere(0.5f, 0.5f);
    else if (name == "Cylinder") m = Cylinder();
    else if (name == "Plane") m = Plane();
    else if (name == "Quad") m = Quad();
    else if (name == "Torus") m = Torus();
    else if (name == "Ramp") m = Ramp();
    else return nullptr;
    m.name = std::string(name);
    auto shared = std::make_shared<const Mesh>(std::move(m));
    cache.emplace(std::string(name), shared);
    return shared;
}

std::shared_ptr<const Mesh> Mesh::LowDetail(const std::shared_ptr<const Mesh>& mesh) {
    // Past this check, the first call builds the coarse meshes once. Their 12 segments still land
    // on the x and z extremes, being a multiple of 4, which keeps the bounds.
    if (!mesh) return nullptr;
    auto make = [](Mesh m, const char* name) {
        m.name = name;
        return std::make_shared<const Mesh>(std::move(m));
    };
    // Half the segments around, every other latitude row.
    static const std::pair<std::shared_ptr<const Mesh>, std::shared_ptr<const Mesh>> pairs[] = {
        {Primitive("Sphere"), make(Sphere(0.5f, 0.0f, 16, 12, 2), "Sphere")},
        {Primitive("Capsule"), make(Sphere(0.5f, 0.5f, 16, 12, 2), "Capsule")},
        {Primitive("Cylinder"), make(Cylinder(12), "Cylinder")},
    };
    // Matches by pointer, so an equal copy of a primitive, or a coarse mesh itself, finds no
    // partner.
    for (const auto& [full, low] : pairs)
        if (mesh == full) return low;
    return nullptr;
}

}  // namespace engine
