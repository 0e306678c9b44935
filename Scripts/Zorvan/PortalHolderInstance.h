#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zorvan {

class Portal;

// Holds the two portals for the whole run; the first holder survives every scene load.
class PortalHolderInstance : public engine::Behaviour {
public:
    static engine::Ref<PortalHolderInstance> instance;
    engine::Ref<Portal> portal1;
    engine::Ref<Portal> portal2;

    void Awake() override;
    // Disable both trigger colliders, then enable both: anything already inside gets a fresh contact.
    void ActivatePortalsColliders();

    static void Register();
};

}  // namespace zorvan
