/*
 * Decides what a touch on an obstacle costs the hero. Each contact first switches off the
 * obstacle's own collider, then asks CanPlayerRetryFromHit, and only if that refuses does the type
 * choose how the hero dies. Solid contacts serve addForce, cut and attatch; trigger contacts kill
 * only for hitWall.
 */
#include "Scripts/Obstacle.h"

#include "Scripts/Features/ObstacleData.h"
#include "Scripts/HandCatch.h"
#include "Scripts/PlayerTrigger.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

using namespace engine;

namespace zorvan {

void Obstacle::Start() {
    if (anim) anim->Play(stateName);
    if (!coll) coll = GetComponent<Collider>();
    if (!_obstacleData) _obstacleData = GetComponentInParent<ObstacleData>(true);
    // Only the recovery path uses _obstacleData, so an obstacle that cannot be retried needs no
    // warning.
    if (!_obstacleData && canRetryOnImpact)
        Debug::LogWarning("Obstacle on \"" + gameObject()->name +
                          "\": _obstacleData is not set and no ObstacleData is on it or above it; a recovery switches off only this obstacle");
}

// More than a query: the last branch starts the recovery. The test for a running recovery must
// precede the energy test. A hero with 0.15 charge drops to 0 on the first hit, and a second
// contact within the recovery would otherwise count as a death.
bool Obstacle::CanPlayerRetryFromHit() {
    if (!canRetryOnImpact) return false;
    if (PlayerTrigger::IsInputDisabled()) return true;  // already recovering: the contact is absorbed
    if (!PlayerTrigger::CanRetryFromHit()) return false;
    OnDisableCollidersAndRetry();
    return true;
}

void Obstacle::OnDisableCollidersAndRetry() {
    if (_obstacleData) _obstacleData->OnDisableObstacle();
    PlayerTrigger::OnHitCollisionRetry();
}

void Obstacle::DisableOwnCollider() {
    if (coll) coll->set_enabled(false);
}

void Obstacle::OnCollisionEnter(const Collision& collision) {
    DisableOwnCollider();
    if (CanPlayerRetryFromHit()) return;
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    if (!hero) return;
    // addForce and cut differ only in the flag that makes Die strike the ragdoll. hitWall does
    // nothing on a solid contact.
    switch (type) {
        case ObstacleType::addForce: hero->Die(transform()->position(), true, HapticFeedbackType::Obstacle); break;
        case ObstacleType::cut: hero->Die(transform()->position(), false, HapticFeedbackType::Obstacle); break;
        case ObstacleType::attatch:
            hero->Die(transform()->position(), true, HapticFeedbackType::Obstacle);
            // Die comes first and returns early for a hero already dead, yet the attachment is
            // still made when collider, body and attach are all present.
            if (collision.collider && collision.rigidbody && attach) {
                attach->AttatchToObstacle(collision.collider, collision.rigidbody);
                Debug::Log("attach");
            } else {
                Debug::Log("Null Reference");
            }
            break;
        case ObstacleType::hitWall: break;
    }
}

// The other types also lose their collider here and may start a recovery, but they do not kill.
void Obstacle::OnTriggerEnter(Collider*) {
    DisableOwnCollider();
    if (CanPlayerRetryFromHit()) return;
    if (type != ObstacleType::hitWall) return;
    if (PlayerTrigger* hero = PlayerTrigger::instance.get()) hero->Die(transform()->position(), true, HapticFeedbackType::Obstacle);
}

void Obstacle::Register() {
    RegisterType<Obstacle, Behaviour>("Obstacle", [](TypeBuilder<Obstacle>& t) {
        t.field("canRetryOnImpact", &Obstacle::canRetryOnImpact)
            // A scene file's "type" key names the component, so the death style is read as "obstacleType".
            .field("obstacleType", &Obstacle::type)
            .field("attach", &Obstacle::attach)
            .field("coll", &Obstacle::coll)
            .field("anim", &Obstacle::anim)
            .field("stateName", &Obstacle::stateName)
            .field("_obstacleData", &Obstacle::_obstacleData)
            .op("OnDisableCollidersAndRetry", &Obstacle::OnDisableCollidersAndRetry);
    });
}

}  // namespace zorvan
