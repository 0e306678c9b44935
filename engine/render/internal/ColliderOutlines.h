#pragma once
#include "engine/render/internal/Geometry.h"

namespace engine::gl {

// The outline of every enabled collider on an active object, as thin ribbons facing `view`:
// boxes by their edges, spheres and capsules by their rings, mesh colliders by their bounds.
// Solid colliders are green, triggers yellow.
void AppendColliderOutlines(const ViewPoint& view, StripMesh& out);

}  // namespace engine::gl
