#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/reflection/EnumNames.h"
#include "engine/core/reflection/StructFields.h"
#include "engine/spline/Spline.h"

namespace engine {

// What a follower writes to its object from the sample it reached.
struct SplineMotion {
    bool applyPosition = true;
    bool applyRotation = true;
    bool applyScale = false;
    // Axes left off keep the object's own world coordinate.
    bool applyPositionX = true;
    bool applyPositionY = true;
    bool applyPositionZ = true;
    Vector2 offset;                 // from the path: x along the sample's right, y along its up
    Vector3 rotationOffset;         // Euler degrees, after the path's own rotation
    Vector3 baseScale{1, 1, 1};     // times the sample's size

    static constexpr const char* kName = "spline motion";
    template <class V>
    static void Fields(V&& v) {
        v("applyPosition", &SplineMotion::applyPosition);
        v("applyRotation", &SplineMotion::applyRotation);
        v("applyScale", &SplineMotion::applyScale);
        v("applyPositionX", &SplineMotion::applyPositionX);
        v("applyPositionY", &SplineMotion::applyPositionY);
        v("applyPositionZ", &SplineMotion::applyPositionZ);
        v("offset", &SplineMotion::offset);
        v("rotationOffset", &SplineMotion::rotationOffset);
        v("baseScale", &SplineMotion::baseScale);
    }
};

// Moves its object along a spline. Followers advance once per physics step, after every
// FixedUpdate and before the physics step itself, in the order they were enabled: a script's
// FixedUpdate change of speed or direction counts in the same step, and a body on the object is
// moved through the step (a kinematic body sweeps, so it pushes and touches what lies on its
// way; a dynamic one is placed and its velocity cleared). Without a body the transform is set.
class SplineFollower final : public Behaviour {
public:
    enum class FollowMode { Uniform = 0, Time = 1 };  // by followSpeed, or over followDuration
    enum class WrapMode { Clamp, Loop, PingPong };

    Ref<Spline> spline;
    FollowMode followMode = FollowMode::Uniform;
    float followSpeed = 1.0f;     // world units per second along the curve
    float followDuration = 1.0f;  // seconds from one end to the other
    Spline::Direction direction = Spline::Direction::Forward;
    bool faceDirection = true;    // backwards travel turns the object round; off, it keeps facing the path's forward
    WrapMode wrapMode = WrapMode::Clamp;
    SplineMotion motion;
    bool follow = true;
    float startPercent = 0.0f;    // where it stands before its first step

    // Raised each time the end in the travel direction is reached (once per arrival when
    // clamped, every lap when looping, at each turn when ping-ponging).
    SceneEvent onEndReached;
    Event<> endReached;

    SplineSample result;          // the sample last applied

    // Puts the object at `percent` now and makes the end reachable again.
    void Restart(double percent = 0.0);
    void SetPercent(double percent);
    double GetPercent() const { return percent_; }

    // One advance of `dt` seconds; the spline module calls it each physics step.
    void Step(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Register();

private:
    Spline* UsableSpline();
    void Place(bool throughBody);
    void ReachedEnd();
    double percent_ = 0.0;
    bool atEnd_ = false;
    void RestartFromStart() { Restart(0.0); }
    void StartFollowing() { follow = true; }
    void StopFollowing() { follow = false; }
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::SplineFollower::FollowMode, Uniform, Time);
ENGINE_ENUM_NAMES(engine::SplineFollower::WrapMode, Clamp, Loop, PingPong);
