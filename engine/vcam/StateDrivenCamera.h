#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/reflection/StructFields.h"
#include "engine/vcam/VirtualCamera.h"

namespace engine {

class Animator;
class Camera;

// Which child camera goes live while the rig's animator is in a state.
struct CameraStateEntry {
    std::string state;
    Ref<VirtualCamera> camera;
    float blend = -1.0f;  // seconds to blend into this camera; below 0: the rig's defaultBlend

    static constexpr const char* kName = "camera state";
    template <class V>
    static void Fields(V&& v) {
        v("state", &CameraStateEntry::state);
        v("camera", &CameraStateEntry::camera);
        v("blend", &CameraStateEntry::blend);
    }
};

// A camera rig: its VirtualCamera children are its shots, and the state of its animator picks
// the live one. Playing a state on the animator (or a transition into it) blends the real camera
// from where it is to the matching child; a state with no entry keeps the live child. Before any
// entry matches, the child of highest priority is live (the first on a tie). `follow` and
// `lookAt` go to every child that has no target of its own; with neither, a child keeps its
// place and the camera stops following.
//
// The rig runs once a frame after every LateUpdate, so it films where everything ended up.
class StateDrivenCamera final : public Behaviour {
public:
    Ref<Animator> animatedTarget;  // none: the Animator on the rig's own object
    int layer = 0;
    std::vector<CameraStateEntry> states;
    float defaultBlend = 0.5f;  // seconds
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    Ref<Camera> outputCamera;  // none: the main camera

    Animator* animator() const;
    std::vector<VirtualCamera*> childCameras() const;  // on its direct children, enabled and active
    VirtualCamera* liveChild() const { return live_.get(); }
    bool isBlending() const { return blendTime_ > 0.0f && blendElapsed_ < blendTime_; }

    // One frame of the rig; the camera module calls it.
    void UpdateRig(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

    static void Register();

private:
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        float fieldOfView = 60.0f;
    };
    // The camera to be live and the blend into it.
    VirtualCamera* Pick(const std::vector<VirtualCamera*>& children, float* blend);
    void ReportOnce(const std::string& problem);
    static Pose PoseOf(const VirtualCamera* c);

    Ref<VirtualCamera> live_;
    Ref<VirtualCamera> from_;  // the camera blended from, while it lives
    Pose fromPose_;            // where the blend started when it began mid-blend or its camera is gone
    bool fromSnapshot_ = false;
    float blendTime_ = 0.0f;
    float blendElapsed_ = 0.0f;
    bool checked_ = false;
    std::vector<std::string> reported_;
};

}  // namespace engine
