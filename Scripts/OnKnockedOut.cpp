/*
 * Separates the ball from the character and stops its animation, both in one call to KnockedOut.
 */
#include "Scripts/OnKnockedOut.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/Puppet.h"

using namespace engine;

namespace zorvan {

// Needs ballRb and playerAnim assigned. With no parent the ball no longer follows the character's
// transform; its physics settings are left as they are.
void OnKnockedOut::KnockedOut() {
    ballRb->transform()->SetParent(nullptr);
    playerAnim->set_enabled(false);
}

void OnKnockedOut::Register() {
    RegisterType<OnKnockedOut, Behaviour>("OnKnockedOut", [](TypeBuilder<OnKnockedOut>& t) {
        t.field("pup", &OnKnockedOut::pup)
            .field("playerAnim", &OnKnockedOut::playerAnim)
            .field("ballRb", &OnKnockedOut::ballRb)
            .field("ballCol", &OnKnockedOut::ballCol)
            .op("KnockedOut", &OnKnockedOut::KnockedOut);
    });
}

}  // namespace zorvan
