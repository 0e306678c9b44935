/*
 * Turns a collider's settings and world scale into a Bullet shape, and works out its volume,
 * bounds and closest point without asking Bullet. Both sides take sphere and capsule sizes from
 * the same helpers, so the geometry answers match the simulated shape. Each function picks its
 * case by dynamic_cast, with meshes going through MeshColliderTriangles, which fetches and checks
 * the triangles. Scale is baked into a shape when it is built, so a change of scale needs a new
 * shape. Nothing is kept between calls; the caller owns both the shape and the triangles under it.
 */
#include "engine/physics/internal/PhysicsShapes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/mesh/Mesh.h"
#include "engine/physics/Collider.h"

namespace engine {

namespace {

constexpr float kMinExtent = 1e-4f;
// Used in full while a box's smallest half extent is at least 0.08. Below that half the extent is
// taken: 0.01 gives a margin of 0.005.
constexpr float kDefaultMargin = 0.04f;

Vector3 Abs(Vector3 v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

// The finite test is needed because std::max with NaN as its first argument returns NaN. Zero and
// negative values are raised to the minimum as well.
float Positive(float f) { return Finite(f) ? std::max(f, kMinExtent) : kMinExtent; }

// Radius and full height of a capsule after scaling: the radius follows the larger cross axis.
void CapsuleDims(const CapsuleCollider& c, Vector3 scale, float& radius, float& height) {
    Vector3 s = Abs(scale);
    int d = std::clamp(c.direction(), 0, 2);
    // For direction 1, radius 0.5, height 2 and scale (2, 3, 1), the cross scale is max(2, 1) = 2,
    // giving radius 1 and height 6.
    float cross = d == 0 ? std::max(s.y, s.z) : d == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    radius = Positive(c.radius() * cross);
    height = Positive(c.height() * s[d]);
}

Vector3 AxisOf(int direction) {
    // Must clamp and number the axes as CapsuleDims does, or bounds and closest points would lie
    // along another axis than the shape.
    switch (std::clamp(direction, 0, 2)) {
        case 0: return Vector3::right;
        case 1: return Vector3::up;
        default: return Vector3::forward;
    }
}

float SphereRadius(const SphereCollider& c, Vector3 scale) {
    Vector3 s = Abs(scale);
    // A sphere cannot be stretched, so the largest axis decides: radius 0.5 under scale (1, 3, 2)
    // becomes 1.5.
    return Positive(c.radius() * std::max({s.x, s.y, s.z}));
}

Vector3 ClosestOnSegment(Vector3 a, Vector3 b, Vector3 p) {
    Vector3 ab = b - a;
    float len2 = ab.sqrMagnitude();
    // Both ends coincide when a capsule is no taller than its two caps; this avoids a division by
    // zero.
    if (len2 < 1e-12f) return a;
    float t = Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2);
    return a + ab * t;
}

Vector3 ClosestOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    // Region tests on the triangle's Voronoi regions.
    Vector3 ab = b - a, ac = c - a, ap = p - a;
    // Each dot product measures how far p lies along an edge from a corner. When neither edge
    // leads from a towards p, a itself is nearest; b and c are tested likewise.
    float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    Vector3 bp = p - b;
    float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    // p lies beyond edge ab and between its ends. With a (0,0,0), b (4,0,0), c (0,4,0) and p
    // (1,-1,0), d1 is 4 and d3 is -12, so the factor is 4 / 16 and the result (1,0,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vector3 cp = p - c;
    float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Only points above the face get here. For the same triangle and p (1,1,2), va, vb, vc are
    // 128, 64, 64, so b and c weigh 0.25 each and the result is (1,1,0).
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace

Pose ColliderWorldPose(const Collider& c) {
    Transform* t = c.transform();
    // The centre goes through the whole transform, but only the rotation is handed on; scale
    // enters through the shape's dimensions.
    return Pose{t->TransformPoint(c.localCenter()), t->rotation()};
}

bool MeshColliderTriangles(const Collider& c, std::vector<Vector3>& vertices, std::vector<int>& indices, std::string* problem) {
    auto* m = dynamic_cast<const MeshCollider*>(&c);
    // Not a mesh collider: returns false with no problem text and the vectors untouched. On later
    // failures they may hold partial data, so callers must go by the return value.
    if (!m) return false;
    vertices.clear();
    indices.clear();
    // Either list being filled rules out the primitive, so vertices without triangles are reported
    // as a problem and not replaced.
    if (!m->vertices.empty() || !m->triangles.empty()) {
        vertices = m->vertices;
        indices = m->triangles;
    } else {
        auto mesh = Mesh::Primitive(m->primitive);
        if (!mesh) {
            if (problem) *problem = "unknown primitive \"" + m->primitive + "\"";
            return false;
        }
        vertices = mesh->vertices;
        for (uint32_t i : mesh->triangles) indices.push_back(static_cast<int>(i));
    }
    if (indices.empty() || indices.size() % 3 != 0) {
        if (problem) *problem = "triangles must be a non-empty list of index triples";
        return false;
    }
    // With 8 vertices the valid indices are 0 to 7. The negative test comes first, since the cast
    // would turn -1 into a huge number.
    for (int i : indices)
        if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
            if (problem) *problem = "triangle index " + std::to_string(i) + " is outside the " + std::to_string(vertices.size()) + " vertices";
            return false;
        }
    for (const Vector3& v : vertices)
        if (!Finite(v)) {
            if (problem) *problem = "a vertex is not a finite number";
            return false;
        }
    return true;
}

std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, Vector3 scale, std::unique_ptr<btTriangleMesh>& mesh,
                                             std::string* problem) {
    // Frees the triangles of an earlier build, so a shape still resting on them must not be used
    // after this call.
    mesh.reset();
    if (!Finite(scale)) {
        if (problem) *problem = "its scale is not finite";
        return nullptr;
    }
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        Vector3 s = Vector3::Scale(Abs(box->size()), Abs(scale)) * 0.5f;
        btVector3 half(Positive(s.x), Positive(s.y), Positive(s.z));
        auto shape = std::make_unique<btBoxShape>(half);
        // The margin lies inside a box; a thin box needs a thin margin or its inner size turns negative.
        shape->setMargin(std::min(kDefaultMargin, 0.5f * half[half.minAxis()]));
        return shape;
    }
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) return std::make_unique<btSphereShape>(SphereRadius(*sphere, scale));
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        float r, h;
        CapsuleDims(*cap, scale, r, h);
        // Bullet wants the distance between the cap centres, not the full height. Height 2 with
        // radius 0.5 gives 1; height 0.8 gives 0, which is a sphere.
        float cylinder = std::max(0.0f, h - 2.0f * r);
        switch (std::clamp(cap->direction(), 0, 2)) {
            case 0: return std::make_unique<btCapsuleShapeX>(r, cylinder);
            // Bullet's capsule without a suffix stands along Y.
            case 1: return std::make_unique<btCapsuleShape>(r, cylinder);
            default: return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        }
    }
    if (dynamic_cast<const MeshCollider*>(&c)) {
        std::vector<Vector3> verts;
        std::vector<int> idx;
        if (!MeshColliderTriangles(c, verts, idx, problem)) return nullptr;
        mesh = std::make_unique<btTriangleMesh>();
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            // The signed scale is used here, not its absolute value, because a negative scale has
            // to mirror the vertices.
            Vector3 a = Vector3::Scale(verts[static_cast<size_t>(idx[i])], scale);
            Vector3 b = Vector3::Scale(verts[static_cast<size_t>(idx[i + 1])], scale);
            Vector3 d = Vector3::Scale(verts[static_cast<size_t>(idx[i + 2])], scale);
            // The last argument merges equal vertices, so neighbouring triangles share them.
            mesh->addTriangle(ToBt(a), ToBt(b), ToBt(d), true);
        }
        // The shape refers to the triangle mesh without copying it, so mesh must outlive the
        // shape.
        return std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true, true);
    }
    if (problem) *problem = "it is not a known collider type";
    return nullptr;
}

