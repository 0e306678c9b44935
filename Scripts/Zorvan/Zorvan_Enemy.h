#pragma once
#include "Scripts/Zorvan/Zorvan_Character.h"

namespace engine {
class GameObject;
class Transform;
class AimSolver;
}  // namespace engine

namespace zorvan {

enum class EnemyType : int32_t { melee = 0, ranged = 1 };

// A villain: a melee enemy strikes whoever enters its melee trigger; a ranged enemy fires its
// shots one at a time while the level runs. Turns grey when it falls, cheers when the level is lost.
class Zorvan_Enemy : public Zorvan_Character {
public:
    EnemyType enemyType = EnemyType::melee;
    engine::Ref<engine::GameObject> projectilePrefab;
    engine::Ref<engine::Transform> weaponPoint;
    engine::Ref<engine::Transform> IKtarget;
    float meleeRange = 0.0f;
    float attackHitForce = 0.0f;
    engine::Ref<engine::Collider> meleeTrigger;
    float rangedAttackTimer = 0.5f;
    engine::Ref<engine::AimSolver> aimIK;
    bool shootOnIKProximity = false;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void Defeat(bool _animated, engine::Vector3 _hitPosition, float _hitForce) override;
    void Cheer() override;

    void ShootProjectile();
    void MeleeAttack();
    void ThrowWeapon();

    static void Register();

private:
    bool reportedNothingToFire_ = false;
};

}  // namespace zorvan

ENGINE_ENUM_NAMES(zorvan::EnemyType, melee, ranged);
