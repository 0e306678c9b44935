/*
 * Keeps a single holder object alive across scene loads and lets callers refresh both portals'
 * colliders through it. Awake decides which holder stays, and other code then reaches the portals
 * through the static instance.
 */
#include "Scripts/Zorvan/PortalHolderInstance.h"

#include "Scripts/Zorvan/Portal.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace zorvan {

Ref<PortalHolderInstance> PortalHolderInstance::instance;

void PortalHolderInstance::Awake() {
    // A scene that brings its own holder loses it here: the later object is destroyed and instance
    // keeps pointing at the first.
    if (instance) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
}

void PortalHolderInstance::ActivatePortalsColliders() {
    // Both portals and their coll references must be set before this call, as none of them is
    // tested.
    portal1->coll->set_enabled(false);
    portal2->coll->set_enabled(false);
    portal1->coll->set_enabled(true);
    portal2->coll->set_enabled(true);
}

void PortalHolderInstance::Register() {
    RegisterType<PortalHolderInstance, Behaviour>("PortalHolderInstance", [](TypeBuilder<PortalHolderInstance>& t) {
        t.field("portal1", &PortalHolderInstance::portal1)
            .field("portal2", &PortalHolderInstance::portal2)
            .op("ActivatePortalsColliders", &PortalHolderInstance::ActivatePortalsColliders)
            .statics([] { instance.reset(); });
    });
}

}  // namespace zorvan
