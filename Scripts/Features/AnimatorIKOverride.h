#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace zorvan {

// Turns a character's head and body to the runner hero in its animator's IK pass (the
// animator's layer needs "ikPass").
class AnimatorIKOverride : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Transform> bone;  // kept for the scene; the look-at finds its own bones
    float yRotationOffset = 0.0f;         // kept for the scene; not used

    void OnAnimatorIK(int layerIndex) override;
    static void Register();
};

}  // namespace zorvan
