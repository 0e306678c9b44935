/*
 * Turns pointer drags into yaw and pitch, and those angles into a pose on a sphere round the
 * pivot. UpdateInput changes only the angles and UpdateTransform reads them, so calling them in
 * that order, as LateUpdate does, shows a drag in the same frame. The last pointer position is
 * carried between calls to measure the drag.
 */
#include "engine/vcam/OrbitCameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/input/InputState.h"

namespace engine {

void OrbitCameraController::Register() {
    RegisterType<OrbitCameraController, Behaviour>("OrbitCameraController", [](TypeBuilder<OrbitCameraController>& t) {
        t.field("target", &OrbitCameraController::target)
            .field("targetOffset", &OrbitCameraController::targetOffset)
            .field("distance", &OrbitCameraController::distance)
            .field("yaw", &OrbitCameraController::yaw)
            .field("pitch", &OrbitCameraController::pitch)
            .field("minPitch", &OrbitCameraController::minPitch)
            .field("maxPitch", &OrbitCameraController::maxPitch)
            .field("rotateWithPointer", &OrbitCameraController::rotateWithPointer)
            .field("rotationSensitivity", &OrbitCameraController::rotationSensitivity)
            .field("followSpeed", &OrbitCameraController::followSpeed)
            .field("autoUpdate", &OrbitCameraController::autoUpdate);
    });
}

Vector3 OrbitCameraController::pivot() const {
    const Transform* t = target.get();
    return (t ? t->position() : Vector3::zero) + targetOffset;
}

void OrbitCameraController::UpdateInput() {
    Runtime* rt = Runtime::currentOrNull();
    const InputState* input = rt ? rt->module<InputState>() : nullptr;
    if (!input || !rotateWithPointer) {
        dragging_ = false;
        return;
    }
    bool held = false;
    Vector2 at;
    if (!input->touches().empty()) {
        held = true;
        at = input->touches().front().position;
    } else if (input->button(0)) {
        held = true;
        at = input->mousePosition();
    }
    // The first call of a press only records the pointer; measuring from where the previous drag
    // ended would make the view jump. At a sensitivity of 0.2, a drag of 50 pixels adds 10 degrees
    // of yaw.
    if (held && dragging_) {
        const Vector2 d = at - lastPointer_;
        yaw = std::fmod(yaw + d.x * rotationSensitivity.x, 360.0f);
        pitch -= d.y * rotationSensitivity.y;
    }
    dragging_ = held;
    lastPointer_ = at;
    pitch = std::clamp(pitch, std::min(minPitch, maxPitch), std::max(minPitch, maxPitch));
}

void OrbitCameraController::UpdateTransform(float deltaTime) {
    // Repeated here because an owner can set pitch without calling UpdateInput. Sorting the two
    // limits keeps std::clamp defined when minPitch is above maxPitch.
    pitch = std::clamp(pitch, std::min(minPitch, maxPitch), std::max(minPitch, maxPitch));
    const Vector3 centre = pivot();
    const Vector3 place = centre + rotation() * Vector3(0.0f, 0.0f, -std::max(0.0f, distance));
    Transform* tr = transform();
    Vector3 pos = place;
    // The exponential share makes the smoothing independent of frame rate: followSpeed 5 over 0.1
    // s closes 1 - e^-0.5, about 39% of the gap.
    if (followSpeed > 0.0f && deltaTime > 0.0f)
        pos = Vector3::LerpUnclamped(tr->position(), place, 1.0f - std::exp(-followSpeed * deltaTime));
    // Aims from the smoothed position, so the pivot stays centred while the object lags. On the
    // pivot itself there is no direction to look along, and the orbit's rotation serves instead.
    const Vector3 look = centre - pos;
    tr->SetPositionAndRotation(pos, look.sqrMagnitude() > 1e-10f ? Quaternion::LookRotation(look) : rotation());
}

void OrbitCameraController::LateUpdate() {
    if (!autoUpdate) return;
    UpdateInput();
    UpdateTransform(Time::deltaTime());
}

}  // namespace engine
