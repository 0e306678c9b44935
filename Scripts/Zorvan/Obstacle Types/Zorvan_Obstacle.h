#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}

namespace zorvan {

class Portal;

// Base of every hazard that can pass through a portal. While the level runs, touching a portal
// hands the hazard to its type's crossing; the base then remembers the twin it came out of, so
// the hazard, now overlapping the twin, does not bounce straight back.
class Zorvan_Obstacle : public engine::Behaviour {
public:
    bool allowTeleport = true;
    float autoDestroyTime = 0.0f;

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    // Called with the portal just entered (never its twin). The base only plays its effect.
    virtual void InteractWithPortal(Portal* portal);

    Portal* lastPortalForTests() const;

    static void Register();

protected:
    engine::Ref<Portal> lastPortal;
};

}  // namespace zorvan
