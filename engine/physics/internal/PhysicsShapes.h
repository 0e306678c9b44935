#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Bounds.h"
#include "engine/physics/internal/PhysicsInternal.h"

namespace engine {

class Collider;

// The collider's rigid pose in the world: its transform's rotation at its centre.
Pose ColliderWorldPose(const Collider& c);

// A Bullet shape for the collider at this world scale (scale is baked into the dimensions).
// Null, with the reason, when the collider's data cannot make a shape.
std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, Vector3 lossyScale, std::unique_ptr<btTriangleMesh>& mesh,
                                             std::string* problem);

// Volume at the current scale; weights the centre of mass of a body made of several colliders.
float ColliderVolume(const Collider& c);

Bounds ColliderBounds(const Collider& c);
Vector3 ColliderClosestPoint(const Collider& c, Vector3 point);

// The triangles a MeshCollider uses, in its local space; false with the reason when unusable.
bool MeshColliderTriangles(const Collider& c, std::vector<Vector3>& vertices, std::vector<int>& indices, std::string* problem);

}  // namespace engine
