/*
 * Gives runner scripts static entry points to one shared hub object. Awake registers the first hub
 * and keeps it across scene loads; the static calls then forward to it for colours, vibration,
 * effect prefabs and the level and game-over events. Without a hub, the calls defined here do
 * nothing or return a fallback.
 */
#include "Scripts/GameLogic.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/platform/Vibration.h"

using namespace engine;

namespace zorvan {

Ref<GameLogic> GameLogic::_instance;

void GameLogic::Awake() {
    if (_instance && _instance.get() != this) {
        Destroy(gameObject());
        // Returning here keeps a duplicate from replacing the registered hub or being kept across
        // scenes.
        return;
    }
    _instance = this;
    DontDestroyOnLoad(gameObject());
}

Color GameLogic::OnGetMultiplyColor(int value) {
    GameLogic* hub = Instance();
    if (!hub) return Color(0, 0, 1, 1);
    const auto& colors = hub->listOfMultiplyColors;
    // An empty palette has nothing to clamp into; blue, as without a hub, keeps the label visible.
    if (colors.empty()) return Color(0, 0, 1, 1);
    const int last = static_cast<int>(colors.size()) - 1;
    // Values outside the palette take the nearest end: with four colours, 7 picks index 3 and -2
    // picks index 0.
    return colors[static_cast<size_t>(std::clamp(value, 0, last))];
}

void GameLogic::OnHapticFeedback(HapticFeedbackType _type) {
    if (GameLogic* hub = Instance()) hub->HapticFeedback(_type);
}

GameObject* GameLogic::OnGetPrefab(PrefabType _type) {
    GameLogic* hub = Instance();
    return hub ? hub->GetPrefab(_type) : nullptr;
}

void GameLogic::OnLevelLoaded(int _index) {
    // Only listeners subscribed to the registered hub's own event are told.
    if (GameLogic* hub = Instance()) hub->levelLoadCallback.Raise(_index);
}

void GameLogic::OnGameOver() {
    if (GameLogic* hub = Instance()) hub->gameOverCall.Raise();
}

void GameLogic::HapticFeedback(HapticFeedbackType _type) {
    // The kinds are not told apart beyond None.
    if (_type == HapticFeedbackType::None) return;
    Vibration::Vibrate(30);
}

GameObject* GameLogic::GetPrefab(PrefabType _type) {
    switch (_type) {
        case PrefabType::Coin: return prefab_coin_fx.get();
        case PrefabType::Energy: return prefab_energy_fx.get();
        case PrefabType::DropCoins: return prefab_drop_coins_fx.get();
        // None and unlisted values give null, the same answer as without a hub, so callers need a
        // null check.
        default: return nullptr;
    }
}

void GameLogic::Register() {
    RegisterType<GameLogic, Behaviour>("GameLogic", [](TypeBuilder<GameLogic>& t) {
        t.field("BootsGround", &GameLogic::BootsGround)
            .field("AnyGround", &GameLogic::AnyGround)
            .field("listOfMultiplyColors", &GameLogic::listOfMultiplyColors)
            .field("prefab_coin_fx", &GameLogic::prefab_coin_fx)
            .field("prefab_energy_fx", &GameLogic::prefab_energy_fx)
            .field("prefab_drop_coins_fx", &GameLogic::prefab_drop_coins_fx)
            .statics([] { _instance.reset(); });
    });
}

}  // namespace zorvan
