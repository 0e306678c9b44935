/*
 * Turns a guard found on or under the object into a follower by setting its follow flag, taking
 * the weight off animator layer 1, making its puppet active and giving its agent a speed of 4. If
 * no guard is found, an error is logged and nothing changes.
 */
#include "Scripts/Features/ReplaceMeWith.h"

#include "Scripts/NavMeshPuppet.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/puppet/Puppet.h"

using namespace engine;

namespace zorvan {

void ReplaceMeWith::FollowPlayer() {
    auto* guard = GetComponentInChildren<NavMeshPuppet>();
    if (!guard) {
        Debug::LogError("ReplaceMeWith on \"" + gameObject()->name + "\": FollowPlayer found no NavMeshPuppet on the object or under it");
        return;
    }
    guard->activeFollow = true;
    // Each part the guard lacks is skipped: the rest still wakes it.
    if (Animator* anim = guard->animator.get()) anim->SetLayerWeight(1, 0.0f);
    if (Puppet* pm = guard->pm.get()) pm->mode = PuppetMode::Active;
    if (NavMeshAgent* agent = guard->agent.get()) agent->speed = 4.0f;
}

void ReplaceMeWith::Register() {
    RegisterType<ReplaceMeWith, Behaviour>("ReplaceMeWith", [](TypeBuilder<ReplaceMeWith>& t) {
        // FollowPlayer is private, so this registered name is how scene content reaches it.
        t.op("FollowPlayer", &ReplaceMeWith::FollowPlayer);
    });
}

}  // namespace zorvan
