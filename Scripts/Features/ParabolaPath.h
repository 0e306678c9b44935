#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class Transform;
}

namespace zorvan {

// y = a·x² + b·x + c, usually laid through the origin and two more points of an arc's profile.
class Parabola2D {
public:
    Parabola2D() = default;
    Parabola2D(float a, float b, float c, float length);
    // Three points whose x values coincide are nudged apart first, so the fit always exists.
    Parabola2D(engine::Vector2 p1, engine::Vector2 p2, engine::Vector2 p3);

    float a() const { return a_; }
    float b() const { return b_; }
    float c() const { return c_; }
    engine::Vector2 E() const { return e_; }  // the vertex
    float Length() const { return length_; }
    float Y(float x) const { return a_ * x * x + b_ * x + c_; }

private:
    void ComputeVertex();
    float a_ = 0, b_ = 0, c_ = 0, length_ = 0;
    engine::Vector2 e_;
};

// One arc from A through B to C: a parabola in the plane of the three points.
class Parabola3D {
public:
    engine::Vector3 A, B, C;

    void Set(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c);
    float Length() const { return length_; }
    bool tooClose() const { return tooClose_; }
    const Parabola2D& parabola2D() const { return profile_; }
    engine::Vector3 h() const { return h_; }
    // Uniform in the chord: a length ℓ is the fraction ℓ / Length of the way from A to C.
    engine::Vector3 GetPositionAtLength(float length) const;
    engine::Vector3 HighestPoint() const;

private:
    void Rebuild();
    float length_ = 0;
    bool tooClose_ = false;
    Parabola2D profile_;
    engine::Vector3 h_;
};

// A chain of arcs through way points; consecutive arcs share their end points.
class ParabolaFly {
public:
    std::vector<engine::Ref<engine::Transform>> Points;

    // The active transforms under `root` (not the root), sorted by name; false with an even count.
    bool Build(engine::Transform* root, std::string* error);
    void RefreshTransforms(float speed);
    engine::Vector3 GetPositionAtTime(float time) const;
    int GetParabolaIndexAtTime(float time) const;
    float GetDuration() const { return completeDuration_; }
    const std::vector<Parabola3D>& parabolas() const { return parabolas_; }
    engine::Vector3 getHighestPoint(int parabolaIndex) const;

private:
    // The arc a time falls in, and the time left into it.
    int ArcAt(float time, float* remaining) const;
    std::vector<Parabola3D> parabolas_;
    std::vector<float> partDuration_;
    float completeDuration_ = 0;
};

}  // namespace zorvan
