/*
 * Holds the points of a line and answers questions about its positions, width, colour and extent.
 * PointParameters turns the points into t values, which bounds feeds to WidthAt to find how much
 * to widen the box around them. Access by index is checked, and a bad index logs an error instead
 * of touching the vector.
 */
#include "engine/fx/LineRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/reflection/TypeBuilder.h"

namespace engine {

namespace {
void OutOfRange(const LineRenderer* l, const char* what, int index) {
    Debug::LogError(std::string("LineRenderer.") + what + " on '" + l->name() + "': index " + std::to_string(index) +
                    " is out of range (positionCount " + std::to_string(l->positionCount()) + ")");
}
}  // namespace

// A negative count is treated as 0; shrinking drops points from the end.
void LineRenderer::set_positionCount(int count) { positions.resize(static_cast<size_t>(std::max(0, count))); }

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount()) return OutOfRange(this, "SetPosition", index);
    positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        OutOfRange(this, "GetPosition", index);
        // The caller still gets a value; in local space GetWorldPosition turns this zero into the
        // object's own position.
        return Vector3::zero;
    }
    return positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(const std::vector<Vector3>& points) { positions = points; }

int LineRenderer::GetPositions(std::vector<Vector3>& out) const {
    out = positions;
    return positionCount();
}

Vector3 LineRenderer::GetWorldPosition(int index) const {
    const Vector3 p = GetPosition(index);
    return useWorldSpace ? p : transform()->TransformPoint(p);
}

float LineRenderer::WidthAt(float t) const {
    t = Mathf::Clamp01(t);
    const float w = widthCurve.length() > 0 ? widthCurve.Evaluate(t) : Mathf::Lerp(startWidth, endWidth, t);
    return w * widthMultiplier;
}

Color LineRenderer::ColorAt(float t) const { return Color::Lerp(startColor, endColor, t); }

// The first pass stores the running length and the second divides by the total: points at x = 0, 1
// and 4 give 0, 0.25 and 1. Lengths are measured between the stored positions, and the closing
// segment of a loop is not counted.
std::vector<float> LineRenderer::PointParameters() const {
    const size_t n = positions.size();
    std::vector<float> t(n, 0.0f);
    if (n < 2) return t;
    float total = 0.0f;
    for (size_t i = 1; i < n; ++i) {
        total += Vector3::Distance(positions[i - 1], positions[i]);
        t[i] = total;
    }
    // When the points all coincide the index decides, so three equal points give 0, 0.5 and 1. At
    // least two points are left here, so n - 1 is not zero.
    for (size_t i = 0; i < n; ++i) t[i] = total > 0.0f ? t[i] / total : static_cast<float>(i) / static_cast<float>(n - 1);
    return t;
}

Bounds LineRenderer::bounds() const {
    if (positions.empty()) return Renderer::bounds();
    // Starts as a single point at the first position, so the box does not take in the world origin
    // needlessly.
    Bounds b(GetWorldPosition(0), Vector3::zero);
    float widest = 0.0f;
    const std::vector<float> t = PointParameters();
    for (int i = 0; i < positionCount(); ++i) {
        b.Encapsulate(GetWorldPosition(i));
        // The absolute value is needed because widthMultiplier or the curve can be negative.
        // Widths are sampled at the points only.
        widest = std::max(widest, std::fabs(WidthAt(t[static_cast<size_t>(i)])));
    }
    b.Expand(widest);
    return b;
}

void LineRenderer::Register() {
    RegisterType<LineRenderer, Renderer>("LineRenderer", [](TypeBuilder<LineRenderer>& t) {
        t.field("positions", &LineRenderer::positions)
            .field("widthMultiplier", &LineRenderer::widthMultiplier)
            .field("startWidth", &LineRenderer::startWidth)
            .field("endWidth", &LineRenderer::endWidth)
            .field("widthCurve", &LineRenderer::widthCurve)
            .field("startColor", &LineRenderer::startColor)
            .field("endColor", &LineRenderer::endColor)
            .field("useWorldSpace", &LineRenderer::useWorldSpace)
            .field("loop", &LineRenderer::loop);
    });
}

}  // namespace engine
