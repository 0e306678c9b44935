/*
 * Turns the colliders of object trees into world-space triangles and solid volumes for building a
 * navigation mesh. CollectNavGeometry checks what lies above each root, Walk descends and picks
 * the colliders that count, and AddCollider converts each by its shape and appends it to one
 * shared NavGeometry. Boxes, spheres and capsules also leave a NavSolid, which VerticalSpan can
 * later ask for the heights it fills at a given x and z; mesh colliders leave only triangles.
 * LiveRoots supplies the roots of the live scenes, and NavHash digests raw bytes so that equal
 * input can be recognised.
 */
#include "engine/nav/internal/NavGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/mesh/Mesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsShapes.h"

namespace engine {

namespace {

Vector3 Abs(Vector3 v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

// A capsule (a sphere when the height is no more than the diameter) along `axis` of `rotation`,
// coarse enough for voxels a fraction of its radius.
void AppendCapsule(Vector3 center, Quaternion rotation, int axis, float radius, float height, NavGeometry& out) {
    constexpr int kAround = 12, kRings = 3;
    // Half the length of the straight middle part: height 2 and radius 0.5 give 0.5. It is zero
    // for a sphere, where the two hemispheres meet.
    const float half = std::max(0.0f, height * 0.5f - radius);
    // Rings from the bottom pole to the top pole; each hemisphere has kRings rings past its pole.
    std::vector<std::pair<float, float>> rings;  // (along the axis, ring radius)
    // The angle runs from -90 degrees, a pole of ring radius 0, to 0 degrees, where the ring has
    // the full radius; the second loop mirrors this for the top. That makes 8 rings, so 7 bands of
    // 12 quads and 168 triangles, of which those collapsed at the poles have no area.
    for (int i = 0; i <= kRings; ++i) {
        const float a = -Mathf::PI * 0.5f + Mathf::PI * 0.5f * static_cast<float>(i) / kRings;
        rings.push_back({-half + radius * std::sin(a), radius * std::cos(a)});
    }
    for (int i = 0; i <= kRings; ++i) {
        const float a = Mathf::PI * 0.5f * static_cast<float>(i) / kRings;
        rings.push_back({half + radius * std::sin(a), radius * std::cos(a)});
    }
    auto point = [&](float along, float r, int k) {
        const float t = 2.0f * Mathf::PI * static_cast<float>(k) / kAround;
        const float c = r * std::cos(t), s = r * std::sin(t);
        Vector3 local = axis == 0 ? Vector3(along, c, s) : axis == 1 ? Vector3(c, along, s) : Vector3(c, s, along);
        return center + rotation * local;
    };
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (int k = 0; k < kAround; ++k) {
            const Vector3 a = point(rings[i].first, rings[i].second, k), b = point(rings[i].first, rings[i].second, k + 1);
            const Vector3 c = point(rings[i + 1].first, rings[i + 1].second, k), d = point(rings[i + 1].first, rings[i + 1].second, k + 1);
            out.AddTriangle(a, c, b);
            out.AddTriangle(b, c, d);
        }
}

// Adds the shell as triangles and the same shape as a solid. Both work out the half length alike,
// and they must keep doing so or the filled volume would no longer match its surface.
void AddCapsule(Vector3 center, Quaternion rotation, int axis, float radius, float height, NavGeometry& out) {
    AppendCapsule(center, rotation, axis, radius, height, out);
    const float half = std::max(0.0f, height * 0.5f - radius);
    const Vector3 dir = rotation * (axis == 0 ? Vector3::right : axis == 1 ? Vector3::up : Vector3::forward);
    NavSolid solid;
    solid.kind = NavSolid::Kind::Capsule;
    solid.a = center - dir * half;
    solid.b = center + dir * half;
    solid.radius = radius;
    out.solids.push_back(solid);
}

// The parameter interval [t0, t1] where the line o + t·up is within `r` of the point c.
bool SphereSpan(Vector3 o, Vector3 c, float r, float& t0, float& t1) {
    // With the centre at height 2, radius 1 and the line passing 0.6 to the side, h is 0.8 and,
    // from an origin at height 0, the span is 1.2 to 2.8.
    const float dx = o.x - c.x, dz = o.z - c.z;
    const float h2 = r * r - dx * dx - dz * dz;
    if (h2 < 0.0f) return false;
    const float h = std::sqrt(h2);
    t0 = c.y - o.y - h;
    t1 = c.y - o.y + h;
    return true;
}

// Climbs from the object itself to the top; one inactive ancestor is enough to rule it out.
bool ActiveChain(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (!t->gameObject()->activeSelf()) return false;
    return true;
}

// The object's own body counts too. A collider under a body can move, so it is not part of the
// static level.
bool HasBodyAbove(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Rigidbody>()) return true;
    return false;
}

void AddCollider(const Collider& c, NavGeometry& out) {
    const Transform* t = c.transform();
    // A mirrored object has negative scale, but radii and half extents must not be negative, since
    // VerticalSpan compares distances against them.
    const Vector3 scale = Abs(t->lossyScale());
    const Quaternion rot = t->rotation();
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        // The physics shape: the world centre, the object's rotation, the size times the scale.
        const Vector3 center = t->TransformPoint(box->center());
        const Vector3 size = Vector3::Scale(Abs(box->size()), scale);
        auto mesh = Mesh::Primitive("Box");
        std::vector<Vector3> w;
        for (const Vector3& v : mesh->vertices) w.push_back(center + rot * Vector3::Scale(v, size));
        for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3)
            out.AddTriangle(w[mesh->triangles[i]], w[mesh->triangles[i + 1]], w[mesh->triangles[i + 2]]);
        NavSolid solid;
        solid.kind = NavSolid::Kind::Box;
        solid.center = center;
        solid.rotation = rot;
        // The primitive's vertices were scaled by the full size, so half of it matches them as
        // long as the primitive has unit edges around its origin.
        solid.halfExtents = size * 0.5f;
        out.solids.push_back(solid);
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 with
        // scale (1, 2, 3) becomes 1.5. A height of twice the radius leaves no straight part.
        const float r = sphere->radius() * std::max({scale.x, scale.y, scale.z});
        AddCapsule(t->TransformPoint(sphere->center()), rot, 1, r, 2.0f * r, out);
    } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        const int d = std::clamp(cap->direction(), 0, 2);
        // The radius follows the larger scale across the axis and the height the scale along it.
        // For direction 1, scale (2, 3, 1), radius 0.5 and height 2, the result is radius 1 and
        // height 6.
        const float cross = d == 0 ? std::max(scale.y, scale.z) : d == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y);
        AddCapsule(t->TransformPoint(cap->center()), rot, d, cap->radius() * cross, cap->height() * scale[d], out);
    } else {
        std::vector<Vector3> verts;
        std::vector<int> idx;
        // A collider that yields no triangles is left out entirely and not counted in
        // colliderCount.
        if (!MeshColliderTriangles(c, verts, idx, nullptr)) return;  // the physics check names it
        for (Vector3& v : verts) v = t->TransformPoint(v);
        for (size_t i = 0; i + 2 < idx.size(); i += 3) out.AddTriangle(verts[idx[i]], verts[idx[i + 1]], verts[idx[i + 2]]);
    }
    ++out.colliderCount;
}

