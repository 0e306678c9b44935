#pragma once
#include "Scripts/Zorvan/Zorvan_Character.h"

namespace zorvan {

// The hero's avatar in the portal puzzle: the one instance the level controller and the
// placement line look up.
class Zorvan_Player : public Zorvan_Character {
public:
    static bool playerAlive;
    static engine::Ref<Zorvan_Player> inst;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void Defeat(bool _animated, engine::Vector3 _hitPosition, float _hitForce) override;

    static void Register();
};

}  // namespace zorvan
