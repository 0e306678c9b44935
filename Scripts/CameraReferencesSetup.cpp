/*
 * Gives the state-driven camera its hero targets once, in one of two ways. The immediate way aims
 * both look-at and follow at the hero's motion body, while the delayed way sets follow alone, to
 * the hero's own transform.
 */
#include "Scripts/CameraReferencesSetup.h"

#include "Scripts/PlayerTrigger.h"
#include "Scripts/PuppetLocomotion.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/vcam/StateDrivenCamera.h"

using namespace engine;

namespace zorvan {

void CameraReferencesSetup::Start() {
    // Fetched before the branch because the delayed call uses it too; the camera must be on this
    // same object.
    cinema = GetComponent<StateDrivenCamera>();
    if (delayedFocusOnPlayer) {
        Invoke("SearchForPlayer", 2.0f);
        return;
    }
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    // On failure the camera keeps the targets it already had.
    if (!hero || !hero->motion) {
        Debug::LogError("CameraReferencesSetup on \"" + gameObject()->name + "\": no runner hero to point the camera at");
        return;
    }
    Transform* body = hero->motion->transform();
    cinema->lookAt = body;
    cinema->follow = body;
}

// Tries once: if there is still no hero, follow stays unchanged and nothing is logged.
void CameraReferencesSetup::SearchForPlayer() {
    // Only the follow target: the look-at target stays as the scene set it.
    if (PlayerTrigger* hero = PlayerTrigger::instance.get()) cinema->follow = hero->transform();
}

void CameraReferencesSetup::Register() {
    RegisterType<CameraReferencesSetup, Behaviour>("CameraReferencesSetup", [](TypeBuilder<CameraReferencesSetup>& t) {
        t.hidden("cinema", &CameraReferencesSetup::cinema)
            .field("delayedFocusOnPlayer", &CameraReferencesSetup::delayedFocusOnPlayer)
            .op("SearchForPlayer", &CameraReferencesSetup::SearchForPlayer);
    });
}

}  // namespace zorvan
