/*
 * Keeps a time-limited history of the places the transform has been. Enabling adds the trail to
 * FxSystem, whose late frame calls Tick with the runtime clock's time; with no FxSystem nothing is
 * recorded. Tick drops expired points and then appends at most one, which keeps points_ oldest
 * first for GetPosition and bounds.
 */
#include "engine/fx/TrailRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/internal/FxSystem.h"

namespace engine {

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Debug::LogError("TrailRenderer.GetPosition on '" + name() + "': index " + std::to_string(index) +
                        " is out of range (positionCount " + std::to_string(positionCount()) + ")");
        return Vector3::zero;
    }
    return points_[static_cast<size_t>(index)].position;
}

void TrailRenderer::Tick(double now) {
    // A point exactly `time` old is still inside the window.
    const double keep = std::max(0.0f, time);
    // Expiry comes before the emitting test, so a trail that has stopped emitting still runs out.
    std::erase_if(points_, [&](const Point& p) { return now - p.time > keep + 1e-6; });
    if (!emitting || keep <= 0.0) return;
    const Vector3 here = transform()->position();
    const float step = std::max(0.0f, minVertexDistance);
    // With a step of 0 the >= holds even at rest, so a still transform lays a point every Tick.
    if (points_.empty() || Vector3::Distance(points_.back().position, here) >= step) points_.push_back({here, now});
}

Bounds TrailRenderer::bounds() const {
    if (points_.empty()) return Renderer::bounds();
    // Starts at a real point, so the world origin is not drawn into the box.
    Bounds b(points_.front().position, Vector3::zero);
    for (const Point& p : points_) b.Encapsulate(p.position);
    // Widths between the two ends never exceed the larger magnitude.
    b.Expand(std::max(std::fabs(startWidth), std::fabs(endWidth)));
    return b;
}

void TrailRenderer::OnEnable() {
    if (FxSystem* fx = FxSystem::Find()) fx->Add(this);
}

void TrailRenderer::OnDisable() {
    if (FxSystem* fx = FxSystem::Find()) fx->Remove(this);
}

void TrailRenderer::Register() {
    RegisterType<TrailRenderer, Renderer>("TrailRenderer", [](TypeBuilder<TrailRenderer>& t) {
        t.field("time", &TrailRenderer::time)
            .field("startWidth", &TrailRenderer::startWidth)
            .field("endWidth", &TrailRenderer::endWidth)
            .field("startColor", &TrailRenderer::startColor)
            .field("endColor", &TrailRenderer::endColor)
            .field("emitting", &TrailRenderer::emitting)
            .field("minVertexDistance", &TrailRenderer::minVertexDistance)
            .op("Clear", &TrailRenderer::Clear);
    });
}

}  // namespace engine
