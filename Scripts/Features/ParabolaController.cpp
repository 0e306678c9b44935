/*
 * Moves an object by a clock, animationTime, that Update advances and turns into a position on a
 * ParabolaFly. The first enable builds the path; arc timings exist only after RefreshTransforms,
 * which FollowParabola calls before it resets the clock. The largest float is the clock's parked
 * value and lies past the path's end. Without a built path the queries return fallbacks.
 */
#include "Scripts/Features/ParabolaController.h"

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

void ParabolaController::OnEnable() {
    // The flag is set before the build, so a failed build is not tried again on a later enable.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    ParabolaFly fly;
    std::string error;
    if (!fly.Build(ParabolaRoot ? ParabolaRoot->transform() : nullptr, &error)) {
        Debug::LogError(error);
        return;
    }
    parabolaFly = std::move(fly);
    if (Autostart) {
        RefreshTransforms(Speed);
        FollowParabola();
    }
}

void ParabolaController::RefreshTransforms(float speed) {
    if (parabolaFly) parabolaFly->RefreshTransforms(speed);
}

void ParabolaController::FollowParabola() {
    RefreshTransforms(Speed);
    animationTime = 0.0f;
    if (parabolaFly && !parabolaFly->Points.empty() && parabolaFly->Points[0])
        transform()->set_position(parabolaFly->Points[0]->position());
    Animation = true;
}

// The next Update finds the clock past the duration and clears Animation; the object stays where
// it is.
void ParabolaController::StopFollow() { animationTime = std::numeric_limits<float>::max(); }

void ParabolaController::Update() {
    nextParbola = false;
    if (!Animation || !parabolaFly) return;
    const float duration = parabolaFly->GetDuration();
    if (animationTime < duration) {
        // The arc index is read on both sides of the clock step. With arcs of 1 s and 2 s, a step
        // from 0.9 to 1.1 goes from index 0 to 1 and raises nextParbola for this frame.
        const int before = parabolaFly->GetParabolaIndexAtTime(animationTime);
        animationTime += Time::deltaTime();
        const int after = parabolaFly->GetParabolaIndexAtTime(animationTime);
        transform()->set_position(parabolaFly->GetPositionAtTime(animationTime));
        nextParbola = before != after;
    } else if (animationTime > duration) {
        animationTime = std::numeric_limits<float>::max();
        Animation = false;
    }
}

Vector3 ParabolaController::GetPositionAtTime(float time) const {
    return parabolaFly ? parabolaFly->GetPositionAtTime(time) : transform()->position();
}

float ParabolaController::GetDuration() const { return parabolaFly ? parabolaFly->GetDuration() : 0.0f; }

std::vector<Ref<Transform>> ParabolaController::getPoints() const {
    return parabolaFly ? parabolaFly->Points : std::vector<Ref<Transform>>{};
}

Vector3 ParabolaController::getHighestPoint(int parabolaIndex) const {
    return parabolaFly ? parabolaFly->getHighestPoint(parabolaIndex) : Vector3::zero;
}

float ParabolaController::DistanceToLine(Ray ray, Vector3 point) {
    // Holds for a direction of unit length: a ray from the origin along (1,0,0) and the point
    // (3,4,0) give 4, and ClosestPointInLine gives (3,0,0).
    return Vector3::Cross(ray.direction, point - ray.origin).magnitude();
}

Vector3 ParabolaController::ClosestPointInLine(Ray ray, Vector3 point) {
    return ray.origin + ray.direction * Vector3::Dot(point - ray.origin, ray.direction);
}

void ParabolaController::Register() {
    RegisterType<ParabolaController, Behaviour>("ParabolaController", [](TypeBuilder<ParabolaController>& t) {
        t.field("Speed", &ParabolaController::Speed)
            .field("ParabolaRoot", &ParabolaController::ParabolaRoot)
            .field("Autostart", &ParabolaController::Autostart)
            .field("Animation", &ParabolaController::Animation)
            .hidden("nextParbola", &ParabolaController::nextParbola)
            .op("FollowParabola", &ParabolaController::FollowParabola)
            .op("StopFollow", &ParabolaController::StopFollow);
    });
}

}  // namespace zorvan
