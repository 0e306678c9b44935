/*
 * Lays a chain of arcs through way points and tells where on it a given time falls. Build collects
 * and orders the points; RefreshTransforms then reads their current positions, fits the arcs and
 * derives the durations that the time queries use, so it must run after Build and again when
 * points move. Each arc is kept as a flat profile, height over distance along the chord A-C, with
 * a direction in which to raise it.
 */
#include "Scripts/Features/ParabolaPath.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace zorvan {

// ---- Parabola2D ----

Parabola2D::Parabola2D(float a, float b, float c, float length) : a_(a), b_(b), c_(c), length_(length) { ComputeVertex(); }

Parabola2D::Parabola2D(Vector2 p1, Vector2 p2, Vector2 p3) {
    float x1 = p1.x, x2 = p2.x, x3 = p3.x;
    if ((x3 - x2) * (x1 - x2) * (x1 - x3) == 0.0f) {
        x1 += 0.00001f;
        x2 += 0.00002f;
        x3 += 0.00003f;
    }
    const float y1 = p1.y, y2 = p2.y, y3 = p3.y;
    const float denom = (x1 - x2) * (x1 - x3) * (x2 - x3);
    // Closed-form fit through three points. For (0,0), (1,1), (2,0) denom is -2, which gives a =
    // -1, b = 2, c = 0, and so a vertex at (1,1).
    a_ = (x3 * (y2 - y1) + x2 * (y1 - y3) + x1 * (y3 - y2)) / denom;
    b_ = (x3 * x3 * (y1 - y2) + x2 * x2 * (y3 - y1) + x1 * x1 * (y2 - y3)) / denom;
    c_ = (x2 * x3 * (x2 - x3) * y1 + x3 * x1 * (x3 - x1) * y2 + x1 * x2 * (x1 - x2) * y3) / denom;
    // The straight distance from the first point to the last, not the length of the curve.
    length_ = std::hypot(x3 - x1, y3 - y1);
    ComputeVertex();
}

void Parabola2D::ComputeVertex() {
    // A straight profile has a_ = 0 and no finite vertex; Rebuild reads E() only when B stands off
    // the chord.
    const float x = -b_ / (2.0f * a_);
    e_ = Vector2(x, a_ * x * x + b_ * x + c_);
}

// ---- Parabola3D ----

namespace {
float Horizontal(Vector3 p, Vector3 q) { return std::hypot(p.x - q.x, p.z - q.z); }
}  // namespace

void Parabola3D::Set(Vector3 a, Vector3 b, Vector3 c) {
    A = a;
    B = b;
    C = c;
    Rebuild();
}

void Parabola3D::Rebuild() {
    tooClose_ = Horizontal(A, B) < 0.1f && Horizontal(B, C) < 0.1f;
    // The two straight legs, not the curve, make up the length that durations come from: A
    // (0,0,0), B (1,1,0), C (2,0,0) give about 2.83.
    length_ = Vector3::Distance(A, B) + Vector3::Distance(B, C);
    if (tooClose_) {
        // A nearly vertical arc: the profile rises to B's height at the middle, added to the
        // straight climb from A.
        const Vector3 m = (A + C) * 0.5f;
        const float s1 = A.y > B.y ? -1.0f : 1.0f;
        const float s2 = A.y > C.y ? -1.0f : 1.0f;
        profile_ = Parabola2D(Vector2(0, 0), Vector2(1, s1 * Vector3::Distance(m, B)), Vector2(2, s2 * Vector3::Distance(A, C)));
        h_ = Vector3::up;
        return;
    }
    const Vector3 ac = C - A;
    const float span = ac.magnitude();
    const Vector3 d = span <= 0.00001f ? Vector3::zero : ac / span;
    // p is B's foot on the chord. In the example above it is (1,0,0) with a rise of 1, so the
    // profile runs through (0,0), (1,1) and (2,0).
    const Vector3 p = A + d * Vector3::Dot(B - A, d);
    const Vector3 rise = B - p;
    const float riseLength = rise.magnitude();
    profile_ = Parabola2D(Vector2(0, 0), Vector2((p - A).magnitude(), riseLength), Vector2(span, 0));
    // B on the line A-C: a straight segment (the profile's vertex does not exist then).
    h_ = riseLength <= 0.00001f ? Vector3::zero : rise / riseLength * profile_.E().y;
}

