/*
 * Three independent reactions to a collider entering a trigger: one launches the hero, one
 * recolours a renderer and one plays an animation state. The launch goes by tag and reaches the
 * hero through PlayerTrigger::instance, while the other two filter by layer mask. Each can switch
 * off a collider afterwards so that it does not react again.
 */
#include "Scripts/Features/TriggerReactions.h"

#include "Scripts/PlayerTrigger.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/Puppet.h"
#include "engine/view/Material.h"
#include "engine/view/Renderer.h"

using namespace engine;

namespace zorvan {

namespace {
// Setting the layer's bit changes nothing if the mask already has it. With mask 10 (layers 1 and
// 3), layer 3 gives 10 | 8 = 10 and passes, while layer 2 gives 10 | 4 = 14 and fails.
bool InMask(LayerMask mask, const Collider* other) { return mask.value == (mask.value | (1 << other->gameObject()->layer())); }
}  // namespace

void AddForceTrigger::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("Player")) return;
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    // Leaving here keeps the trigger's collider enabled, so a later entry can still launch the
    // hero.
    if (!hero) return;
    hero->ownPupMaster->mode = PuppetMode::Kinematic;
    hero->rgbd->AddRelativeForce(forceDirection, ForceMode::Impulse);
    // The collider is looked up on this object, not taken from the entering one; disabling it
    // makes the kick happen once.
    if (Collider* own = GetComponent<Collider>()) own->set_enabled(false);
    if (anim) anim->set_enabled(true);
}

void AddForceTrigger::Register() {
    RegisterType<AddForceTrigger, Behaviour>("AddForceTrigger", [](TypeBuilder<AddForceTrigger>& t) {
        t.field("forceDirection", &AddForceTrigger::forceDirection).field("anim", &AddForceTrigger::anim);
    });
}

void ChangeColorOnTrigger::OnTriggerEnter(Collider* other) {
    if (!InMask(layerMask, other)) return;
    rend->material()->color = setColor;
    // With disableTriggerOnPlay set, coll must be assigned, as it is used unchecked.
    if (disableTriggerOnPlay) coll->set_enabled(false);
}

void ChangeColorOnTrigger::Register() {
    RegisterType<ChangeColorOnTrigger, Behaviour>("ChangeColorOnTrigger", [](TypeBuilder<ChangeColorOnTrigger>& t) {
        t.field("rend", &ChangeColorOnTrigger::rend)
            .field("coll", &ChangeColorOnTrigger::coll)
            .field("layerMask", &ChangeColorOnTrigger::layerMask)
            .field("disableTriggerOnPlay", &ChangeColorOnTrigger::disableTriggerOnPlay)
            .field("setColor", &ChangeColorOnTrigger::setColor);
    });
}

void PlayAnimOnTrigger::OnTriggerEnter(Collider* other) {
    if (!InMask(layerMask, other)) return;
    anim->Play(animState);
    if (disableTriggerOnPlay) coll->set_enabled(false);
}

void PlayAnimOnTrigger::Register() {
    RegisterType<PlayAnimOnTrigger, Behaviour>("PlayAnimOnTrigger", [](TypeBuilder<PlayAnimOnTrigger>& t) {
        t.field("anim", &PlayAnimOnTrigger::anim)
            .field("coll", &PlayAnimOnTrigger::coll)
            .field("layerMask", &PlayAnimOnTrigger::layerMask)
            .field("animState", &PlayAnimOnTrigger::animState)
            .field("disableTriggerOnPlay", &PlayAnimOnTrigger::disableTriggerOnPlay);
    });
}

}  // namespace zorvan
