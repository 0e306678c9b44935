#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Canvas;
class GameObject;
class ParticleSystem;
struct SceneCheckContext;
class Text;
}  // namespace engine

namespace zorvan {

class GameController;

// The level's interface: the level label, Play, restart, and the win and fail popups. It wires
// the buttons to the level controller and follows the controller's three events.
class Zorvan_UIController : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> playButton;
    engine::Ref<engine::GameObject> winPop;
    engine::Ref<engine::GameObject> failPop;
    engine::Ref<engine::GameObject> restartButton;
    engine::Ref<engine::GameObject> failRetryButton;
    engine::Ref<engine::ParticleSystem> confettiParentL;
    engine::Ref<engine::ParticleSystem> confettiParentR;
    engine::Ref<engine::Text> levelLabel;
    engine::Ref<engine::Canvas> thisCanvas;
    static engine::Ref<Zorvan_UIController> inst;
    bool subscribed = false;

    void Start() override;
    void OnDisable() override;
    void Subscribe(GameController* gameCtrl);
    void ShowWin();
    void ShowFail();
    void ShowGameplayPhase();

    static void Register();
    // The load-time check of a level's interface (registered with the game's types).
    static void ValidateScene(engine::SceneCheckContext& ctx);
};

// Makes the fail popup's reason text reachable.
class UITextInstance : public engine::Behaviour {
public:
    static engine::Ref<UITextInstance> instance;
    engine::Ref<engine::Text> textField;

    void Awake() override;
    static void Register();
};

}  // namespace zorvan