float ColliderVolume(const Collider& c) {
    Vector3 scale = c.transform()->lossyScale();
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        Vector3 s = Vector3::Scale(Abs(box->size()), Abs(scale));
        // The floor keeps the volume of a flat box above zero.
        return std::max(s.x * s.y * s.z, 1e-9f);
    }
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        float r = SphereRadius(*sphere, scale);
        return 4.0f / 3.0f * Mathf::PI * r * r * r;
    }
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        float r, h;
        CapsuleDims(*cap, scale, r, h);
        return Mathf::PI * r * r * std::max(0.0f, h - 2 * r) + 4.0f / 3.0f * Mathf::PI * r * r * r;
    }
    // A mesh counts as its world bounding box, so its volume is an upper estimate that changes as
    // the object turns.
    Bounds b = ColliderBounds(c);
    Vector3 s = b.size();
    return std::max(s.x * s.y * s.z, 1e-9f);
}

Bounds ColliderBounds(const Collider& c) {
    Transform* t = c.transform();
    Vector3 scale = t->lossyScale();
    Pose pose = ColliderWorldPose(c);
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        Vector3 h = Vector3::Scale(Abs(box->size()), Abs(scale)) * 0.5f;
        // Half extent along each world axis: the box's rotated half axes projected onto it.
        Vector3 wx = Abs(pose.rotation * Vector3(h.x, 0, 0)), wy = Abs(pose.rotation * Vector3(0, h.y, 0)),
                wz = Abs(pose.rotation * Vector3(0, 0, h.z));
        // Half extents (2, 1, 1) turned 90 degrees about z project to (1, 2, 1), giving a size of
        // (2, 4, 2).
        return Bounds(pose.position, (wx + wy + wz) * 2.0f);
    }
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        float r = SphereRadius(*sphere, scale);
        return Bounds(pose.position, Vector3::one * (2 * r));
    }
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        float r, h;
        CapsuleDims(*cap, scale, r, h);
        // Reaches from the centre to one cap's centre. The box first spans just that line, and the
        // radius is added around it afterwards.
        Vector3 axis = pose.rotation * AxisOf(cap->direction()) * std::max(0.0f, h * 0.5f - r);
        Bounds b = Bounds::FromMinMax(Vector3::Min(pose.position - axis, pose.position + axis),
                                      Vector3::Max(pose.position - axis, pose.position + axis));
        b.Expand(2 * r);
        return b;
    }
    std::vector<Vector3> verts;
    std::vector<int> idx;
    if (!MeshColliderTriangles(c, verts, idx, nullptr) || verts.empty()) return Bounds(pose.position, Vector3::zero);
    // Starting at a real vertex keeps the world origin out of the bounds.
    Vector3 first = t->TransformPoint(verts[0]);
    Bounds b(first, Vector3::zero);
    for (const Vector3& v : verts) b.Encapsulate(t->TransformPoint(v));
    return b;
}

