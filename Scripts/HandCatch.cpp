/*
 * Pins a ragdoll muscle to a hand in the level. Start fetches the hero's motion and the hand's own
 * collider; AttatchToObstacle then filters the touched body, kills the hero if still alive, and
 * builds a locked joint between hand and muscle. The new joint and the caught collider are kept in
 * fields.
 */
#include "Scripts/HandCatch.h"

#include <limits>

#include "Scripts/PlayerTrigger.h"
#include "Scripts/PuppetLocomotion.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/MuscleHitReceiver.h"

using namespace engine;

namespace zorvan {

void HandCatch::Start() {
    if (PlayerTrigger* hero = PlayerTrigger::instance.get()) playerMotion = hero->motion;
    c = GetComponent<Collider>();
}

void HandCatch::AttatchToObstacle(Collider* _coll, Rigidbody* _rgbd) {
    // Time is compared with nextGrabTime, so a later value there holds the hand back; the default
    // of 0 means no wait.
    if (grabbed || Time::time() < nextGrabTime) return;
    if (!_rgbd || !grabLayer.Contains(_rgbd->gameObject()->layer())) return;
    // Only the ragdoll's muscles are grabbed.
    if (!_rgbd->GetComponent<MuscleHitReceiver>()) return;
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    // A hero already dead is not killed again, so a second hand can still take hold of the
    // ragdoll. The joint is made even when there is no hero instance.
    if (hero && !hero->isDead) hero->Die(transform()->position(), false, HapticFeedbackType::Obstacle);

    // A joint holds from a body of its own; a hand placed without one is fixed where it stands.
    if (!GetComponent<Rigidbody>()) gameObject()->AddComponent<Rigidbody>()->set_isKinematic(true);
    auto* j = gameObject()->AddComponent<ConfigurableJoint>();
    j->connectedBody = _rgbd;
    j->projectionMode = JointProjectionMode::PositionAndRotation;
    j->projectionDistance = 0.5f;
    j->enablePreprocessing = true;
    // Infinite limits mean that no force or torque breaks the joint, and with all six axes locked
    // the muscle can neither slide nor turn against the hand.
    j->breakForce = std::numeric_limits<float>::infinity();
    j->breakTorque = std::numeric_limits<float>::infinity();
    j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
    j->angularXMotion = j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Locked;
    joint = j;

    otherCollider = _coll;
    // Hand and muscle overlap once joined; without this the contact would push against the joint.
    if (c && _coll) Physics::IgnoreCollision(c, _coll);
}

void HandCatch::Register() {
    RegisterType<HandCatch, Behaviour>("HandCatch", [](TypeBuilder<HandCatch>& t) {
        t.field("handTrigger", &HandCatch::handTrigger)
            .hidden("playerMotion", &HandCatch::playerMotion)
            .field("grabLayer", &HandCatch::grabLayer)
            .field("grabbed", &HandCatch::grabbed)
            .hidden("c", &HandCatch::c)
            .hidden("otherCollider", &HandCatch::otherCollider)
            .hidden("joint", &HandCatch::joint)
            .field("nextGrabTime", &HandCatch::nextGrabTime);
    });
}

}  // namespace zorvan
