/*
 * Forwards static navigation queries to the current runtime's NavWorld; without a runtime or that
 * module they return false or an empty triangulation.
 */
#include "engine/nav/NavMesh.h"

#include "engine/core/Runtime.h"
#include "engine/nav/internal/NavWorld.h"

namespace engine {

namespace {
NavWorld* Nav() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->module<NavWorld>() : nullptr;
}
}  // namespace

bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    // Reset before the lookup, so a query made without a world does not leave an earlier result in
    // `hit`.
    hit = NavMeshHit{};
    NavWorld* w = Nav();
    return w && w->SamplePosition(sourcePosition, hit, maxDistance, areaMask);
}

bool NavMesh::RandomPoint(Vector3 center, float radius, NavMeshHit& hit, int areaMask) {
    hit = NavMeshHit{};
    NavWorld* w = Nav();
    return w && w->RandomPoint(center, radius, hit, areaMask);
}

bool NavMesh::CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path) {
    // Cleared first for the same reason: without a world the path ends up empty and PathInvalid.
    path.ClearCorners();
    NavWorld* w = Nav();
    return w && w->CalculatePath(sourcePosition, targetPosition, areaMask, path);
}

NavMeshTriangulation NavMesh::CalculateTriangulation() {
    NavWorld* w = Nav();
    return w ? w->Triangulation() : NavMeshTriangulation{};
}

}  // namespace engine