Vector3 Parabola3D::GetPositionAtLength(float length) const {
    const float u = length / length_;
    // The near-vertical profile is laid over x from 0 to 2, the other over the chord's length.
    // Half the length in the example gives u = 0.5, x = 1, y = 1, which lands on B.
    const float x = tooClose_ ? u * 2.0f : u * (C - A).magnitude();
    const float y = profile_.Y(x);
    // Only the direction of h_ counts here, as the height comes from the profile.
    const Vector3 n = h_.magnitude() <= 0.00001f ? Vector3::zero : h_.normalized();
    if (tooClose_) return Vector3(A.x, A.y + (C.y - A.y) * u + n.y * y, A.z);
    return A + (C - A) * u + n * y;
}

Vector3 Parabola3D::HighestPoint() const {
    // The profile read as vertical, with the climb from A to C folded in.
    const float L = profile_.Length();
    const float b = profile_.b() + (C.y - A.y) / L;
    const float c = profile_.c() + A.y - C.y;
    const float x = -b / (2.0f * profile_.a());
    const float f = x / L;
    return Vector3(A.x + (C.x - A.x) * f, profile_.a() * x * x + b * x + c, A.z + (C.z - A.z) * f);
}

// ---- ParabolaFly ----

bool ParabolaFly::Build(Transform* root, std::string* error) {
    Points.clear();
    parabolas_.clear();
    partDuration_.clear();
    completeDuration_ = 0;
    std::vector<Transform*> found;
    std::function<void(Transform*)> walk = [&](Transform* t) {
        for (int i = 0; i < t->childCount(); ++i) {
            Transform* child = t->GetChild(i);
            if (!child->gameObject()->activeSelf()) continue;  // and what lies under it
            found.push_back(child);
            walk(child);
        }
    };
    if (root) walk(root);
    // Names compare as text, so "P10" comes before "P2"; points with equal names keep the order of
    // the walk.
    std::stable_sort(found.begin(), found.end(), [](Transform* a, Transform* b) { return a->gameObject()->name < b->gameObject()->name; });
    // Arcs share end points, so n arcs take 2n + 1 points: five make 0-1-2 and 2-3-4. No points at
    // all, as with a null root, also counts as even and fails.
    if (found.size() % 2 == 0) {
        if (error) *error = "ParabolaRoot needs odd number of points";
        return false;
    }
    for (Transform* t : found) Points.emplace_back(t);
    parabolas_.resize((found.size() - 1) / 2);
    partDuration_.assign(parabolas_.size(), 0.0f);
    return true;
}

void ParabolaFly::RefreshTransforms(float speed) {
    // Zero or less would give infinite or negative durations, so 1 is used instead.
    if (speed <= 0.0f) speed = 1.0f;
    completeDuration_ = 0;
    for (size_t i = 0; i < parabolas_.size(); ++i) {
        // A point whose reference is empty is read as the world origin.
        auto at = [&](size_t k) { return Points[k] ? Points[k]->position() : Vector3::zero; };
        parabolas_[i].Set(at(2 * i), at(2 * i + 1), at(2 * i + 2));
        partDuration_[i] = parabolas_[i].Length() / speed;
        completeDuration_ += partDuration_[i];
    }
}

int ParabolaFly::ArcAt(float time, float* remaining) const {
    size_t i = 0;
    // A time exactly on a boundary stays in the earlier arc, and the last arc's duration is not
    // subtracted. With durations 2 and 3, time 2 gives arc 0 with 2 left, time 4 gives arc 1 with
    // 2, and time 6 gives arc 1 with 4.
    while (i + 1 < partDuration_.size() && partDuration_[i] < time) {
        time -= partDuration_[i];
        ++i;
    }
    *remaining = time;
    return static_cast<int>(i);
}

int ParabolaFly::GetParabolaIndexAtTime(float time) const {
    float rest = 0;
    return ArcAt(time, &rest);
}

Vector3 ParabolaFly::GetPositionAtTime(float time) const {
    // A path of one point has no arc; it stays on that point.
    if (parabolas_.empty()) return Points.empty() || !Points[0] ? Vector3::zero : Points[0]->position();
    float rest = 0;
    const int i = ArcAt(time, &rest);
    const Parabola3D& arc = parabolas_[static_cast<size_t>(i)];
    return arc.GetPositionAtLength(rest / partDuration_[static_cast<size_t>(i)] * arc.Length());
}

Vector3 ParabolaFly::getHighestPoint(int parabolaIndex) const {
    if (parabolaIndex < 0 || parabolaIndex >= static_cast<int>(parabolas_.size())) return Vector3::zero;
    return parabolas_[static_cast<size_t>(parabolaIndex)].HighestPoint();
}

}  // namespace zorvan
