#pragma once
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle.h"

namespace engine {
class Rigidbody;
struct Collision;
}  // namespace engine

namespace zorvan {

// A rigid hazard (boulder, crate, sliding block): frozen while the level is planned, obeys
// physics from Play on, crosses portals keeping its speed and kills the characters it strikes.
class Zorvan_Obstacle_Physical : public Zorvan_Obstacle {
public:
    float amountOfForce = 40000.0f;
    bool addForce = false;
    engine::Ref<engine::Rigidbody> body;
    bool isMoving = false;
    float speed = 0.0f;

    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void InteractWithPortal(Portal* portal) override;

    static void Register();
};

}  // namespace zorvan
