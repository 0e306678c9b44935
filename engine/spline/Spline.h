#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/reflection/EnumNames.h"
#include "engine/core/reflection/StructFields.h"

namespace engine {

// One control point. Tangents are handles relative to the point's position, used by Bezier
// curves only: `tangent` points back towards the previous point, `tangent2` on towards the next.
// A smooth point mirrors `tangent` for its outgoing handle; a broken one uses `tangent2`.
struct SplinePoint {
    enum class Type { Smooth, Broken };

    Type type = Type::Smooth;
    Vector3 position;
    Color color = Color::white;
    Vector3 normal = Vector3::up;
    float size = 1.0f;
    Vector3 tangent;
    Vector3 tangent2;

    // The handle leaving this point towards the next one.
    Vector3 outHandle() const { return type == Type::Smooth ? -tangent : tangent2; }

    static constexpr const char* kName = "spline point";
    template <class V>
    static void Fields(V&& v) {
        v("type", &SplinePoint::type);
        v("position", &SplinePoint::position);
        v("color", &SplinePoint::color);
        v("normal", &SplinePoint::normal);
        v("size", &SplinePoint::size);
        v("tangent", &SplinePoint::tangent);
        v("tangent2", &SplinePoint::tangent2);
    }
};

// The curve at one percent, in world space.
struct SplineSample {
    Vector3 position;
    Vector3 forward = Vector3::forward;  // unit tangent, in the direction of growing percent
    Vector3 up = Vector3::up;            // the points' normals, at right angles to forward
    Vector3 right = Vector3::right;
    Color color = Color::white;
    float size = 1.0f;
    double percent = 0.0;

    Quaternion rotation() const { return Quaternion::LookRotation(forward, up); }
};

// A path through control points written in the object's local space. Percent runs from 0 at the
// first point to 1 at the last (back at the first when closed); each segment between two points
// takes an equal share of it. Distances are world units along the curve, so the path follows its
// object when the object is moved, turned or scaled.
class Spline final : public Behaviour {
public:
    enum class CurveType { CatmullRom, Bezier, Linear };
    enum class Direction { Forward, Backward };
    enum class Space { Local, World };

    CurveType curveType = CurveType::CatmullRom;
    bool closed = false;
    std::vector<SplinePoint> points;

    int pointCount() const { return static_cast<int>(points.size()); }
    int segmentCount() const;
    // Two points make a path; fewer give a single place (or the object's own position).
    bool isUsable() const { return points.size() >= 2; }

    // An index out of range logs one line: GetPoint returns a default point, SetPoint does nothing.
    SplinePoint GetPoint(int index, Space space = Space::Local) const;
    void SetPoint(int index, const SplinePoint& point, Space space = Space::Local);
    std::vector<SplinePoint> GetPoints(Space space = Space::Local) const;
    void SetPoints(std::vector<SplinePoint> newPoints, Space space = Space::Local);

    // By normalised time: percent is clamped to 0..1.
    SplineSample Evaluate(double percent) const;
    Vector3 EvaluatePosition(double percent) const;

    // By distance.
    float CalculateLength(double from = 0.0, double to = 1.0) const;
    float DistanceAtPercent(double percent) const;
    double PercentAtDistance(float distance) const;  // clamped to the length
    // The percent reached after `distance` units from `from`; stops at the ends of an open
    // spline and wraps round a closed one.
    double Travel(double from, float distance, Direction direction = Direction::Forward) const;

    // The nearest point of the curve to a world position.
    SplineSample Project(Vector3 worldPoint) const;

    // A path with fewer than two points says so once, here or when a follower first meets it.
    void Start() override { ReportUnusable(nullptr); }
    bool ReportUnusable(const GameObject* rider) const;  // true when unusable

    static void Register();

private:
    mutable bool reported_ = false;
    struct LengthTable {
        std::vector<SplinePoint> points;  // what the table was built from
        Matrix4x4 matrix;
        CurveType curveType = CurveType::CatmullRom;
        bool closed = false;
        bool built = false;
        std::vector<float> cumulative;  // distance at each sample, samples evenly spaced in percent
        std::vector<Vector3> positions;  // world position at each sample
        float DistanceAt(double percent) const;
        double PercentAt(float distance) const;
    };
    const LengthTable& Table() const;
    mutable LengthTable table_;
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::SplinePoint::Type, Smooth, Broken);
ENGINE_ENUM_NAMES(engine::Spline::CurveType, CatmullRom, Bezier, Linear);
ENGINE_ENUM_NAMES(engine::Spline::Direction, Forward, Backward);
