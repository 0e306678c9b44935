#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class CapsuleCollider;
class Puppet;
class PuppetBehaviour;
class Rigidbody;
class Transform;
}  // namespace engine

namespace zorvan {

class HitEnforceGroup;
class NavMeshPuppetAlly;

// The ball the hero passes to an ally along a parabola; later it can be let loose as a physical ball.
class Projectile : public engine::Behaviour {
public:
    engine::Vector3 targetPos;
    engine::Vector3 startPos;
    float distance = 0.0f;
    engine::Ref<NavMeshPuppetAlly> nextPlayer;
    float parabolaPathTime = 0.0f;
    float flightTime = 0.0f;
    static engine::Ref<Projectile> inst;
    engine::Quaternion initRot;
    engine::Ref<engine::Transform> gates;
    engine::Ref<engine::Transform> enemyHitBone;  // optional enemy hit spot for a fail video
    engine::Ref<HitEnforceGroup> hit;
    engine::Ref<engine::Puppet> pm;
    engine::Ref<engine::PuppetBehaviour> pupbeh;
    engine::Ref<engine::Rigidbody> rgbd;
    engine::Ref<engine::CapsuleCollider> coll;

    // How long a throw of this straight length flies, in seconds.
    static float FlightTimeFor(float length);

    void Throw(NavMeshPuppetAlly* _nextPlayer);
    void ThrowIteration();
    void Arrived();
    void AddBallPhysics();

    void Awake() override;
    static void Register();
};

}  // namespace zorvan
