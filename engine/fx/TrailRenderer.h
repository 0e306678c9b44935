#pragma once
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"
#include "engine/view/Renderer.h"

namespace engine {

// Remembers where its transform has been during the last `time` seconds (game time) while
// emitting: a new point whenever the transform has moved minVertexDistance from the newest one.
// Points are sampled after LateUpdate; once every point has expired, the next one is laid where
// the transform stands. Width and colour run from start at the newest point (the
// head) to end at the oldest.
class TrailRenderer final : public Renderer {
public:
    float time = 5.0f;
    float startWidth = 1.0f;
    float endWidth = 0.0f;
    Color startColor = Color::white;
    Color endColor{1, 1, 1, 0};
    bool emitting = true;
    float minVertexDistance = 0.1f;

    struct Point {
        Vector3 position;
        double time = 0.0;  // when it was laid down
    };
    const std::vector<Point>& points() const { return points_; }  // oldest first
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vector3 GetPosition(int index) const;
    void Clear() { points_.clear(); }

    float WidthAt(float t) const { return Mathf::Lerp(startWidth, endWidth, t); }
    Color ColorAt(float t) const { return Color::Lerp(startColor, endColor, t); }

    Bounds bounds() const override;
    void OnEnable() override;
    void OnDisable() override;
    static void Register();

private:
    friend class FxSystem;
    void Tick(double now);
    std::vector<Point> points_;
};

}  // namespace engine