// An inactive object ends its whole branch, but one skipped for its layer or body doesn't: its
// children are still visited and judged for themselves. underAgent is passed down, so once an
// agent is met nothing below it adds geometry.
void Walk(GameObject* go, LayerMask layers, bool underAgent, NavGeometry& out) {
    if (!go->activeSelf()) return;
    underAgent = underAgent || go->GetComponent<NavMeshAgent>() != nullptr;
    if (!underAgent && layers.Contains(go->layer()) && !HasBodyAbove(go))
        for (Collider* c : go->GetComponents<Collider>())
            if (c->enabled() && !c->isTrigger()) AddCollider(*c, out);
    for (Transform* child : go->transform()->children()) Walk(child->gameObject(), layers, underAgent, out);
}

}  // namespace

bool NavSolid::VerticalSpan(float x, float z, float& y0, float& y1) const {
    // The line starts at height 0 and its direction has length 1, so the parameter t is the world
    // height itself and can be returned unchanged.
    const Vector3 o(x, 0.0f, z);
    if (kind == Kind::Box) {
        // The slab test in the box's own frame.
        const Quaternion inv = Quaternion::Inverse(rotation);
        const Vector3 lo = inv * (o - center), ld = inv * Vector3::up;
        float t0 = -1e30f, t1 = 1e30f;
        // Each axis narrows the interval. An unrotated box at height 1 with a vertical half extent
        // of 0.5 gives 0.5 to 1.5 on the y axis; on x and z the line runs parallel and is only
        // tested for being inside.
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(ld[i]) < 1e-6f) {
                if (std::fabs(lo[i]) > halfExtents[i]) return false;
                continue;
            }
            float ta = (-halfExtents[i] - lo[i]) / ld[i], tb = (halfExtents[i] - lo[i]) / ld[i];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1) return false;
        }
        y0 = t0;
        y1 = t1;
        return true;
    }
    // A capsule is convex, so the hull of its end spheres' and its cylinder's spans is its span.
    bool any = false;
    float lo = 1e30f, hi = -1e30f;
    auto take = [&](float t0, float t1) {
        any = true;
        lo = std::min(lo, t0);
        hi = std::max(hi, t1);
    };
    float t0, t1;
    if (SphereSpan(o, a, radius, t0, t1)) take(t0, t1);
    if (SphereSpan(o, b, radius, t0, t1)) take(t0, t1);
    const Vector3 axis = b - a;
    const float len = axis.magnitude();
    if (len > 1e-6f) {
        // Taking away the part along the axis leaves the offset from it, so the quadratic below
        // finds the heights where that offset equals the radius.
        const Vector3 u = axis / len, w0 = o - a;
        const Vector3 dp = Vector3::up - u * u.y, wp = w0 - u * Vector3::Dot(w0, u);
        const float qa = Vector3::Dot(dp, dp), qb = 2.0f * Vector3::Dot(wp, dp), qc = Vector3::Dot(wp, wp) - radius * radius;
        float c0 = -1e30f, c1 = 1e30f;
        bool hit = true;
        // An upright capsule leaves no sideways direction: the distance to the axis is constant,
        // so the line is inside at all heights or at none, and the ends alone limit it.
        if (qa < 1e-8f) hit = qc <= 0.0f;
        else {
            const float disc = qb * qb - 4.0f * qa * qc;
            if (disc < 0.0f) hit = false;
            else {
                const float s = std::sqrt(disc);
                c0 = (-qb - s) / (2.0f * qa);
                c1 = (-qb + s) / (2.0f * qa);
            }
        }
        // Only between the ends: 0 <= (o + t·up - a)·u <= len.
        const float base = Vector3::Dot(w0, u);
        if (std::fabs(u.y) < 1e-6f) hit = hit && base >= 0.0f && base <= len;
        else {
            float s0 = -base / u.y, s1 = (len - base) / u.y;
            if (s0 > s1) std::swap(s0, s1);
            c0 = std::max(c0, s0);
            c1 = std::min(c1, s1);
        }
        // An upright segment from height 1 to 3 with radius 0.5, hit on its axis, gives 1 to 3
        // here; with the end spheres the result is 0.5 to 3.5.
        if (hit && c0 <= c1) take(c0, c1);
    }
    if (!any) return false;
    y0 = lo;
    y1 = hi;
    return true;
}

