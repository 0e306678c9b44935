/*
 * Evaluates a path through control points and converts between percent and world distance. Points
 * are kept in local space and the object's transform is applied at each query. Distance queries
 * and the nearest-point search share a cached table of world-space samples, which is rebuilt when
 * the points, curve type, closed flag or matrix differ from those it was built from, so the public
 * fields can be edited without telling anyone. Because const queries may write that cache, one
 * spline must not be queried from several threads at once.
 */
#include "engine/spline/Spline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/spline/internal/SplineCurve.h"

namespace engine {

namespace {

// Chords per segment in the length table: about a thousandth of a bend's length is lost.
constexpr int kSamplesPerSegment = 16;

// Compares raw bytes, which is why the type must be trivially copyable. A needless mismatch, such
// as 0.0 against -0.0, costs only a rebuild of the table. The empty test keeps null data pointers
// away from memcmp.
bool SamePoints(const std::vector<SplinePoint>& a, const std::vector<SplinePoint>& b) {
    static_assert(std::is_trivially_copyable_v<SplinePoint>);
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(SplinePoint)) == 0);
}

// Gives the unit vector at right angles to `forward` that lies closest to world up: (1,0,0) gives
// (0,1,0). A vertical `forward` makes the first cross product vanish, so the world forward axis
// stands in. `forward` must not be zero.
Vector3 Perpendicular(Vector3 forward) {
    Vector3 p = Vector3::Cross(Vector3::up, forward);
    if (p.sqrMagnitude() < 1e-8f) p = Vector3::Cross(Vector3::forward, forward);
    return Vector3::Cross(forward, p).normalized();
}

std::string Who(const Spline* s) { return "Spline on '" + s->gameObject()->name + "'"; }

}  // namespace

void Spline::Register() {
    RegisterType<Spline, Behaviour>("Spline", [](TypeBuilder<Spline>& t) {
        t.field("curveType", &Spline::curveType).field("closed", &Spline::closed).field("points", &Spline::points);
    });
}

// Logs once per component, but returns the right answer on every call. reported_ is never reset,
// so a path that is repaired and then broken again stays silent. The rider is named only if a
// follower asks before Start does.
bool Spline::ReportUnusable(const GameObject* rider) const {
    if (isUsable() || reported_) return !isUsable();
    reported_ = true;
    std::string line = Who(this) + " has " + std::to_string(pointCount()) + (pointCount() == 1 ? " point" : " points") +
                       "; a path needs at least two";
    if (rider) line += ", so '" + rider->name + "' stays where it is";
    Debug::LogError(line);
    return true;
}

int Spline::segmentCount() const { return spline::SegmentCount(pointCount(), closed); }

SplinePoint Spline::GetPoint(int index, Space space) const {
    if (index < 0 || index >= pointCount()) {
        Debug::LogError(Who(this) + ": no point " + std::to_string(index) + " (it has " + std::to_string(pointCount()) + ")");
        return {};
    }
    SplinePoint p = points[static_cast<size_t>(index)];
    if (space == Space::World) {
        const Transform* tr = transform();
        // The handles are offsets from the point and the normal is a direction, so neither goes
        // through TransformPoint as the position does. SetPoint applies the inverse of each of
        // these calls.
        p.position = tr->TransformPoint(p.position);
        p.normal = tr->TransformDirection(p.normal);
        p.tangent = tr->TransformVector(p.tangent);
        p.tangent2 = tr->TransformVector(p.tangent2);
    }
    return p;
}

void Spline::SetPoint(int index, const SplinePoint& point, Space space) {
    if (index < 0 || index >= pointCount()) {
        Debug::LogError(Who(this) + ": cannot set point " + std::to_string(index) + " (it has " + std::to_string(pointCount()) + ")");
        return;
    }
    // The copy is needed because SetPoints passes a reference to the same element that is
    // overwritten at the end.
    SplinePoint p = point;
    if (space == Space::World) {
        const Transform* tr = transform();
        p.position = tr->InverseTransformPoint(p.position);
        p.normal = tr->InverseTransformDirection(p.normal);
        p.tangent = tr->InverseTransformVector(p.tangent);
        p.tangent2 = tr->InverseTransformVector(p.tangent2);
    }
    points[static_cast<size_t>(index)] = p;
}

