#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/reflection/EnumNames.h"

namespace engine {

// One shot of a camera rig: where a camera stands relative to what it follows and where it
// looks. It moves its own transform; the rig it belongs to hands the pose on to the real camera.
// Targets left empty are the rig's.
class VirtualCamera final : public Behaviour {
public:
    // How followOffset is turned: not at all, by the followed object's heading only, or by its
    // whole rotation.
    enum class Binding { World, TargetHeading, Target };

    int priority = 10;  // the rig's pick when its state names no camera
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    Binding binding = Binding::TargetHeading;
    Vector3 followOffset{0, 2, -6};
    float followDamping = 0.0f;  // seconds to close most of a gap in place; 0: rigid
    Vector3 lookAtOffset;        // from the look-at target, in world axes
    float aimDamping = 0.0f;     // seconds, likewise for turning
    float fieldOfView = 60.0f;

    // Places the object for this frame: at the followed object plus the offset (still without
    // one) and looking at the look-at target (its own rotation without one).
    // The first update after it is enabled places it without damping.
    void UpdateCamera(const Transform* followTarget, const Transform* lookAtTarget, float deltaTime);

    void OnEnable() override { placed_ = false; }

    static void Register();

private:
    bool placed_ = false;
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::VirtualCamera::Binding, World, TargetHeading, Target);
