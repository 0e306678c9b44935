#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace engine {

// Keeps its object on a sphere round a target, looking at it. The angles are degrees: yaw about
// the world's up, pitch down from the horizontal. With autoUpdate on it reads the pointer and
// places itself in its own LateUpdate; off, it does nothing by itself and the owner calls
// UpdateInput() and UpdateTransform() when it wants them.
class OrbitCameraController final : public Behaviour {
public:
    Ref<Transform> target;
    Vector3 targetOffset{0, 1.5f, 0};  // the orbited point, from the target in world axes
    float distance = 6.0f;
    float yaw = 0.0f;
    float pitch = 20.0f;
    float minPitch = -30.0f;
    float maxPitch = 80.0f;
    bool rotateWithPointer = false;  // dragging the primary pointer turns the orbit
    Vector2 rotationSensitivity{0.2f, 0.2f};  // degrees per pixel of drag
    float followSpeed = 0.0f;  // how fast it closes on its place, per second; 0: at once
    bool autoUpdate = true;

    // The orbit's turn: the world direction of a stick input (x right, z forward) is
    // rotation() * input. Its pitch tilts such a direction but never changes its heading.
    Quaternion rotation() const { return Quaternion::Euler(pitch, yaw, 0.0f); }
    Vector3 pivot() const;

    // Pointer drags since the last call into the angles (when rotateWithPointer is on).
    void UpdateInput();
    // Moves the object towards its place on the orbit over `deltaTime` seconds.
    void UpdateTransform(float deltaTime);

    void LateUpdate() override;

    static void Register();

private:
    bool dragging_ = false;
    Vector2 lastPointer_;
};

}  // namespace engine
