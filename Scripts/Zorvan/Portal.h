#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class Animator;
class AudioSource;
class Collider;
class GameObject;
class MeshRenderer;
class ParticleSystem;
}  // namespace engine

namespace zorvan {

class LaserLine;

// One of the two persistent portals. Crossing objects move themselves to the twin; the portal
// only links to its twin, plays its crossing effect and is moved and turned by the touch input.
class Portal : public engine::Behaviour {
public:
    engine::Ref<Portal> linkedPortal;
    engine::Ref<engine::Collider> coll;
    engine::Ref<engine::MeshRenderer> outlineRend;
    engine::Ref<engine::GameObject> portalEffect;
    engine::Ref<engine::ParticleSystem> psFlare;
    engine::Ref<engine::ParticleSystem> psEmber;
    engine::Ref<engine::AudioSource> sfx;
    engine::Ref<LaserLine> line;
    engine::Ref<engine::Animator> animator;

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;

    void PortalEffect();
    void SelectPortal(bool _select);
    void Move(engine::Vector3 targetPosition);
    void Rotate(float portalRotateSpeed);
    void ShowLine();

    static void Register();
};

}  // namespace zorvan
