#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class Animator;
class Collider;
class MeshRenderer;
}  // namespace engine

namespace zorvan {

// Kicks the runner hero once: the puppet goes kinematic and the body takes an impulse in the
// hero's own axes.
class AddForceTrigger : public engine::Behaviour {
public:
    engine::Vector3 forceDirection;
    engine::Ref<engine::Animator> anim;

    void OnTriggerEnter(engine::Collider* other) override;
    static void Register();
};

// Paints its renderer when a collider of the chosen layers enters.
class ChangeColorOnTrigger : public engine::Behaviour {
public:
    engine::Ref<engine::MeshRenderer> rend;
    engine::Ref<engine::Collider> coll;
    engine::LayerMask layerMask;
    bool disableTriggerOnPlay = false;
    engine::Color setColor = engine::Color::white;

    void OnTriggerEnter(engine::Collider* other) override;
    static void Register();
};

// Plays an animation state when a collider of the chosen layers enters.
class PlayAnimOnTrigger : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Collider> coll;
    engine::LayerMask layerMask;
    std::string animState;
    bool disableTriggerOnPlay = false;

    void OnTriggerEnter(engine::Collider* other) override;
    static void Register();
};

}  // namespace zorvan
