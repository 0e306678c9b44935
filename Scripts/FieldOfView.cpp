/*
 * Runs two separate jobs around one view cone. A coroutine started in Start periodically refills
 * visibleTargets and tints the renderer by whether anything was found. LateUpdate casts a fan of
 * rays, refines the places where neighbouring rays disagree, and rebuilds the view mesh from the
 * end points. Both jobs use viewRadius, viewAngle and obstacleMask, but neither reads the other's
 * results.
 */
#include "Scripts/FieldOfView.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/mesh/Mesh.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/view/Renderer.h"

using namespace engine;

namespace zorvan {

void FieldOfView::Start() {
    viewMesh_ = std::make_shared<Mesh>();
    viewMesh_->name = "View Mesh";
    // The filter is given the mesh once; DrawFieldOfView refills this same object instead of
    // making a new one.
    if (viewMeshFilter) viewMeshFilter->mesh = viewMesh_;
    StartCoroutine(FindTargetsWithDelay(kScanInterval));
}

void FieldOfView::LateUpdate() { DrawFieldOfView(); }

Routine FieldOfView::FindTargetsWithDelay(float delay) {
    for (;;) {
        // Waiting comes first, so the list stays empty for the first interval after Start.
        co_await WaitForSeconds(delay);
        FindVisibleTargets();
    }
}

void FieldOfView::SetColor(float r, float g, float b) {
    if (rend) rend->material()->color = Color(r, g, b, 1.0f);
}

void FieldOfView::FindVisibleTargets() {
    visibleTargets.clear();
    const Vector3 own = transform()->position();
    for (Collider* c : Physics::OverlapSphere(own, viewRadius, targetMask)) {
        Transform* t = c->transform();
        const Vector3 offset = t->position() - own;
        const Vector3 dir = offset.normalized();
        // Compared against the whole opening, so the list reaches wider than the drawn fan.
        if (Vector3::Angle(transform()->forward(), dir) >= viewAngle) continue;
        // The ray ends at the target's position, so an obstacle behind the target does not hide
        // it.
        if (Physics::Raycast(own, dir, nullptr, offset.magnitude(), obstacleMask)) continue;
        visibleTargets.push_back(t);
        SetColor(0.8f, 0.5f, 0.5f);
    }
    if (visibleTargets.empty()) SetColor(0.9f, 0.9f, 0.9f);
}

Vector3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
    if (!angleIsGlobal) angleInDegrees += transform()->eulerAngles().y;
    const float a = angleInDegrees * Mathf::Deg2Rad;
    // Sine goes to x and cosine to z because angles are measured from the z axis towards x: 0
    // gives (0, 0, 1) and 90 gives (1, 0, 0).
    return Vector3(std::sin(a), 0.0f, std::cos(a));
}

FieldOfView::ViewCastInfo FieldOfView::ViewCast(float globalAngle) const {
    const Vector3 dir = DirFromAngle(globalAngle, true);
    const Vector3 own = transform()->position();
    RaycastHit hit;
    if (Physics::Raycast(own, dir, &hit, viewRadius, obstacleMask)) return {true, hit.point, hit.distance, globalAngle};
    // A miss still yields a point, at full radius, so the fan's rim is closed where nothing blocks
    // the view.
    return {false, own + dir * viewRadius, viewRadius, globalAngle};
}

// Bisects the gap between two rays to close in on an obstacle's edge. A middle ray that resembles
// the min ray moves the lower bound, any other moves the upper one. Rays at 10 and 12 degrees are
// first split at 11, and four rounds narrow the gap from 2 to 0.125 degrees. A side that no middle
// ray fell on stays zero, which the caller reads as no point.
FieldOfView::EdgeInfo FieldOfView::FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast) const {
    float minAngle = minViewCast.angle;
    float maxAngle = maxViewCast.angle;
    EdgeInfo edge{Vector3::zero, Vector3::zero};
    for (int i = 0; i < edgeResolveIterations; ++i) {
        const float angle = (minAngle + maxAngle) / 2.0f;
        const ViewCastInfo cast = ViewCast(angle);
        const bool thresholdExceeded = std::fabs(minViewCast.dst - cast.dst) > edgeDstThreshold;
        if (cast.hit == minViewCast.hit && !thresholdExceeded) {
            minAngle = angle;
            edge.pointA = cast.point;
        } else {
            maxAngle = angle;
            edge.pointB = cast.point;
        }
    }
    return edge;
}

