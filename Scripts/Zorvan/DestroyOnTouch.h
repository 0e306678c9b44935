#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Collider;
struct Collision;
}  // namespace engine

namespace zorvan {

// Parameterless multicast event; subscribers are added by identity.
using DestroyableConnector = engine::Event<>;

// An object that vanishes (is deactivated) when something touches it while the level runs,
// announcing it first through `destroyed`.
class DestroyOnTouch : public engine::Behaviour {
public:
    bool isTrigger = false;
    DestroyableConnector destroyed;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Register();

private:
    void Vanish();
};

}  // namespace zorvan
