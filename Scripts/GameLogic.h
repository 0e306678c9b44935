#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"
#include "engine/core/reflection/EnumNames.h"

namespace engine {
class GameObject;
}

namespace zorvan {

enum class HapticFeedbackType { None = 0, Obstacle = 1, Die = 2, Jump = 3, Collect = 4, Footstep_Special = 5, Victory = 10 };

enum class PrefabType { None = 0, Coin = 1, Energy = 2, DropCoins = 3 };

// The runner's hub: global settings and services for every runner script. The first hub made
// lives for the whole run; later copies remove themselves.
class GameLogic : public engine::Behaviour {
public:
    using LevelLoadedDelegate = engine::Event<int>;
    using GameOverDelegate = engine::Event<>;

    static engine::Ref<GameLogic> _instance;

    engine::LayerMask BootsGround;
    engine::LayerMask AnyGround;
    std::vector<engine::Color> listOfMultiplyColors;
    engine::Ref<engine::GameObject> prefab_coin_fx;
    engine::Ref<engine::GameObject> prefab_energy_fx;
    engine::Ref<engine::GameObject> prefab_drop_coins_fx;
    LevelLoadedDelegate levelLoadCallback;
    GameOverDelegate gameOverCall;

    static GameLogic* Instance() { return _instance.get(); }
    // Both read the hub without a check: callers need it to exist.
    static int BootsGroundID() { return _instance->BootsGround.value; }
    static int AnyGroundID() { return _instance->AnyGround.value; }

    static engine::Color OnGetMultiplyColor(int value);
    static void OnHapticFeedback(HapticFeedbackType _type);
    static engine::GameObject* OnGetPrefab(PrefabType _type);
    static void OnLevelLoaded(int _index);
    static void OnGameOver();

    void HapticFeedback(HapticFeedbackType _type);
    engine::GameObject* GetPrefab(PrefabType _type);

    void Awake() override;

    static void Register();
};

}  // namespace zorvan

ENGINE_ENUM_NAMES(zorvan::HapticFeedbackType, None, Obstacle, Die, Jump, Collect, Footstep_Special, Victory);
ENGINE_ENUM_NAMES(zorvan::PrefabType, None, Coin, Energy, DropCoins);
