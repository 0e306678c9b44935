#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace engine::gl {

// Unlit, coloured, textured triangles built on the CPU each frame: lines, trails, particles and
// sprites.
struct StripVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

struct StripMesh {
    std::vector<StripVertex> vertices;
    std::vector<uint32_t> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
};

struct StripPoint {
    Vector3 position;
    float width = 1.0f;
    Color color = Color::white;
    float t = 0.0f;  // 0..1 along the strip; becomes the texture's u
};

// Where the strip is seen from: the eye point for a perspective camera, else the view direction.
struct ViewPoint {
    Vector3 eye;
    Vector3 forward{0, 0, 1};
    bool orthographic = false;
    Vector3 DirectionTo(Vector3 p) const;  // from the point towards the viewer
};

// A ribbon through the points, each `width` wide across the line and turned towards the viewer.
void AppendFacingStrip(const std::vector<StripPoint>& points, const ViewPoint& view, StripMesh& out);

// A square of `size` around `center` spanned by the unit camera axes `right` and `up`.
void AppendBillboard(Vector3 center, Vector3 right, Vector3 up, float size, Color color, StripMesh& out);

// Four corners in order around the quad, with their texture coordinates.
void AppendQuad(const Vector3 (&corners)[4], const Vector2 (&uvs)[4], Color color, StripMesh& out);

// The outline of a radial fill of `rect`: the centre first, then points on the rect's border from
// the start direction (fillOrigin: 0 bottom, 1 right, 2 top, 3 left) going clockwise through
// `amount` of a turn, corners included. Fewer than three points when nothing shows.
std::vector<Vector2> RadialFillOutline(const Rect& rect, float amount, int origin);

}  // namespace engine::gl
