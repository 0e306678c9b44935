#pragma once
#include <vector>

#include "engine/spline/Spline.h"

namespace engine::spline {

// The curve at one percent in the points' own space, before the object's transform.
struct LocalSample {
    Vector3 position;
    Vector3 derivative;  // d position / d segment parameter; may be zero at a flat Bezier end
    Vector3 normal;
    Color color;
    float size = 1.0f;
};

// Where a percent falls: segment index and the parameter 0..1 within it.
struct SegmentPlace {
    int segment = 0;
    float t = 0.0f;
};

int SegmentCount(int pointCount, bool closed);
SegmentPlace PlaceOf(double percent, int segments);

// Needs at least two points.
LocalSample SampleCurve(const std::vector<SplinePoint>& points, Spline::CurveType type, bool closed, double percent);

}  // namespace engine::spline
