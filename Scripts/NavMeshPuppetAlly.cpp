#include "Scripts/NavMeshPuppetAlly.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/puppet/Puppet.h"
#include "engine/puppet/PuppetBehaviour.h"

using namespace engine;

namespace zorvan {

void NavMeshPuppetAlly::Register() {
    RegisterType<NavMeshPuppetAlly, Behaviour>("NavMeshPuppetAlly", [](TypeBuilder<NavMeshPuppetAlly>& t) {
        t.field("puppet", &NavMeshPuppetAlly::puppet)
            .field("pm", &NavMeshPuppetAlly::pm)
            .field("agent", &NavMeshPuppetAlly::agent)
            .field("target", &NavMeshPuppetAlly::target)
            .field("animator", &NavMeshPuppetAlly::animator)
            .field("indicator", &NavMeshPuppetAlly::indicator)
            .field("triggerRadius", &NavMeshPuppetAlly::triggerRadius)
            .field("lastPos", &NavMeshPuppetAlly::lastPos)
            .field("skinColor", &NavMeshPuppetAlly::skinColor)
            .hidden("triggered", &NavMeshPuppetAlly::triggered)
            .hidden("activeFollow", &NavMeshPuppetAlly::activeFollow)
            .hidden("offset", &NavMeshPuppetAlly::offset)
            .hidden("updateTimer", &NavMeshPuppetAlly::updateTimer)
            .hidden("randomIdleAnimTriggerTime", &NavMeshPuppetAlly::randomIdleAnimTriggerTime)
            .hidden("randomIndependentRunTime", &NavMeshPuppetAlly::randomIndependentRunTime);
    });
}

}  // namespace zorvan
