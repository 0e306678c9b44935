/*
 * Moves an object along a spline by distance, one fixed step at a time. The module keeps the ids
 * of the enabled followers and calls Step on each, which turns time into distance, deals with the
 * ends, stores the new percent and has Place write the pose. Progress is kept as a percent and
 * distances are worked out afresh each step, so the spline may move or change shape in between.
 * End events come last, because their handlers may restart or destroy the follower.
 */
#include "engine/spline/SplineFollower.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/internal/SplineModule.h"

namespace engine {

void SplineFollower::Register() {
    RegisterType<SplineFollower, Behaviour>("SplineFollower", [](TypeBuilder<SplineFollower>& t) {
        t.field("spline", &SplineFollower::spline)
            .field("followMode", &SplineFollower::followMode)
            .field("followSpeed", &SplineFollower::followSpeed)
            .field("followDuration", &SplineFollower::followDuration)
            .field("direction", &SplineFollower::direction)
            .field("faceDirection", &SplineFollower::faceDirection)
            .field("wrapMode", &SplineFollower::wrapMode)
            .field("motion", &SplineFollower::motion)
            .field("follow", &SplineFollower::follow)
            .field("startPercent", &SplineFollower::startPercent)
            .field("onEndReached", &SplineFollower::onEndReached)
            .op("Restart", &SplineFollower::RestartFromStart)
            .op("StartFollowing", &SplineFollower::StartFollowing)
            .op("StopFollowing", &SplineFollower::StopFollowing);
    });
}

// Sets the progress without moving the object; a later Step or SetPercent places it.
void SplineFollower::Awake() { percent_ = std::clamp(static_cast<double>(startPercent), 0.0, 1.0); }

void SplineFollower::OnEnable() {
    Runtime* rt = Runtime::currentOrNull();
    if (SplineModule* m = rt ? rt->module<SplineModule>() : nullptr) m->Add(this);
}

void SplineFollower::OnDisable() {
    Runtime* rt = Runtime::currentOrNull();
    if (SplineModule* m = rt ? rt->module<SplineModule>() : nullptr) m->Remove(this);
}

// An unset spline gives null without a message, while one with too few points logs its own error,
// naming this object.
Spline* SplineFollower::UsableSpline() {
    Spline* s = spline.get();
    if (!s) return nullptr;
    if (s->isUsable()) return s;
    s->ReportUnusable(gameObject());
    return nullptr;
}

void SplineFollower::Restart(double percent) {
    // Cleared here as well because SetPercent does so only when the percent changes. Restart(1) on
    // a follower clamped at 1 therefore lets the end be reported again.
    atEnd_ = false;
    SetPercent(percent);
}

void SplineFollower::SetPercent(double percent) {
    // clamp would let NaN through, so anything not finite becomes 0, including positive infinity.
    const double p = std::isfinite(percent) ? std::clamp(percent, 0.0, 1.0) : 0.0;
    if (p != percent_) atEnd_ = false;
    percent_ = p;
    // Passing false writes the transform directly even if there is a Rigidbody, so the jump does
    // not go through the body's Move calls.
    if (UsableSpline()) Place(false);
}

void SplineFollower::Step(float dt) {
    if (!follow || dt <= 0.0f) return;
    Spline* s = UsableSpline();
    if (!s) return;
    const float length = s->CalculateLength();
    float move;
    if (followMode == FollowMode::Uniform) move = followSpeed * dt;
    else move = followDuration > 0.0f ? length * dt / followDuration : std::numeric_limits<float>::infinity();
    bool forward = direction == Spline::Direction::Forward;
    // A negative speed travels against `direction` without changing it, so from here on `move` is
    // a plain distance.
    if (move < 0.0f) {
        forward = !forward;
        move = -move;
    }
    const float from = s->DistanceAtPercent(percent_);
    const float end = forward ? length : 0.0f;
    // A clamped follower at its end leaves the object alone until it turns or is restarted.
    if (wrapMode == WrapMode::Clamp && atEnd_ && from == end) return;

    float to = forward ? from + move : from - move;
    bool ended = false;
    const bool past = forward ? to >= length : to <= 0.0f;
    if (past) {
        ended = true;
        switch (wrapMode) {
            case WrapMode::Clamp:
                to = end;
                // Clamp reports the end only on arrival. atEnd_ is cleared again once a step stays
                // short of the end.
                ended = !atEnd_;
                atEnd_ = true;
                break;
            case WrapMode::Loop:
                // With length 10, 23 wraps to 3 and -2 becomes 8. The end is reported once per
                // step, however many laps were passed.
                to = length > 0.0f && std::isfinite(to) ? std::fmod(to, length) : 0.0f;
                if (to < 0.0f) to += length;
                break;
            case WrapMode::PingPong: {
                // With length 10, a forward move to 12 overshoots by 2 and comes back to 8,
                // heading backward. An overshoot longer than the path is cut to its length, so
                // there is one bounce per step at most.
                const float over = std::isfinite(to) ? std::min(std::fabs(to - end), length) : 0.0f;
                to = forward ? length - over : over;
                direction = forward ? Spline::Direction::Backward : Spline::Direction::Forward;
                break;
            }
        }
    } else {
        atEnd_ = false;
    }
    // The ends are stored as exactly 1 or 0, so that the next Step finds `from == end` without
    // rounding in the way.
    percent_ = to == length ? 1.0 : to == 0.0f ? 0.0 : s->PercentAtDistance(to);
    Place(true);
    if (ended) ReachedEnd();
}

// The caller must have checked that the spline is set. `throughBody` hands the pose to a Rigidbody
// if the object has one.
void SplineFollower::Place(bool throughBody) {
    Spline* s = spline.get();
    result = s->Evaluate(percent_);
    Transform* tr = transform();
    const Vector3 current = tr->position();
    // The offset follows the path's own right and up, while the applyPosition flags below pick
    // world axes.
    Vector3 pos = result.position + result.right * motion.offset.x + result.up * motion.offset.y;
    if (!motion.applyPositionX) pos.x = current.x;
    if (!motion.applyPositionY) pos.y = current.y;
    if (!motion.applyPositionZ) pos.z = current.z;
    const bool backwards = direction == Spline::Direction::Backward;
    // Only the facing turns round when going backward; the offset stays on the same side of the
    // path.
    const Vector3 facing = faceDirection && backwards ? -result.forward : result.forward;
    const Quaternion rot = Quaternion::LookRotation(facing, result.up) * Quaternion::Euler(motion.rotationOffset);

    if (motion.applyScale) tr->set_localScale(Vector3::Scale(motion.baseScale, Vector3::one * result.size));
    if (!motion.applyPosition && !motion.applyRotation) return;
    Rigidbody* body = throughBody ? GetComponent<Rigidbody>() : nullptr;
    if (body) {
        if (motion.applyPosition) body->MovePosition(pos);
        if (motion.applyRotation) body->MoveRotation(rot);
        if (!body->isKinematic()) {
            // Drops whatever velocity a non-kinematic body has gathered, so that it does not add
            // to the motion along the path.
            body->set_velocity(Vector3::zero);
            body->set_angularVelocity(Vector3::zero);
        }
        return;
    }
    if (motion.applyPosition && motion.applyRotation) tr->SetPositionAndRotation(pos, rot);
    else if (motion.applyPosition) tr->set_position(pos);
    else tr->set_rotation(rot);
}

void SplineFollower::ReachedEnd() {
    // A handler of the first event may destroy this follower. The id is held in a local and looked
    // up again before the next member is touched.
    const ObjectId self = GetInstanceID();
    endReached.Raise();
    if (!detail::FindObject(self)) return;
    onEndReached.Invoke();
}

void SplineModule::OnFixedStep(float dt) {
    // Handlers can enable, disable or destroy followers during the loop, so it runs over a copy. A
    // destroyed follower is no longer found by its id, a disabled one is skipped, and a new one
    // waits for the next step.
    const auto snapshot = followers_;
    for (ObjectId id : snapshot) {
        auto* f = static_cast<SplineFollower*>(detail::FindObject(id));
        if (f && f->isActiveAndEnabled()) CallGuarded(f, "SplineFollower", [f, dt] { f->Step(dt); });
    }
}

void SplineModule::Add(SplineFollower* follower) {
    const ObjectId id = follower->GetInstanceID();
    // The duplicate check keeps a follower from being moved twice in one step.
    if (std::find(followers_.begin(), followers_.end(), id) == followers_.end()) followers_.push_back(id);
}

void SplineModule::Remove(SplineFollower* follower) { std::erase(followers_, follower->GetInstanceID()); }

}  // namespace engine
