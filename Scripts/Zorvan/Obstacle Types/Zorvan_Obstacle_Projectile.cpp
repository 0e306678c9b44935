/*
 * Runs a shot from aiming to its end. Awake detaches it and turns it to the target, FixedUpdate
 * pushes it along its current forward axis, and OnTriggerEnter tells portals, characters,
 * pass-through objects and the end of the flight apart. Since flight follows the transform and not
 * the stored direction, InteractWithPortal redirects the shot by turning it. The target must be
 * set before Awake runs, as the aim is taken there once.
 */
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Projectile.h"

#include "Scripts/Zorvan/Portal.h"
#include "Scripts/Zorvan/Zorvan_Enemy.h"
#include "Scripts/Zorvan/Zorvan_Hostage.h"
#include "Scripts/Zorvan/Zorvan_Player.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace zorvan {

void Zorvan_Obstacle_Projectile::Awake() {
    // The base call keeps autoDestroyTime working for shots that hit nothing.
    Zorvan_Obstacle::Awake();
    transform()->SetParent(nullptr, true);
    Vector3 to = target->transform()->position() - transform()->position();
    direction = to.magnitude() > 0.00001f ? to.normalized() : Vector3::zero;
    // With the target at the shot itself there is nothing to aim at: keep the weapon's aim.
    if (direction != Vector3::zero) transform()->set_rotation(Quaternion::LookRotation(direction, Vector3::up));
    if (body) body->set_rotation(transform()->rotation());
    if (muzzle) {
        // Detached so the muzzle effect stays where the shot began and can outlast it.
        muzzle->transform()->SetParent(nullptr, true);
        Destroy(muzzle->gameObject(), 5.0f);
    }
}

void Zorvan_Obstacle_Projectile::FixedUpdate() {
    // At speed 40 and a step of 0.02 s this is 0.8 units per step.
    body->MovePosition(body->position() + transform()->forward() * speed * Time::fixedDeltaTime());
}

void Zorvan_Obstacle_Projectile::OnTriggerEnter(Collider* other) {
    Zorvan_Obstacle::OnTriggerEnter(other);
    // A portal touch does not end the shot, even when the base refused the crossing.
    if (other->CompareTag("Portal")) return;
    if (other->CompareTag("Player") || other->CompareTag("Enemy") || other->CompareTag("Hostage")) {
        DealDamage(other->gameObject());
    } else if (addForceToObstacles) {
        if (auto* rb = other->GetComponent<Rigidbody>()) rb->AddExplosionForce(1000.0f, transform()->position(), 10.0f);
    }
    // Checked after the push, so a pass-through object with a body still gets it when
    // addForceToObstacles is on.
    if (other->CompareTag("ShootThrough")) return;
    EndShot();
}

void Zorvan_Obstacle_Projectile::EndShot() {
    if (impact) {
        // Freed from the shot first; as a child it would be destroyed together with it.
        impact->transform()->SetParent(nullptr, true);
        impact->gameObject()->SetActive(true);
        Destroy(impact->gameObject(), 5.0f);
    }
    set_enabled(false);
    Destroy(gameObject());
}

void Zorvan_Obstacle_Projectile::DealDamage(GameObject* _target) {
    Zorvan_Character* victim = nullptr;
    if (_target->CompareTag("Player")) {
        victim = _target->GetComponent<Zorvan_Player>();
    } else if (_target->CompareTag("Enemy")) {
        victim = _target->GetComponent<Zorvan_Enemy>();
    } else if (_target->CompareTag("Hostage")) {
        victim = _target->GetComponent<Zorvan_Hostage>();
    }
    // The position handed over lies one unit behind the shot: at (0, 0, 5) flying along +z it is
    // (0, 0, 4).
    if (victim) victim->Defeat(false, transform()->position() - transform()->forward(), damageForce);
    set_enabled(false);
    Destroy(gameObject());
}

void Zorvan_Obstacle_Projectile::InteractWithPortal(Portal* portal) {
    Transform* twin = portal->linkedPortal->transform();
    Vector3 forward = twin->forward();
    Quaternion look = Quaternion::LookRotation(forward, Vector3::up);
    transform()->SetPositionAndRotation(twin->position(), look);
    if (body) {
        body->set_position(twin->position());
        body->set_rotation(look);
        Vector3 v = body->velocity();
        // Below a speed of 0.00001 the body's velocity is left as it is; MovePosition carries the
        // shot anyway.
        if (v.sqrMagnitude() >= 1e-10f) body->set_velocity(forward * v.magnitude());
    }
}

void Zorvan_Obstacle_Projectile::Register() {
    RegisterType<Zorvan_Obstacle_Projectile, Zorvan_Obstacle>(
        "Zorvan_Obstacle_Projectile", [](TypeBuilder<Zorvan_Obstacle_Projectile>& t) {
            t.field("body", &Zorvan_Obstacle_Projectile::body)
                .field("target", &Zorvan_Obstacle_Projectile::target)
                .field("speed", &Zorvan_Obstacle_Projectile::speed)
                .hidden("direction", &Zorvan_Obstacle_Projectile::direction)
                .field("damageForce", &Zorvan_Obstacle_Projectile::damageForce)
                .field("addForceToObstacles", &Zorvan_Obstacle_Projectile::addForceToObstacles)
                .field("muzzle", &Zorvan_Obstacle_Projectile::muzzle)
                .field("bullet", &Zorvan_Obstacle_Projectile::bullet)
                .field("impact", &Zorvan_Obstacle_Projectile::impact);
        });
}

}  // namespace zorvan
