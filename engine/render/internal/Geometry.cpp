#include "engine/render/internal/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {

Vector3 ViewPoint::DirectionTo(Vector3 p) const {
    if (orthographic) return -forward;
    const Vector3 d = (eye - p).normalized();
    return d == Vector3::zero ? -forward : d;
}

void AppendFacingStrip(const std::vector<StripPoint>& pts, const ViewPoint& view, StripMesh& out) {
    const size_t n = pts.size();
    if (n < 2) return;
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    Vector3 lastSide(0, 0, 0);
    for (size_t i = 0; i < n; ++i) {
        const Vector3 prev = pts[i == 0 ? 0 : i - 1].position;
        const Vector3 next = pts[i + 1 < n ? i + 1 : n - 1].position;
        Vector3 tangent = (next - prev).normalized();
        Vector3 side = Vector3::Cross(tangent, view.DirectionTo(pts[i].position)).normalized();
        // Looking straight down the line there is no sideways: keep the last usable one.
        if (side == Vector3::zero) side = lastSide == Vector3::zero ? Vector3(1, 0, 0) : lastSide;
        lastSide = side;
        const Vector3 half = side * (pts[i].width * 0.5f);
        out.vertices.push_back({pts[i].position - half, Vector2(pts[i].t, 0.0f), pts[i].color});
        out.vertices.push_back({pts[i].position + half, Vector2(pts[i].t, 1.0f), pts[i].color});
    }
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const uint32_t a = base + i * 2;
        out.indices.insert(out.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
}

void AppendBillboard(Vector3 c, Vector3 right, Vector3 up, float size, Color color, StripMesh& out) {
    const Vector3 r = right * (size * 0.5f), u = up * (size * 0.5f);
    const Vector3 corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
    const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    AppendQuad(corners, uvs, color, out);
}

void AppendQuad(const Vector3 (&corners)[4], const Vector2 (&uvs)[4], Color color, StripMesh& out) {
    const uint32_t b = static_cast<uint32_t>(out.vertices.size());
    for (int i = 0; i < 4; ++i) out.vertices.push_back({corners[i], uvs[i], color});
    out.indices.insert(out.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

namespace {
constexpr float kPi = 3.14159265358979f;

// Where the ray from the rect's centre at `angle` (radians, counter-clockwise from +x) leaves it.
Vector2 BorderPoint(const Rect& r, float angle) {
    const Vector2 c = r.center();
    const float dx = std::cos(angle), dy = std::sin(angle);
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    float t = 1e30f;
    if (std::fabs(dx) > 1e-7f) t = std::min(t, hw / std::fabs(dx));
    if (std::fabs(dy) > 1e-7f) t = std::min(t, hh / std::fabs(dy));
    return Vector2(c.x + dx * t, c.y + dy * t);
}
}  // namespace

std::vector<Vector2> RadialFillOutline(const Rect& r, float amount, int origin) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return {};
    static const float startAngles[4] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};
    const float start = startAngles[std::clamp(origin, 0, 3)];
    const float sweep = amount * 2.0f * kPi;  // clockwise: the angle goes down
    // Corners lie at these angles from the centre; crossing one must put it in the outline.
    const float cornerAngle = std::atan2(r.height, r.width);
    std::vector<float> cuts;
    for (float a : {cornerAngle, kPi - cornerAngle, kPi + cornerAngle, 2 * kPi - cornerAngle}) {
        float d = std::fmod(start - a, 2 * kPi);
        if (d < 0) d += 2 * kPi;  // how far clockwise from the start the corner lies
        if (d > 1e-5f && d < sweep - 1e-5f) cuts.push_back(d);
    }
    // The border is straight between corners, so the ends and the corners are the whole outline.
    cuts.push_back(0.0f);
    cuts.push_back(sweep);
    std::sort(cuts.begin(), cuts.end());
    std::vector<Vector2> out{r.center()};
    for (float d : cuts) out.push_back(BorderPoint(r, start - d));
    return out;
}

}  // namespace engine::gl
