#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class Animator;
class Collider;
class GameObject;
class LookAtConstraint;
class NavMeshAgent;
class MeshRenderer;
class PositionConstraint;
class Transform;
}  // namespace engine

namespace zorvan {

class ProjectileBehavior;

// A shooter with one homing shot: fires it at a fixed interval, warns during the last second
// before each shot, and is destroyed when the hero sends its own shot back to it.
class AttackAgentBehavior : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> destinationTransform;
    bool toPlayer = false;
    engine::Ref<engine::Transform> optionalTarget;
    engine::Ref<engine::MeshRenderer> rend;
    engine::Ref<engine::GameObject> selfExplosion;
    engine::Ref<engine::PositionConstraint> positionConst;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::GameObject> indicator;
    engine::Ref<engine::LookAtConstraint> lookAtConst;
    engine::Ref<ProjectileBehavior> projectile;
    float attackDelay = 0.0f;
    bool isAlive = true;

    void GetDestroyed();
    void DestroyDelayed();
    void ShowIndicator();
    void HideIndicator();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    static void Register();

private:
    float initDelay = 0.0f;
};

// Keeps a navigation agent a fixed distance from its target while its shooter lives.
class MoveAgentBehavior : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> destinationTransform;
    engine::Vector3 destinationPosition;
    engine::Ref<engine::NavMeshAgent> agent;
    float followRadius = 1.5f;
    bool toPlayer = false;
    engine::Ref<engine::Transform> optionalTarget;
    engine::Ref<AttackAgentBehavior> attackBeh;

    void Start() override;
    void FixedUpdate() override;

    static void Register();
};

// Goes away when a shot the hero sent back touches it.
class DamageAgentBehavior : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider* other) override;

    static void Register();
};

}  // namespace zorvan