// Corners are not shared between triangles. Three floats make a vertex, so after two triangles
// there are 18 floats and the next base is 6.
void NavGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c) {
    const int base = static_cast<int>(vertices.size() / 3);
    for (const Vector3& v : {a, b, c}) {
        vertices.push_back(v.x);
        vertices.push_back(v.y);
        vertices.push_back(v.z);
    }
    triangles.push_back(base);
    triangles.push_back(base + 1);
    triangles.push_back(base + 2);
}

void CollectNavGeometry(const std::vector<GameObject*>& roots, LayerMask layers, NavGeometry& out) {
    for (GameObject* root : roots) {
        // A root given from the middle of a hierarchy still honours its parents' state.
        if (!ActiveChain(root)) continue;
        bool underAgent = false;
        // Starts at the parent because Walk checks the root itself for an agent.
        for (const Transform* t = root->transform()->parent(); t; t = t->parent())
            underAgent = underAgent || t->gameObject()->GetComponent<NavMeshAgent>() != nullptr;
        Walk(root, layers, underAgent, out);
    }
}

std::vector<GameObject*> LiveRoots() {
    std::vector<GameObject*> roots;
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return roots;
    World& world = rt->world();
    // Scene order and root order are kept, as the order of the triangles, and so a digest over
    // them, depends on it.
    for (int handle : world.liveScenes())
        if (const SceneRecord* s = world.scene(handle)) roots.insert(roots.end(), s->roots.begin(), s->roots.end());
    return roots;
}

void NavHash::Add(const void* data, size_t bytes) {
    // FNV-1a over the bytes; the floats' exact bits, so any change of geometry shows.
    const auto* p = static_cast<const unsigned char*>(data);
    // Each byte is mixed in before the multiply, so order matters. Separate calls run on as one
    // stream with no mark between them, so callers must add the same items in the same order to
    // get equal digests.
    for (size_t i = 0; i < bytes; ++i) {
        h_ ^= p[i];
        h_ *= 1099511628211ull;
    }
}

}  // namespace engine
