#pragma once
#include <vector>

#include "engine/core/math/AnimationCurve.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"
#include "engine/view/Renderer.h"

namespace engine {

// A strip through its points. Width and colour are given along the line by t, from 0 at the
// first point to 1 at the last, measured by length. The width is widthCurve(t) when the curve
// has keys, otherwise startWidth blended to endWidth, times widthMultiplier.
class LineRenderer final : public Renderer {
public:
    std::vector<Vector3> positions{Vector3(0, 0, 0), Vector3(0, 0, 1)};
    float widthMultiplier = 1.0f;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    AnimationCurve widthCurve;
    Color startColor = Color::white;
    Color endColor = Color::white;
    bool useWorldSpace = true;  // false: the points are in this object's space
    bool loop = false;          // joins the last point back to the first

    int positionCount() const { return static_cast<int>(positions.size()); }
    void set_positionCount(int count);  // new points start at the origin
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& points);
    int GetPositions(std::vector<Vector3>& out) const;

    Vector3 GetWorldPosition(int index) const;
    float WidthAt(float t) const;
    Color ColorAt(float t) const;
    // t of each point, by length along the line (by index when the line has no length).
    std::vector<float> PointParameters() const;

    Bounds bounds() const override;
    static void Register();
};

}  // namespace engine
