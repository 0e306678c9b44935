/*
 * Evaluates a spline at one percent of its range, in the points' own space. The percent is first
 * turned into a segment and a parameter inside it; that pair picks the two end points whose
 * colour, size and normal are blended linearly, while the curve type decides position and
 * derivative. Segments take equal shares of the percent range whatever their length, so equal
 * percent steps need not cover equal distances.
 */
#include "engine/spline/internal/SplineCurve.h"

#include <algorithm>
#include <cmath>

namespace engine::spline {

namespace {

// Neighbour of point i for Catmull-Rom: wraps on a closed path, and past an open end mirrors
// the last segment so the end tangents follow the path instead of flattening.
Vector3 PointAt(const std::vector<SplinePoint>& pts, int i, bool closed) {
    const int n = static_cast<int>(pts.size());
    // The second modulo brings a negative index back in range: with n = 4, i = -1 gives -1, then
    // (-1 + 4) % 4 = 3, the last point.
    if (closed) return pts[static_cast<size_t>(((i % n) + n) % n)].position;
    if (i < 0) return pts[0].position * 2.0f - pts[1].position;
    if (i >= n) return pts[static_cast<size_t>(n - 1)].position * 2.0f - pts[static_cast<size_t>(n - 2)].position;
    return pts[static_cast<size_t>(i)].position;
}

}  // namespace

int SegmentCount(int pointCount, bool closed) {
    if (pointCount < 2) return 0;
    return closed ? pointCount : pointCount - 1;
}

SegmentPlace PlaceOf(double percent, int segments) {
    if (segments <= 0) return {};
    const double p = std::clamp(percent, 0.0, 1.0);
    const double u = p * segments;
    // With 4 segments, 0.6 gives u = 2.4, so segment 2 and t = 0.4. Percent 1 gives u = 4, one
    // past the end, and is held to segment 3 with t = 1.
    const int i = std::min(static_cast<int>(std::floor(u)), segments - 1);
    return {i, static_cast<float>(u - i)};
}

LocalSample SampleCurve(const std::vector<SplinePoint>& pts, Spline::CurveType type, bool closed, double percent) {
    const int n = static_cast<int>(pts.size());
    const SegmentPlace at = PlaceOf(percent, SegmentCount(n, closed));
    const int i = at.segment;
    const float t = at.t;
    const SplinePoint& a = pts[static_cast<size_t>(i)];
    // The index wraps only on a closed path, whose last segment ends at point 0.
    const SplinePoint& b = pts[static_cast<size_t>((i + 1) % n)];

    LocalSample s;
    s.color = Color::LerpUnclamped(a.color, b.color, t);
    s.size = a.size + (b.size - a.size) * t;
    s.normal = Vector3::LerpUnclamped(a.normal, b.normal, t);

    switch (type) {
        case Spline::CurveType::Linear:
            s.position = Vector3::LerpUnclamped(a.position, b.position, t);
            s.derivative = b.position - a.position;
            break;
        case Spline::CurveType::Bezier: {
            const Vector3 p0 = a.position, p1 = a.position + a.outHandle(), p2 = b.position + b.tangent, p3 = b.position;
            const float u = 1.0f - t;
            s.position = p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
            s.derivative = (p1 - p0) * (3.0f * u * u) + (p2 - p1) * (6.0f * u * t) + (p3 - p2) * (3.0f * t * t);
            // A handle of zero length leaves no tangent at its end: the curve leaves along its
            // next control point there.
            if (s.derivative.sqrMagnitude() < 1e-12f) {
                const Vector3 toward = t < 0.5f ? (p2 - p0) : (p3 - p1);
                // If the nearby control points coincide too, the chord between the end points
                // gives the direction.
                s.derivative = toward.sqrMagnitude() > 1e-12f ? toward : p3 - p0;
            }
            break;
        }
        case Spline::CurveType::CatmullRom: {
            const Vector3 p0 = PointAt(pts, i - 1, closed), p1 = a.position, p2 = b.position, p3 = PointAt(pts, i + 2, closed);
            // These coefficients are twice the cubic's, hence the 0.5 below. At t = 1 they sum to
            // 2 * p2, so the curve passes through the point itself.
            const Vector3 c1 = p2 - p0;
            const Vector3 c2 = p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3;
            const Vector3 c3 = p1 * 3.0f - p0 - p2 * 3.0f + p3;
            s.position = (p1 * 2.0f + c1 * t + c2 * (t * t) + c3 * (t * t * t)) * 0.5f;
            s.derivative = (c1 + c2 * (2.0f * t) + c3 * (3.0f * t * t)) * 0.5f;
            if (s.derivative.sqrMagnitude() < 1e-12f) s.derivative = p2 - p1;
            break;
        }
    }
    return s;
}

}  // namespace engine::spline