std::vector<SplinePoint> Spline::GetPoints(Space space) const {
    if (space == Space::Local) return points;
    std::vector<SplinePoint> out;
    out.reserve(points.size());
    for (int i = 0; i < pointCount(); ++i) out.push_back(GetPoint(i, Space::World));
    return out;
}

void Spline::SetPoints(std::vector<SplinePoint> newPoints, Space space) {
    points = std::move(newPoints);
    // The world values are stored first and then converted in place. Each element is read and
    // written once, so none is converted twice.
    if (space == Space::World)
        for (int i = 0; i < pointCount(); ++i) SetPoint(i, points[static_cast<size_t>(i)], Space::World);
}

SplineSample Spline::Evaluate(double percent) const {
    SplineSample out;
    out.percent = std::clamp(percent, 0.0, 1.0);
    const Transform* tr = transform();
    if (points.empty()) {
        out.position = tr->position();
        return out;
    }
    spline::LocalSample s;
    if (points.size() == 1) {
        const SplinePoint& p = points[0];
        // A single point has no direction of its own, so the local forward axis takes the place of
        // the derivative.
        s = {p.position, Vector3::forward, p.normal, p.color, p.size};
    } else {
        s = spline::SampleCurve(points, curveType, closed, out.percent);
    }
    out.position = tr->TransformPoint(s.position);
    out.color = s.color;
    out.size = s.size;
    Vector3 forward = tr->TransformVector(s.derivative);
    // The derivative can vanish, for example where points coincide; the object's own forward is
    // used then, since a zero vector cannot be normalized.
    out.forward = forward.sqrMagnitude() > 1e-12f ? forward.normalized() : tr->forward();
    // Normals that run along the path, or none at all, fall back to the object's up.
    Vector3 up = Vector3::ProjectOnPlane(tr->TransformDirection(s.normal), out.forward);
    if (up.sqrMagnitude() < 1e-8f) up = Vector3::ProjectOnPlane(tr->up(), out.forward);
    out.up = up.sqrMagnitude() > 1e-8f ? up.normalized() : Perpendicular(out.forward);
    // Both inputs are unit length and at right angles, so the result needs no normalizing: up
    // (0,1,0) and forward (0,0,1) give right (1,0,0).
    out.right = Vector3::Cross(out.up, out.forward);
    return out;
}

// Skips the orientation work of Evaluate, which counts because one call to Project comes here 50
// times.
Vector3 Spline::EvaluatePosition(double percent) const {
    const Transform* tr = transform();
    if (points.empty()) return tr->position();
    if (points.size() == 1) return tr->TransformPoint(points[0].position);
    return tr->TransformPoint(spline::SampleCurve(points, curveType, closed, percent).position);
}

const Spline::LengthTable& Spline::Table() const {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    LengthTable& t = table_;
    // The point comparison stands last because it is the costly one; a change in the other keys
    // settles the matter without it.
    if (t.built && t.curveType == curveType && t.closed == closed && t.matrix == m && SamePoints(t.points, points)) return t;
    t.points = points;
    t.matrix = m;
    t.curveType = curveType;
    t.closed = closed;
    t.built = true;
    t.cumulative.clear();
    t.positions.clear();
    const int segs = segmentCount();
    // With no segments the table counts as built but its arrays stay empty, which the readers
    // below treat as length zero.
    if (segs == 0) return t;
    // Three segments give 48 chords and 49 samples, with sample 24 at percent 0.5.
    const int samples = segs * kSamplesPerSegment;
    t.cumulative.reserve(static_cast<size_t>(samples) + 1);
    t.positions.reserve(static_cast<size_t>(samples) + 1);
    double total = 0.0;
    for (int i = 0; i <= samples; ++i) {
        // Points are measured after the matrix is applied, so uneven scale counts towards the
        // length. The sum is kept in double to limit rounding over many short chords.
        const Vector3 p = m.MultiplyPoint3x4(spline::SampleCurve(points, curveType, closed, static_cast<double>(i) / samples).position);
        if (i > 0) total += Vector3::Distance(t.positions.back(), p);
        t.cumulative.push_back(static_cast<float>(total));
        t.positions.push_back(p);
    }
    return t;
}

