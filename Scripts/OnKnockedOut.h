#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Collider;
class Puppet;
class Rigidbody;
}  // namespace engine

namespace zorvan {

// Drops the held ball and stops the character's animator when the character is knocked out
// (scene events call it).
class OnKnockedOut : public engine::Behaviour {
public:
    engine::Ref<engine::Puppet> pup;
    engine::Ref<engine::Animator> playerAnim;
    engine::Ref<engine::Rigidbody> ballRb;
    engine::Ref<engine::Collider> ballCol;

    void KnockedOut();
    static void Register();
};

}  // namespace zorvan
