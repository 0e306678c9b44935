/*
 * Drives a person's running, portal travel and death. Update refreshes the ground state that
 * FixedUpdate needs for running, and while airborne it records the peak height that a later
 * collision compares with the landing height. Trigger events handle portals and hazards, with
 * lastPortal linking an arrival to the exit that follows. The causes of death handled here all end
 * in Defeat, which clears isAlive and isActive before anything else, so a dead character stops
 * running and ignores new triggers.
 */
#include "Scripts/Zorvan/Zorvan_Character.h"

#include <cmath>

#include "Scripts/HitEnforceGroup.h"
#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/Portal.h"
#include "Scripts/Zorvan/Zorvan_Enemy.h"
#include "Scripts/Zorvan/Zorvan_Player.h"
#include "engine/animation/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Vibration.h"
#include "engine/puppet/Puppet.h"

using namespace engine;

namespace zorvan {

namespace {
// A missing controller counts as not executing, so running, portals and deadly zones stay inactive
// without one.
bool Executing() { return GameController::inst && GameController::inst->state == GameState::execute; }

// Everything else as a kill's defaults (damper, freeze speed, limits and collisions on).
PuppetKillSettings DefeatKillSettings() { return PuppetKillSettings{.killDuration = 0.3f, .deadMuscleWeight = 0.7f}; }
}  // namespace

void Zorvan_Character::Update() {
    if (isAlive) CheckGrounded();
}

void Zorvan_Character::CheckGrounded() {
    // The ray starts 0.3 above the character's position and is 0.7 long, so it reaches 0.4 below
    // it. Starting higher keeps the origin from lying in or under the floor surface, and the extra
    // reach tolerates small gaps.
    Vector3 origin = transform()->position() + Vector3::up * 0.3f;
    bool hit = Physics::Raycast(origin, Vector3::down, nullptr, 0.7f, LayerMask::GetMask({"Ground"}));
    if (hit) {
        if (animator) animator->SetBool("Grounded", true);
        isGrounded = true;
    } else {
        if (animator) animator->SetBool("Grounded", false);
        isGrounded = false;
        float y = transform()->position().y;
        // The peak is raised only in the air and cleared by the next collision, so it belongs to
        // the current fall.
        if (highestY < y) highestY = y;
    }
}

void Zorvan_Character::FixedUpdate() {
    if (!isAlive || !isActive || !Executing()) return;
    if (behavior == Behavior::RunForward) {
        // Without air movement enabled, a falling runner gets no forward drive, and its Move
        // animation flag stays as it was.
        if (!isGrounded && !isAirMovementEnabled) return;
        // A body frozen in place (impaled on spikes) is not driven: a kinematic body would follow the move.
        if (HasFlag(rb->constraints(), RigidbodyConstraints::FreezePosition)) return;
        rb->MovePosition(transform()->position() + transform()->forward() * speed * Time::fixedDeltaTime());
        if (!animator->GetBool("Move") && isGrounded) animator->SetBool("Move", true);
    } else {
        if (animator->GetBool("Move") && isGrounded) animator->SetBool("Move", false);
    }
}

void Zorvan_Character::OnCollisionEnter(const Collision& collision) {
    // A fall is fatal when the drop from the peak exceeds 3 units: a peak of 5 with contact at 1.5
    // is 3.5 and kills, while contact at 2.5 is survived.
    if (highestY - transform()->position().y > 3.0f) {
        GameObject* other = collision.gameObject;
        Defeat(false, collision.transform->position(), 10000.0f);
        Debug::Log(gameObject()->name + " fell to its death on " + other->name);
        // The collider hit may belong to a child object, so the character component is looked up
        // on the root. Whoever is landed on is defeated too, with this character's position as the
        // source of the blow.
        Transform* root = collision.transform->root();
        if (other->layer() == kPlayerLayer || other->CompareTag("Player")) {
            if (auto* p = root->GetComponent<Zorvan_Player>()) p->Defeat(false, transform()->position(), 10000.0f);
        } else if (other->layer() == kEnemyLayer || other->CompareTag("Enemy")) {
            if (auto* e = root->GetComponent<Zorvan_Enemy>()) e->Defeat(false, transform()->position(), 10000.0f);
        }
    }
    // Any collision ends the measurement, whether or not the fall was fatal.
    highestY = 0.0f;
}

void Zorvan_Character::OnTriggerEnter(Collider* other) {
    if (!isAlive) return;
    // This test comes before the Executing check, so the car can kill in any game state, but only
    // while its animator is in the Action state.
    if (other->CompareTag("GetAway")) {
        Debug::Log("Collided " + other->gameObject()->name);
        Animator* car = other->GetComponentInParent<Animator>();
        if (!car) return;
        if (car->GetCurrentAnimatorStateInfo(0).IsName("Action"))
            Defeat(false, other->transform()->position() - Vector3::up * 2.0f, 40000.0f);
    }
    if (!Executing()) return;
    if (other->CompareTag("Portal")) {
        Portal* portal = other->GetComponent<Portal>();
        // lastPortal stops an endless bounce. Entering A stores its twin B, so the trigger raised
        // on arrival at B is ignored; leaving B clears the entry and both portals work again.
        if (portal && portal != lastPortal.get() && portal->linkedPortal) {
            Portal* twin = portal->linkedPortal.get();
            // Only the horizontal part of the twin's forward is used, so the character stays
            // upright. A forward of (1, 0, 0) gives atan2(1, 0), a heading of 90 degrees.
            Vector3 f = twin->transform()->forward();
            Quaternion heading = transform()->rotation();
            // A twin facing straight up or down has no horizontal heading: keep the character's own.
            if (std::sqrt(f.x * f.x + f.z * f.z) > 1e-5f)
                heading = Quaternion::AngleAxis(std::atan2(f.x, f.z) * Mathf::Rad2Deg, Vector3::up);
            // Set before the move, so that a trigger event from the arrival already finds the twin
            // recorded.
            lastPortal = twin;
            Teleport(twin->transform()->position(), heading);
        }
    }
    if (other->gameObject()->layer() == kDeadlyLayer) Defeat(false, Vector3::zero, 0.0f);
}

void Zorvan_Character::OnTriggerExit(Collider* other) {
    if (!Executing() || !other->CompareTag("Portal")) return;
    Portal* portal = other->GetComponent<Portal>();
    // Leaving the entrance does not match, because lastPortal holds the twin by then. Only leaving
    // the arrival portal clears it.
    if (portal && portal == lastPortal.get() && portal->linkedPortal) lastPortal.reset();
}

void Zorvan_Character::Teleport(Vector3 position, Quaternion rotation) {
    // The pose is written to the transform and the body alike, so the two agree at once and
    // physics does not go on from the old place.
    transform()->SetPositionAndRotation(position, rotation);
    if (rb) {
        rb->set_position(position);
        rb->set_rotation(rotation);
    }
}

void Zorvan_Character::Defeat(bool _animated, Vector3 _hitPosition, float _hitForce) {
    // Several hazards can strike the same character, and a delayed GetHit may arrive after its
    // death; only the first call goes further.
    if (!isAlive) {
        Debug::Log(gameObject()->name + " is not alive");
        return;
    }
    isAlive = false;
    isActive = false;
    gameObject()->set_layer(kDefeatedLayer);
    if (_animated) {
        animator->Play("Defeat");
    } else if (pMaster) {
        animator->SetFloat("FallBlend", Random::Range(0.0f, 1.0f));
        pMaster->Kill(DefeatKillSettings());
        StartCoroutine(PuppetMuscleRelax());
        if (auto* hit = GetComponent<HitEnforceGroup>()) {
            // A generated ragdoll exists only at run time, so the owner hands its spine over.
            if (!hit->ownSpine) {
                for (auto& m : pMaster->muscles)
                    if (m.name == "Spine" && m.body) hit->ownSpine = m.body->transform();
            }
            hit->HitArtificial(_hitPosition, _hitForce);
        } else {
            Debug::LogError(gameObject()->name + " has a puppet but no HitEnforceGroup; the blow is lost");
        }
        // Two seconds later Relax sets the muscle weight to 0.03, below the 0.1 at which
        // PuppetMuscleRelax stops. The method is named by a string, so renaming it means changing
        // this call too.
        Invoke("Relax", 2.0f);
    }
    // The main body stops being simulated and its collider goes away, so the dead character no
    // longer blocks others.
    if (rb && coll) {
        rb->set_isKinematic(true);
        coll->set_enabled(false);
    }
    // Called after the flags and layer have changed, so a check that looks at this character finds
    // it already dead.
    if (GameController::inst) GameController::inst->CheckWinCondition();
    Vibration::Vibrate(30);
    if (hitSFX) hitSFX->Play();
}

Routine Zorvan_Character::PuppetMuscleRelax() {
    // The weight falls by 1 per second, so from 1.0 it takes about 0.9 s to reach 0.1. The puppet
    // is tested again each frame because it may vanish between them.
    while (pMaster && pMaster->muscleWeight > 0.1f) {
        pMaster->muscleWeight -= Time::deltaTime();
        co_await WaitForEndOfFrame{};
    }
    co_await NextFrame{};
}

Routine Zorvan_Character::GetHit(float _delay, bool _animated, Vector3 _hitPosition, float _hitForce) {
    co_await WaitForSeconds(_delay);
    // Defeat is virtual, so a subclass's own version runs here once the delay is over.
    Defeat(_animated, _hitPosition, _hitForce);
}

void Zorvan_Character::Victory() {
    // Clearing isActive stops FixedUpdate from driving the body or turning Move back on during the
    // cheer.
    isActive = false;
    if (animator && animator->GetBool("Move")) animator->SetBool("Move", false);
    try {
        Invoke("Cheer", 0.0f);
    } catch (...) {
        // Scheduling on a character that is going away is harmless to skip.
    }
}

void Zorvan_Character::Cheer() { animator->CrossFade("Cheer", 0.3f); }

void Zorvan_Character::Relax() {
    if (pMaster) pMaster->muscleWeight = 0.03f;
}

void Zorvan_Character::Register() {
    RegisterType<Zorvan_Character, Behaviour>("Zorvan_Character", [](TypeBuilder<Zorvan_Character>& t) {
        t.field("rb", &Zorvan_Character::rb)
            .field("coll", &Zorvan_Character::coll)
            .field("animator", &Zorvan_Character::animator)
            .field("pMaster", &Zorvan_Character::pMaster)
            .field("hitSFX", &Zorvan_Character::hitSFX)
            .hidden("lastPortal", &Zorvan_Character::lastPortal)
            .field("isAlive", &Zorvan_Character::isAlive)
            .field("isActive", &Zorvan_Character::isActive)
            .field("isGrounded", &Zorvan_Character::isGrounded)
            .field("isAirMovementEnabled", &Zorvan_Character::isAirMovementEnabled)
            .hidden("highestY", &Zorvan_Character::highestY)
            .field("speed", &Zorvan_Character::speed)
            .field("behavior", &Zorvan_Character::behavior)
            .op("Cheer", &Zorvan_Character::Cheer)
            .op("Relax", &Zorvan_Character::Relax)
            .op("Victory", &Zorvan_Character::Victory)
            .op("CheckGrounded", &Zorvan_Character::CheckGrounded);
    });
}

}  // namespace zorvan
