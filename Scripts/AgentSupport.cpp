/*
 * Small stateless helpers shared by agent scripts. The hero queries all go through Hero(), read
 * afresh on each call, so a missing hero gives false instead of a null access. The rest are
 * null-tolerant body tests, marker setup and position arithmetic.
 */
#include "Scripts/AgentSupport.h"

#include "Scripts/PlayerTrigger.h"
#include "engine/constraints/LookAtConstraint.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/puppet/Puppet.h"
#include "engine/puppet/PuppetBehaviour.h"
#include "engine/view/Camera.h"

using namespace engine;

namespace zorvan::agents {

PlayerTrigger* Hero() { return PlayerTrigger::instance.get(); }

bool HeroAlive() {
    PlayerTrigger* hero = Hero();
    return hero && Alive(hero->ownPupMaster.get());
}

bool HeroStanding() {
    PlayerTrigger* hero = Hero();
    return hero && Standing(hero->puppet.get());
}

bool HeroBusy() {
    PlayerTrigger* hero = Hero();
    return hero && hero->isBusy;
}

bool Standing(const PuppetBehaviour* behaviour) { return behaviour && behaviour->state() == PuppetBehaviourState::Puppet; }

bool Alive(const Puppet* puppet) { return puppet && puppet->state() == PuppetState::Alive; }

void FaceMainCamera(LookAtConstraint* constraint) {
    if (!constraint) return;
    Camera* cam = Camera::main();
    // Without a main camera the source has a null transform, yet the constraint is still switched
    // on.
    constraint->SetSources({ConstraintSource{cam ? cam->transform() : nullptr, 1.0f}});
    constraint->constraintActive = true;
}

Vector3 RandomPosition(Vector3 origin, float radius, Vector3 shift) {
    Vector3 p = Random::insideUnitSphere() * radius;
    if (p.magnitude() < 1.0f) p += Random::Range(0, 2) == 1 ? Vector3(-1, 0, 0) : Vector3(1, 0, 0);
    NavMeshHit hit;
    if (!NavMesh::SamplePosition(origin + p + shift, hit, radius, NavMesh::AllAreas)) return origin;
    return hit.position;
}

Vector3 PointShortOf(Vector3 target, Vector3 self, float reach) {
    const Vector3 away = self - target;
    const float dist = away.magnitude();
    // Returning here also keeps a zero distance out of the division below.
    if (self == target || dist <= reach) return self;
    // With target (10,0,0), self at the origin and reach 1.5, away is (-10,0,0) and the result is
    // (8.5,0,0).
    return target + away / dist * reach;
}

}  // namespace zorvan::agents