float Spline::LengthTable::DistanceAt(double percent) const {
    const auto& c = cumulative;
    if (c.size() < 2) return 0.0f;
    const double u = std::clamp(percent, 0.0, 1.0) * static_cast<double>(c.size() - 1);
    const size_t i = std::min(static_cast<size_t>(u), c.size() - 2);
    const double f = u - static_cast<double>(i);
    return static_cast<float>(c[i] + (c[i + 1] - c[i]) * f);
}

// The inverse of DistanceAt: with {0, 2, 6}, distance 4 finds hi = 2, lo = 1, f = 0.5 and returns
// 0.75. The early returns leave a distance strictly between 0 and the last entry, so hi is at
// least 1 and inside the table.
double Spline::LengthTable::PercentAt(float distance) const {
    const auto& c = cumulative;
    if (c.size() < 2 || c.back() <= 0.0f) return 0.0;
    if (distance <= 0.0f) return 0.0;
    if (distance >= c.back()) return 1.0;
    const size_t hi = static_cast<size_t>(std::upper_bound(c.begin(), c.end(), distance) - c.begin());
    const size_t lo = hi - 1;
    const double span = c[hi] - c[lo];
    const double f = span > 0.0 ? (distance - c[lo]) / span : 0.0;
    return (static_cast<double>(lo) + f) / static_cast<double>(c.size() - 1);
}

float Spline::DistanceAtPercent(double percent) const { return Table().DistanceAt(percent); }

double Spline::PercentAtDistance(float distance) const { return Table().PercentAt(distance); }

float Spline::CalculateLength(double from, double to) const {
    const LengthTable& t = Table();
    // The order of the arguments does not matter, and a closed spline is not wrapped: 0.9 to 0.1
    // measures the stretch through 0.5.
    return std::fabs(t.DistanceAt(to) - t.DistanceAt(from));
}

double Spline::Travel(double from, float distance, Direction direction) const {
    const LengthTable& t = Table();
    const float length = t.cumulative.empty() ? 0.0f : t.cumulative.back();
    if (length <= 0.0f) return std::clamp(from, 0.0, 1.0);
    float d = t.DistanceAt(from) + (direction == Direction::Forward ? distance : -distance);
    if (closed) {
        // fmod keeps the sign, hence the correction: on a closed length of 10, going back 5 from
        // distance 2 gives -3, then 7. An open spline skips this and PercentAt stops it at the
        // ends.
        d = std::fmod(d, length);
        if (d < 0.0f) d += length;
    }
    return t.PercentAt(d);
}

SplineSample Spline::Project(Vector3 worldPoint) const {
    if (points.size() < 2) return Evaluate(0.0);
    const LengthTable& t = Table();
    const auto& pos = t.positions;
    const double samples = static_cast<double>(pos.size() - 1);
    // The nearest chord of the sampled curve, then a closer look along the curve around it.
    double best = 0.0;
    float bestDist = std::numeric_limits<float>::infinity();
    for (size_t i = 1; i < pos.size(); ++i) {
        const Vector3 chord = pos[i] - pos[i - 1];
        const float len2 = chord.sqrMagnitude();
        // The nearest spot on the chord, held between its two ends. A chord of zero length uses
        // its start, which avoids dividing by zero.
        const float f = len2 > 0.0f ? std::clamp(Vector3::Dot(worldPoint - pos[i - 1], chord) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = (pos[i - 1] + chord * f - worldPoint).sqrMagnitude();
        if (d < bestDist) {
            bestDist = d;
            best = (static_cast<double>(i - 1) + f) / samples;
        }
    }
    // The search window reaches one sample to each side of the chord result. Each of the 24 rounds
    // drops a third of it, leaving about 0.00006 of its width.
    double lo = std::max(0.0, best - 1.0 / samples), hi = std::min(1.0, best + 1.0 / samples);
    auto distAt = [&](double pc) { return (EvaluatePosition(pc) - worldPoint).sqrMagnitude(); };
    for (int k = 0; k < 24; ++k) {
        const double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
        if (distAt(m1) <= distAt(m2)) hi = m2;
        else lo = m1;
    }
    const double refined = (lo + hi) * 0.5;
    // Thirds narrow in on a single dip. If the window holds more than one, the search can settle
    // on the worse, so the chord result is kept when it is nearer.
    return Evaluate(distAt(refined) <= distAt(best) ? refined : best);
}

}  // namespace engine
