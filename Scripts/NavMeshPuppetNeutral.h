#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class GameObject;
class LookAtConstraint;
class NavMeshAgent;
class Puppet;
class PuppetBehaviour;
class Transform;
}  // namespace engine

namespace zorvan {

// A bystander on the navigation mesh: wanders (to its destination point, or anywhere near),
// hands the camera back to the hero when it comes close, and drops down at its destination.
class NavMeshPuppetNeutral : public engine::Behaviour {
public:
    engine::Ref<engine::PuppetBehaviour> puppet;
    engine::Ref<engine::Puppet> pm;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::LookAtConstraint> lookAtConst;
    engine::Ref<engine::GameObject> canvasIndicator;
    engine::Ref<engine::Transform> destinationPoint;

    static constexpr float kWanderRadius = 10.0f;
    static constexpr int kHitScore = 1250;

    void GotUp();
    void Unpin();
    void GetHit();
    engine::Vector3 RandomPosition(engine::Vector3 origin, float radius) const;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    static void Register();

private:
    float timeout = 0.0f;
};

}  // namespace zorvan
