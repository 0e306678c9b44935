/*
 * Drops footprints by copying a foot marker under the manager, with a sound and sometimes a
 * vibration to match the ground. Callers use the static OnAddFootprint, which forwards to the one
 * instance that Awake registered and logs an error if there is none.
 */
#include "Scripts/Footprint/FootprintManager.h"

#include "Scripts/Features/AudioBoxBehavior.h"
#include "Scripts/GameLogic.h"
#include "Scripts/PlayerTrigger.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/view/Renderer.h"

using namespace engine;

namespace zorvan {

Ref<FootprintManager> FootprintManager::_instance;

void FootprintManager::Awake() {
    if (_instance && _instance.get() != this) {
        // Removes the duplicate's whole object, other components included, and leaves the
        // registered manager in place.
        Destroy(gameObject());
        return;
    }
    _instance = this;
}

void FootprintManager::OnAddFootprint(GameObject* _footPrefab) {
    if (FootprintManager* manager = Instance()) {
        manager->AddFootprint(_footPrefab);
        return;
    }
    Debug::LogError("<b>Footprint Manager Missing!</b>");
}

void FootprintManager::AddFootprint(GameObject* _prefab) {
    // The copy lies where the marker is now and keeps the marker's current tint.
    GameObject* copy = Instantiate(_prefab, transform(), true);
    // Without a copy there is no sound or vibration either.
    if (!copy) return;
    SpriteRenderer* sprite = copy->GetComponentInChildren<SpriteRenderer>();
    if (PlayerTrigger::IsRuningOnSpecialPlatform()) {
        GameLogic::OnHapticFeedback(HapticFeedbackType::Footstep_Special);
        AudioBoxBehavior::OnPlaySFX(SoundFX_Type::Footstep_Special);
    } else {
        AudioBoxBehavior::OnPlaySFX(SoundFX_Type::Footstep_Simple);
    }
    // Added even when the copy has no sprite, so footprintCount counts drops, not sprites.
    listOfFoots.emplace_back(sprite);
}

void FootprintManager::Register() {
    RegisterType<FootprintManager, Behaviour>("FootprintManager", [](TypeBuilder<FootprintManager>& t) {
        t.statics([] { _instance.reset(); });
    });
}

}  // namespace zorvan
