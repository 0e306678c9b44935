#pragma once
#include <limits>
#include <vector>

#include "engine/core/math/Vector3.h"

namespace engine {

// A point found on the navigation mesh.
struct NavMeshHit {
    Vector3 position;
    float distance = std::numeric_limits<float>::infinity();  // from the point asked about
    int mask = 0;                                             // the area bit of the polygon found
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

// The corners of a path over the mesh, start and end included.
class NavMeshPath {
public:
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

// The mesh as triangles over its polygons, for drawing and inspection.
struct NavMeshTriangulation {
    std::vector<Vector3> vertices;
    std::vector<int> indices;  // three per triangle
    std::vector<int> areas;    // one per triangle
    std::vector<int> polygon;  // one per triangle: which polygon it belongs to
};

// Queries on the scene's navigation mesh (built by its NavMeshSurface). Without a mesh every
// query finds nothing. The mesh has one area, "Walkable" = 0; masks are bit sets of areas.
struct NavMesh {
    static constexpr int AllAreas = -1;

    // The point of the mesh nearest to `sourcePosition`, if one lies within `maxDistance`.
    static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);

    // A random point of the mesh at most `radius` (across) from `center`, on the part of the mesh
    // reachable from the mesh point nearest `center`, uniform over the area. Draws from the
    // runtime's Random; false when a few draws find no mesh in the circle.
    static bool RandomPoint(Vector3 center, float radius, NavMeshHit& hit, int areaMask = AllAreas);

    // The shortest path between the mesh points nearest `sourcePosition` and `targetPosition`.
    // Partial when the target cannot be reached: then it ends at the reachable point nearest it.
    static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path);

    static NavMeshTriangulation CalculateTriangulation();
};

}  // namespace engine
