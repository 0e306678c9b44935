#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/reflection/EnumNames.h"

namespace engine {
class Animator;
class Collider;
class GameObject;
class NavMeshAgent;
class Puppet;
class PuppetBehaviour;
class Transform;
}  // namespace engine

namespace zorvan {

enum class SkinColor { white = 0, black = 1, yellow = 2 };

// A follower of the runner hero on the navigation mesh: a ragdoll body walked by an agent. It
// waves at a hero passing by, falls in behind it once it comes close and keeps to its trail.
class NavMeshPuppetAlly : public engine::Behaviour {
public:
    engine::Ref<engine::PuppetBehaviour> puppet;
    engine::Ref<engine::Puppet> pm;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> indicator;
    engine::Ref<engine::Collider> triggerRadius;
    engine::Vector3 lastPos;
    SkinColor skinColor = SkinColor::white;

    static constexpr float kJoinDistance = 3.0f;
    static constexpr float kGreetDistance = 15.0f;
    static constexpr float kTurnPerStep = 4.0f;
    static constexpr const char* kNoHero = "Player is not ready yet";

    bool following() const { return activeFollow; }
    engine::Vector3 trailOffset() const { return offset; }

    void GotUp();
    void Unpin();
    void ShowIndicator();
    void HideIndicator();
    engine::Vector3 RandomPosition(engine::Vector3 origin, float radius) const;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Register();

protected:
    bool triggered = false;
    bool activeFollow = false;
    engine::Vector3 offset;
    float updateTimer = 0.0f;
    float randomIdleAnimTriggerTime = 0.0f;
    float randomIndependentRunTime = 0.0f;

private:
    void Greet(engine::Transform* hero);
    void HeadFor(engine::Vector3 point);
};

}  // namespace zorvan

ENGINE_ENUM_NAMES(zorvan::SkinColor, white, black, yellow);
