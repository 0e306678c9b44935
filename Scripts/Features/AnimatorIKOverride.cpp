/*
 * On each IK callback sets the animator's look-at to the hero's current world position, so the
 * gaze follows as the hero moves. All five weights are 1, and the layer index is ignored. Without
 * an animator it does nothing.
 */
#include "Scripts/Features/AnimatorIKOverride.h"

#include "Scripts/PlayerTrigger.h"
#include "engine/animation/Animator.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

void AnimatorIKOverride::OnAnimatorIK(int) {
    if (!animator) return;
    animator->SetLookAtWeight(1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    animator->SetLookAtPosition(PlayerTrigger::WorldPosition());
}

void AnimatorIKOverride::Register() {
    RegisterType<AnimatorIKOverride, Behaviour>("AnimatorIKOverride", [](TypeBuilder<AnimatorIKOverride>& t) {
        t.field("animator", &AnimatorIKOverride::animator)
            .field("bone", &AnimatorIKOverride::bone)
            .field("yRotationOffset", &AnimatorIKOverride::yRotationOffset);
    });
}

}  // namespace zorvan
