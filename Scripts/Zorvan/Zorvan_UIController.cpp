/*
 * Keeps the level's panels in step with the level controller. The first instance to start claims
 * inst, writes the level number and subscribes; after that the controller's events open and close
 * the popups, while button clicks travel the other way as ExecuteGame and RestartGame calls.
 * ShowFail reaches the reason text through UITextInstance::instance, so that object's Awake has to
 * run before a loss. ValidateScene looks for the same references when a scene is checked, before
 * any of them is used in play.
 */
#include "Scripts/Zorvan/Zorvan_UIController.h"

#include "Scripts/Zorvan/GameController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/SceneReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

using namespace engine;

namespace zorvan {

Ref<Zorvan_UIController> Zorvan_UIController::inst;
Ref<UITextInstance> UITextInstance::instance;

void Zorvan_UIController::Start() {
    // A second interface removes itself before it touches the label or the events, so the first
    // one stays the single subscriber.
    if (inst) {
        Destroy(gameObject());
        return;
    }
    inst = this;
    levelLabel->text = "Level " + std::to_string(GameController::levelCounter);
    if (!subscribed) {
        Subscribe(GameController::inst.get());
        subscribed = true;
    }
}

void Zorvan_UIController::Subscribe(GameController* gameCtrl) {
    // Without a controller neither the events nor the buttons are connected, and the log line is
    // the one trace of it.
    if (!gameCtrl) {
        Debug::LogError("Zorvan_UIController: there is no level controller to follow");
        return;
    }
    gameCtrl->WinEvent.Subscribe(this, &Zorvan_UIController::ShowWin);
    gameCtrl->LoseEvent.Subscribe(this, &Zorvan_UIController::ShowFail);
    gameCtrl->SceneChange.Subscribe(this, &Zorvan_UIController::ShowGameplayPhase);

    // A missing part is a content fault like any missing reference: one line, and the rest works.
    auto clickOf = [](GameObject* button, const std::string& what) -> Button* {
        Button* click = button ? button->GetComponent<Button>() : nullptr;
        if (!click) Debug::LogError("Zorvan_UIController: " + what + " has no Button");
        return click;
    };
    // The click handlers run long after this function has returned, so they capture Ref copies by
    // value and use no local pointer. The controller is taken from GameController::inst, which is
    // also what Start passes as gameCtrl.
    Ref<GameController> controller = GameController::inst;
    Ref<GameObject> play = playButton;
    if (Button* playClick = clickOf(playButton.get(), "playButton")) {
        // Play has two listeners: one starts the level, the other hides the button so it cannot be
        // pressed again until ShowGameplayPhase brings it back.
        playClick->onClick.AddListener([controller] { controller->ExecuteGame(); }, this);
        playClick->onClick.AddListener([play] { play->SetActive(false); }, this);
    }
    if (Button* restartClick = clickOf(restartButton.get(), "restartButton"))
        restartClick->onClick.AddListener([controller] { controller->RestartGame(); }, this);

    // The retry button is found by its name under the popup, so renaming that child in the scene
    // breaks the link. A missing popup ends in the same error, and the wiring done above stays in
    // place.
    Transform* retry = failPop ? failPop->transform()->Find("FailRetryButton") : nullptr;
    if (!retry) {
        Debug::LogError("Zorvan_UIController: the fail popup has no child named FailRetryButton");
        return;
    }
    failRetryButton = retry->gameObject();
    if (Button* retryClick = clickOf(retry->gameObject(), "the fail popup's FailRetryButton"))
        retryClick->onClick.AddListener([controller] { controller->RestartGame(); }, this);
}

void Zorvan_UIController::OnDisable() {
    // The events are members reached through the controller, so with inst empty there is nothing
    // left to unsubscribe from.
    GameController* gc = GameController::inst.get();
    if (!gc) return;
    gc->WinEvent.Unsubscribe(this, &Zorvan_UIController::ShowWin);
    gc->LoseEvent.Unsubscribe(this, &Zorvan_UIController::ShowFail);
    gc->SceneChange.Unsubscribe(this, &Zorvan_UIController::ShowGameplayPhase);
}

void Zorvan_UIController::ShowWin() {
    winPop->SetActive(true);
    playButton->SetActive(false);
    confettiParentL->Emit(15);
    confettiParentR->Emit(15);
}

// Restart is hidden here, unlike in ShowWin, which leaves the popup's own retry button to restart
// the level. The reason is read at this moment, so loseDescription must be set before LoseEvent
// fires.
void Zorvan_UIController::ShowFail() {
    failPop->SetActive(true);
    playButton->SetActive(false);
    restartButton->SetActive(false);
    UITextInstance::instance->textField->text = GameController::inst->loseDescription;
}

void Zorvan_UIController::ShowGameplayPhase() {
    if (!winPop) return;
    winPop->SetActive(false);
    if (failPop) failPop->SetActive(false);
    if (playButton) playButton->SetActive(true);
    if (restartButton) restartButton->SetActive(true);
}

// The latest text to awake takes the slot, whereas Zorvan_UIController keeps the first instance.
void UITextInstance::Awake() { instance = this; }

void UITextInstance::Register() {
    RegisterType<UITextInstance, Behaviour>("UITextInstance", [](TypeBuilder<UITextInstance>& t) {
        t.field("textField", &UITextInstance::textField).statics([] { instance.reset(); });
    });
}

void Zorvan_UIController::Register() {
    RegisterType<Zorvan_UIController, Behaviour>("Zorvan_UIController", [](TypeBuilder<Zorvan_UIController>& t) {
        // failRetryButton and subscribed are filled in by Start and Subscribe at run time, so they
        // are registered as hidden and not as ordinary fields.
        t.field("playButton", &Zorvan_UIController::playButton)
            .field("winPop", &Zorvan_UIController::winPop)
            .field("failPop", &Zorvan_UIController::failPop)
            .field("restartButton", &Zorvan_UIController::restartButton)
            .hidden("failRetryButton", &Zorvan_UIController::failRetryButton)
            .field("confettiParentL", &Zorvan_UIController::confettiParentL)
            .field("confettiParentR", &Zorvan_UIController::confettiParentR)
            .field("levelLabel", &Zorvan_UIController::levelLabel)
            .field("thisCanvas", &Zorvan_UIController::thisCanvas)
            .hidden("subscribed", &Zorvan_UIController::subscribed)
            .op("ShowWin", &Zorvan_UIController::ShowWin)
            .op("ShowFail", &Zorvan_UIController::ShowFail)
            .op("ShowGameplayPhase", &Zorvan_UIController::ShowGameplayPhase)
            .statics([] { inst.reset(); });
    });
}

// A fail popup without its retry button, or a level UI without the reason text, would only
// show up at the moment of a loss; report them when the scene is read.
// What the interface needs; the game survives each fault with a log line, so only the check
// reports them (as warnings), and a level with them still loads.
void Zorvan_UIController::ValidateScene(SceneCheckContext& ctx) {
    // One pass over the scene gathers both facts. hasText holds for the scene as a whole, so a
    // single UITextInstance on any object serves every interface found.
    bool hasText = false;
    std::vector<std::pair<const GameObject*, Zorvan_UIController*>> uis;
    ctx.ForEachObject([&](GameObject* go) {
        if (auto* ui = go->GetComponent<Zorvan_UIController>()) uis.emplace_back(go, ui);
        if (go->GetComponent<UITextInstance>()) hasText = true;
    });
    for (auto& [go, ui] : uis) {
        // The tests form a chain, so an interface gets at most one popup warning: a later test
        // relies on what the earlier one found.
        if (!ui->failPop) {
            ctx.Warn(ctx.errorAt(go, "Zorvan_UIController has no failPop"));
        } else if (!ui->failPop->transform()->Find("FailRetryButton")) {
            ctx.Warn(ctx.errorAt(go, "the fail popup '" + ui->failPop->name + "' has no child named \"FailRetryButton\""));
        } else if (!ui->failPop->transform()->Find("FailRetryButton")->GetComponent<Button>()) {
            ctx.Warn(ctx.errorAt(go, "the fail popup's FailRetryButton has no Button"));
        }
        // An empty reference and an object without a Button give the same warning, told apart by
        // field name. The || keeps GetComponent away from an empty reference.
        for (auto [field, ref] : {std::pair{"playButton", &ui->playButton}, std::pair{"restartButton", &ui->restartButton}}) {
            if (!*ref || !(*ref)->GetComponent<Button>())
                ctx.Warn(ctx.errorAt(go, std::string("Zorvan_UIController.") + field + " needs an object with a Button"));
        }
    }
    // This is reported once per scene, against the first interface found; a scene without an
    // interface needs no text.
    if (!uis.empty() && !hasText) ctx.Warn(ctx.errorAt(uis.front().first, "the level UI has no UITextInstance for the fail reason"));
}

}  // namespace zorvan