Vector3 ColliderClosestPoint(const Collider& c, Vector3 p) {
    Transform* t = c.transform();
    Vector3 scale = t->lossyScale();
    Pose pose = ColliderWorldPose(c);
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        Vector3 h = Vector3::Scale(Abs(box->size()), Abs(scale)) * 0.5f;
        // Undoes rotation and position only; the scale is already in h, so distances stay in world
        // units.
        Vector3 local = Quaternion::Inverse(pose.rotation) * (p - pose.position);
        Vector3 clamped(std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y), std::clamp(local.z, -h.z, h.z));
        return pose.position + pose.rotation * clamped;
    }
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        float r = SphereRadius(*sphere, scale);
        Vector3 d = p - pose.position;
        // A point inside is its own answer. As the radius is always positive, this also keeps a
        // zero vector from being normalized below.
        if (d.sqrMagnitude() <= r * r) return p;
        return pose.position + d.normalized() * r;
    }
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        float r, h;
        CapsuleDims(*cap, scale, r, h);
        Vector3 axis = pose.rotation * AxisOf(cap->direction()) * std::max(0.0f, h * 0.5f - r);
        Vector3 s = ClosestOnSegment(pose.position - axis, pose.position + axis, p);
        Vector3 d = p - s;
        if (d.sqrMagnitude() <= r * r) return p;
        return s + d.normalized() * r;
    }
    std::vector<Vector3> verts;
    std::vector<int> idx;
    // Unusable triangles fall back to the collider's centre.
    if (!MeshColliderTriangles(c, verts, idx, nullptr)) return pose.position;
    Vector3 best = pose.position;
    float bestD = Mathf::Infinity;
    // Tests each triangle in world space. A mesh is treated as a surface, so a point inside it
    // moves to the nearest face, whereas boxes, spheres and capsules count as solid.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vector3 q = ClosestOnTriangle(p, t->TransformPoint(verts[static_cast<size_t>(idx[i])]),
                                      t->TransformPoint(verts[static_cast<size_t>(idx[i + 1])]),
                                      t->TransformPoint(verts[static_cast<size_t>(idx[i + 2])]));
        float d = (q - p).sqrMagnitude();
        if (d < bestD) {
            bestD = d;
            best = q;
        }
    }
    return best;
}

}  // namespace engine
