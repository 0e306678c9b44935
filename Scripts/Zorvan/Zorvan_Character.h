#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/reflection/EnumNames.h"

namespace engine {
class Animator;
class AudioSource;
class Collider;
class Rigidbody;
class Puppet;
}  // namespace engine

namespace zorvan {

class Portal;

enum class Behavior : int32_t { Stay = 0, RunForward = 1 };

// Every person in a level: stands or runs ahead, keeps track of the ground, walks through
// portals, dies from falls, deadly zones and the getaway car, and collapses as a ragdoll when
// defeated. Defeat is the one way any hazard or attacker kills a character.
class Zorvan_Character : public engine::Behaviour {
public:
    static constexpr int kPlayerLayer = 9;
    static constexpr int kEnemyLayer = 10;
    static constexpr int kHostageLayer = 11;
    static constexpr int kDefeatedLayer = 25;
    static constexpr int kDeadlyLayer = 26;

    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::Collider> coll;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Puppet> pMaster;
    engine::Ref<engine::AudioSource> hitSFX;
    bool isAlive = true;
    bool isActive = true;
    bool isGrounded = true;
    bool isAirMovementEnabled = false;
    float speed = 0.0f;
    Behavior behavior = Behavior::Stay;

    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    virtual void Defeat(bool _animated, engine::Vector3 _hitPosition, float _hitForce);
    virtual void Cheer();

    engine::Routine GetHit(float _delay, bool _animated, engine::Vector3 _hitPosition, float _hitForce);
    engine::Routine PuppetMuscleRelax();
    void Victory();
    void Relax();
    void CheckGrounded();

    float highestYForTests() const { return highestY; }

    static void Register();

protected:
    // Puts the character (and its body) at a pose at once.
    void Teleport(engine::Vector3 position, engine::Quaternion rotation);

    engine::Ref<Portal> lastPortal;
    float highestY = 0.0f;
};

}  // namespace zorvan

ENGINE_ENUM_NAMES(zorvan::Behavior, Stay, RunForward);
