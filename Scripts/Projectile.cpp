/*
 * Flies a thrown ball along a parabola by script, and can hand it over to physics instead. Throw
 * fixes the start, target and duration, then a repeating ThrowIteration moves the ball one fixed
 * step at a time until Arrived stops the timer. Each step works out the position afresh from
 * startPos, targetPos, distance and flightTime, so these must hold still during a flight.
 * AddBallPhysics is a separate path that frees the ball with a push away from the hero.
 */
#include "Scripts/Projectile.h"

#include <algorithm>

#include "Scripts/Features/MathParabola.h"
#include "Scripts/HitEnforceGroup.h"
#include "Scripts/NavMeshPuppetAlly.h"
#include "Scripts/PlayerTrigger.h"
#include "Scripts/PuppetLocomotion.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/Puppet.h"
#include "engine/puppet/PuppetBehaviour.h"

using namespace engine;

namespace zorvan {

Ref<Projectile> Projectile::inst;

void Projectile::Awake() {
    inst = this;
    if (GameObject* gate = GameObject::Find("gate")) gates = gate->transform();
    rgbd = GetComponentInChildren<Rigidbody>(true);
    coll = GetComponentInChildren<CapsuleCollider>(true);
}

// Comes to 0.14 seconds per unit of length: 10 units take 1.4 s. Throws under 5 units still take
// 0.7 s, and those beyond about 14.3 units take 2 s. The lower limit also keeps the divisions by
// flightTime away from zero.
float Projectile::FlightTimeFor(float length) { return std::clamp(length * 0.2f * 0.7f, 0.7f, 2.0f); }

void Projectile::Throw(NavMeshPuppetAlly* _nextPlayer) {
    if (!_nextPlayer) {
        Debug::LogError("Projectile on \"" + gameObject()->name + "\": Throw needs an ally (a NavMeshPuppetAlly); the ball stays");
        return;
    }
    nextPlayer = _nextPlayer;
    // Detached first, so a moving parent can't drag the ball off its path.
    transform()->SetParent(nullptr);
    transform()->set_rotation(Quaternion::identity);
    startPos = transform()->position();
    Transform* ally = _nextPlayer->transform();
    targetPos = ally->position();
    // A far throw leads the ally, who runs on to meet it.
    if (Vector3::Distance(PlayerTrigger::WorldPosition(), targetPos) > 5.0f) {
        // The ball and the ally are sent to the same spot, three units ahead of the ally. Change
        // both together, or they won't meet.
        targetPos += ally->forward() * 3.0f;
        if (NavMeshAgent* agent = _nextPlayer->agent.get()) agent->SetDestination(ally->position() + ally->forward() * 3.0f);
    }
    // The end height is 1 whatever the ally's own height. It is set before the distance is
    // measured, since the flight time and the arc follow from that.
    targetPos.y = 1.0f;
    distance = Vector3::Distance(startPos, targetPos);
    flightTime = FlightTimeFor(distance);
    if (PlayerTrigger* hero = PlayerTrigger::instance.get())
        if (hero->motion) hero->motion->moveSpeed = 0.0f;
    // The timer's interval equals the time ThrowIteration adds per call, so the flight runs in
    // real time.
    InvokeRepeating("ThrowIteration", 0.0f, Time::fixedDeltaTime());
}

void Projectile::ThrowIteration() {
    parabolaPathTime += Time::fixedDeltaTime();
    // Half the average speed: 10 units in 1.4 s give about 3.57. Between 5 and about 14.3 units
    // the value stays the same, because the time grows with the length.
    const float height = distance / flightTime * 0.5f;
    transform()->set_position(MathParabola::Parabola(startPos, targetPos, height, parabolaPathTime / flightTime));
    // Tested after the move, so the ball is placed at the end of its path before the timer stops.
    if (parabolaPathTime >= flightTime) Arrived();
}

// Cancels ThrowIteration by name, leaving other timers on this component alone, and clears the
// path time so that the next Throw starts from the beginning of its curve.
void Projectile::Arrived() {
    CancelInvoke("ThrowIteration");
    parabolaPathTime = 0.0f;
}

// Needs the body and collider found in Awake. The body must stop being kinematic before the push,
// as a kinematic body ignores forces. The impulse is the offset from the hero itself, so a ball 2
// units away gets a push of size 2.
void Projectile::AddBallPhysics() {
    transform()->SetParent(nullptr);
    rgbd->set_isKinematic(false);
    coll->set_isTrigger(false);
    rgbd->AddForce(transform()->position() - PlayerTrigger::WorldPosition(), ForceMode::Impulse);
}

void Projectile::Register() {
    RegisterType<Projectile, Behaviour>("Projectile", [](TypeBuilder<Projectile>& t) {
        t.hidden("targetPos", &Projectile::targetPos)
            .hidden("startPos", &Projectile::startPos)
            .hidden("distance", &Projectile::distance)
            .hidden("nextPlayer", &Projectile::nextPlayer)
            .hidden("parabolaPathTime", &Projectile::parabolaPathTime)
            .hidden("flightTime", &Projectile::flightTime)
            .hidden("initRot", &Projectile::initRot)
            .hidden("gates", &Projectile::gates)
            .field("enemyHitBone", &Projectile::enemyHitBone)
            .field("hit", &Projectile::hit)
            .field("pm", &Projectile::pm)
            .field("pupbeh", &Projectile::pupbeh)
            .hidden("rgbd", &Projectile::rgbd)
            .hidden("coll", &Projectile::coll)
            .op("Throw", &Projectile::Throw)
            .op("ThrowIteration", &Projectile::ThrowIteration)
            .op("Arrived", &Projectile::Arrived)
            .op("AddBallPhysics", &Projectile::AddBallPhysics)
            .statics([] { inst.reset(); });
    });
}

}  // namespace zorvan