void FieldOfView::DrawFieldOfView() {
    // The mesh is made in Start, and this method is also registered as an operation of its own.
    if (!viewMesh_) return;
    const int stepCount = Mathf::RoundToInt(viewAngle * meshResolution);
    // An opening of 90 with resolution 0.5 gives 45 steps of 2 degrees, hence 46 rays. Zero steps
    // would divide by zero; the loop then casts a single ray.
    const float stepAngle = stepCount != 0 ? viewAngle / static_cast<float>(stepCount) : 0.0f;
    const float yaw = transform()->eulerAngles().y;
    viewPoints_.clear();
    ViewCastInfo previous;
    for (int i = 0; i <= stepCount; ++i) {
        const float angle = yaw - viewAngle / 2.0f + stepAngle * static_cast<float>(i);
        const ViewCastInfo cast = ViewCast(angle);
        if (i > 0) {
            const bool thresholdExceeded = std::fabs(previous.dst - cast.dst) > edgeDstThreshold;
            // Two hits far apart in distance lie on different obstacles, so that gap needs
            // refining as much as a change between hit and miss.
            if (previous.hit != cast.hit || (previous.hit && cast.hit && thresholdExceeded)) {
                const EdgeInfo edge = FindEdge(previous, cast);
                // The edge points go in before the current ray's point, as the triangles rely on
                // the points running in order across the fan.
                if (edge.pointA != Vector3::zero) viewPoints_.push_back(edge.pointA);
                if (edge.pointB != Vector3::zero) viewPoints_.push_back(edge.pointB);
            }
        }
        viewPoints_.push_back(cast.point);
        previous = cast;
    }

    Mesh& mesh = *viewMesh_;
    mesh.Clear();
    mesh.vertices.reserve(viewPoints_.size() + 1);
    mesh.vertices.push_back(Vector3::zero);
    // The rays work in world space, while the fan's apex is the local origin, so each point is
    // converted before the forward shift.
    for (const Vector3& p : viewPoints_)
        mesh.vertices.push_back(transform()->InverseTransformPoint(p) + Vector3::forward * maskCutawayDst);
    const uint32_t vertexCount = static_cast<uint32_t>(mesh.vertices.size());
    // Every triangle shares vertex 0: five vertices give (0,1,2), (0,2,3) and (0,3,4). Adding 2 to
    // k, not subtracting it from the unsigned count, avoids wrapping when only the apex exists.
    for (uint32_t k = 0; k + 2 < vertexCount; ++k) mesh.triangles.insert(mesh.triangles.end(), {0u, k + 1, k + 2});
    mesh.RecalculateNormals();
}

void FieldOfView::Register() {
    RegisterType<FieldOfView, Behaviour>("FieldOfView", [](TypeBuilder<FieldOfView>& t) {
        t.field("viewRadius", &FieldOfView::viewRadius)
            .field("viewAngle", &FieldOfView::viewAngle)
            .field("targetMask", &FieldOfView::targetMask)
            .field("obstacleMask", &FieldOfView::obstacleMask)
            .hidden("visibleTargets", &FieldOfView::visibleTargets)
            .field("meshResolution", &FieldOfView::meshResolution)
            .field("edgeResolveIterations", &FieldOfView::edgeResolveIterations)
            .field("edgeDstThreshold", &FieldOfView::edgeDstThreshold)
            .field("maskCutawayDst", &FieldOfView::maskCutawayDst)
            .field("viewMeshFilter", &FieldOfView::viewMeshFilter)
            .field("rend", &FieldOfView::rend)
            .op("FindVisibleTargets", &FieldOfView::FindVisibleTargets)
            .op("DrawFieldOfView", &FieldOfView::DrawFieldOfView);
    });
}

}  // namespace zorvan
