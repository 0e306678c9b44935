/*
 * Computes points on an arc by adding a parabolic rise to a straight line, in 3D and in 2D.
 */
#include "Scripts/Features/MathParabola.h"

#include <algorithm>

using namespace engine;

namespace zorvan {

namespace {
// Equals 4 * height * t * (1 - t): for height 2 it is 0 at both ends, 1.5 at t = 0.25 and 2 at the
// middle.
float Rise(float height, float t) { return 4.0f * height * t - 4.0f * height * t * t; }
}  // namespace

Vector3 MathParabola::Parabola(Vector3 start, Vector3 end, float height, float t) {
    const Vector3 m = start + (end - start) * std::clamp(t, 0.0f, 1.0f);
    return Vector3(m.x, m.y + Rise(height, t), m.z);
}

Vector2 MathParabola::Parabola(Vector2 start, Vector2 end, float height, float t) {
    const Vector2 m = start + (end - start) * std::clamp(t, 0.0f, 1.0f);
    return Vector2(m.x, m.y + Rise(height, t));
}

}  // namespace zorvan
