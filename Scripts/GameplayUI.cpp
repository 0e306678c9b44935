/*
 * Drives the runner's HUD by switching panels on and off, playing animators and placing texts over
 * scene objects. Awake keeps the first instance in the static inst, and the static helpers go
 * through it. World texts and quick texts both pass through PlaceOver, which projects the target
 * with the canvas camera set in Awake. The win screen runs as a coroutine that reveals the popup,
 * the score and the multiplier in turn, then counts up to the total. The revive popup has a small
 * behaviour of its own that reveals its give-up button after a delay.
 */
#include "Scripts/GameplayUI.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Scripts/GameLogic.h"
#include "Scripts/PlayerTrigger.h"
#include "Scripts/PuppetLocomotion.h"
#include "engine/animation/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Camera.h"

using namespace engine;

namespace zorvan {

// Set by the first Awake and emptied by the statics callback given in Register.
Ref<GameplayUI> GameplayUI::inst;

namespace {
// The shortest text that reads back as the same float: 1.5 as "1.5", 2 as "2".
std::string ShortestNumber(float value) {
    // to_chars without a format picks the shortest form that reads back exactly, and for a float
    // that fits easily in 32 characters. It writes no terminating zero, so the string is built
    // from the range up to end.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), value);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(value);
}

// lround rounds halves away from zero, so 2.5 gives "3" and 2.4 gives "2".
std::string NoDecimals(float value) { return std::to_string(static_cast<long long>(std::lround(value))); }

bool PrimaryPointerWentDown() {
    if (Input::GetMouseButtonDown(0)) return true;
    // The count is tested first because touch 0 exists only while a finger is down.
    return Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began;
}
}  // namespace

// Null without a HUD, so callers have to test the result.
Image* GameplayUI::GravityBar() { return inst ? inst->_gravityBar.get() : nullptr; }

float GameplayUI::ProgressBarValue() { return inst->_progressBar->percentage(); }

// Takes a fraction while the bar holds a percentage: 0.25 sets 25. Nothing is clamped here.
void GameplayUI::ProgressBarFill(float _percent) { _progressBar->set_percentage(_percent * 100.0f); }

void GameplayUI::Awake() {
    if (!inst) {
        inst = this;
        canvas->worldCamera = Camera::main();
    } else {
        // A second HUD removes its whole object and leaves inst with the first one. The line after
        // the branch still runs for it, so its worldText has to be assigned as well.
        Destroy(gameObject());
    }
    worldText->text.clear();
}

void GameplayUI::Update() {
    // The first tap takes the tutorial away and lets the run begin.
    if (PrimaryPointerWentDown() && tutorialPop && tutorialPop->activeSelf()) tutorialPop->SetActive(false);
}

void GameplayUI::ShowWorldText(std::string _text, Transform* _target, bool _needOffset) {
    // One world text at a time: a request while one plays is dropped.
    if (world->GetCurrentAnimatorStateInfo(0).IsName("Play")) return;
    worldText->text = _text;
    // The raise of 60 is in the text's local canvas units, not in screen pixels, because PlaceOver
    // adds it to the local position after the projection.
    PlaceOver(worldTxtRect.get(), _target, _needOffset ? 60.0f : 0.0f);
    if (_text == "K.O.") worldText->color = Color(1, 0, 0, 1);
    world->Play("Play");
}

void GameplayUI::OnShowWorldText_Quick(std::string _text, Transform* _target) {
    if (inst) inst->ShowWorldText_Quick(std::move(_text), _target);
}

// Takes the texts of the list in rotation. With three texts the index runs 0, 1, 2, 0, so a fourth
// request reuses the first text even if it is still showing.
void GameplayUI::ShowWorldText_Quick(std::string _text, Transform* _target) {
    // at() throws on an empty list or an index out of range, so the list needs at least one text
    // and a starting index set in the scene must lie within it.
    Text* quick = listOfQuickTexts.at(static_cast<size_t>(currentQuickTextIndex)).operator->();
    PlaceOver(quick->rectTransform(), _target, 0.0f);
    quick->text = _text;
    // The parent is switched on last, when the text already has its new place and words.
    if (Transform* parent = quick->transform()->parent()) parent->gameObject()->SetActive(true);
    currentQuickTextIndex += 1;
    if (currentQuickTextIndex >= static_cast<int>(listOfQuickTexts.size())) currentQuickTextIndex = 0;
}

// Writes the level label and plays its animator, the same pair that ChangeLevel plays without
// changing the words.
void GameplayUI::ShowShoutOut(std::string _text) {
    level->text = _text;
    lvl->Play("Play");
}

// The panel switches set each popup explicitly instead of tracking a current one, so a new popup
// has to be added to each method that should hide it. In these methods kickPop alone may be
// unassigned; the other panels are used without a test.
void GameplayUI::ShowKO() {
    gameplayPopup->SetActive(false);
    joystick->SetActive(false);
    losePopup->SetActive(true);
    if (kickPop) kickPop->SetActive(false);
}

void GameplayUI::ShowRevive() {
    gameplayPopup->SetActive(false);
    joystick->SetActive(false);
    losePopup->SetActive(false);
    revivePopup->SetActive(true);
    if (kickPop) kickPop->SetActive(false);
}

void GameplayUI::ShowGameplay() {
    gameplayPopup->SetActive(true);
    joystick->SetActive(true);
    losePopup->SetActive(false);
    revivePopup->SetActive(false);
    if (kickPop) kickPop->SetActive(false);
}

void GameplayUI::ShowKick() {
    gameplayPopup->SetActive(false);
    joystick->SetActive(false);
    losePopup->SetActive(false);
    revivePopup->SetActive(false);
    winPopup->SetActive(false);
    // Reaches through the hero to a tutorial popup held by its motion, not the HUD's own
    // tutorialPop. It needs a live PlayerTrigger with both references set.
    PlayerTrigger::instance->motion->tutorialPop->SetActive(false);
}

void GameplayUI::TapToContinuePop() {
    tutorialPop->SetActive(false);
    tapToContinuePop->SetActive(false);
}

void GameplayUI::FadeInOut() { fadeinout->Play("UIFadeInOut"); }

void GameplayUI::ChangeScore() {
    // The label may sit in a hidden panel, so the animator is played only when the object and all
    // its parents are active.
    if (scr && scr->gameObject()->activeInHierarchy()) scr->Play("Play");
}

void GameplayUI::ChangeRecord() {
    // The record label has no animator of its own; the score's plays for it.
    if (record && record->gameObject()->activeInHierarchy()) scr->Play("Play");
}

void GameplayUI::ChangeLevel() {
    if (lvl && lvl->gameObject()->activeInHierarchy()) lvl->Play("Play");
}

// Returns at once; the sequence goes on over later frames in WinProcess.
void GameplayUI::ShowWin(int _score, float _multiplier, int _totalScore, int _multiplierIndex) {
    StartCoroutine(WinProcess(_score, _multiplier, _totalScore, _multiplierIndex));
}

// The popup appears after 0.5 s and the score after another 0.5 s. The total comes from the caller
// and is not worked out from the multiplier here.
Routine GameplayUI::WinProcess(int _score, float _multiplier, int _totalScore, int _multiplierIndex) {
    co_await WaitForSeconds(0.5f);
    gameplayPopup->SetActive(false);
    joystick->SetActive(false);
    winPopup->SetActive(true);
    co_await WaitForSeconds(0.5f);
    finish_score->text = std::to_string(_score);
    finish_scoreHolder->SetActive(true);
    finish_multiplier->gameObject()->SetActive(_multiplier > 1.0f);
    // A multiplier of 1 or less has nothing to count up, so the sequence ends with the plain score
    // and the CountCompleted trigger is not set.
    if (_multiplier <= 1.0f) co_return;
    finish_multiplier->color = GameLogic::OnGetMultiplyColor(_multiplierIndex);
    finish_multiplier->text = "x" + ShortestNumber(_multiplier);
    co_await WaitForSeconds(1.1f);
    float t = 0.0f;
    while (true) {
        // At 0.75 per second the count lasts about 1.33 s, whatever the size of the score.
        t += 0.75f * Time::deltaTime();
        // With a score of 100 and a total of 250, t = 0.5 shows 175. The last step usually
        // overshoots, say t = 1.01, and the clamp makes it land on 250 instead of running past.
        const float shown = static_cast<float>(_score) + std::clamp(t, 0.0f, 1.0f) * static_cast<float>(_totalScore - _score);
        finish_score->text = NoDecimals(shown);
        // Tested after the text is written, so the total is on screen before the loop ends.
        if (t >= 1.0f) break;
        co_await NextFrame{};
    }
    finish_anim->SetTrigger("CountCompleted");
}

// Projects the target to a screen point, then finds where that point lies on the element's plane.
// If either step is impossible the element stays where it was, and the caller still goes on to
// show its text.
void GameplayUI::PlaceOver(RectTransform* rect, Transform* target, float raise) const {
    Camera* cam = canvas->worldCamera.get();
    if (!cam) {
        Debug::LogError("GameplayUI on \"" + gameObject()->name + "\": the canvas has no camera to place a text over \"" + target->gameObject()->name + "\"");
        return;
    }
    const Vector3 screen = cam->WorldToScreenPoint(target->position());
    Vector3 onPlane;
    if (!rect->ScreenPointToWorldPoint(Vector2(screen.x, screen.y), cam, &onPlane)) return;
    rect->set_position(onPlane);
    // Has to follow set_position, which would otherwise overwrite the raise.
    if (raise != 0.0f) rect->set_localPoint(rect->localPoint() + Vector2(0.0f, raise));
}

void GameplayUI::PlayDefendLevel() {}

void GameplayUI::OnButton_ContinueToNextLevel() {}

// The strings are the names given to the engine. Renaming a C++ member does not change its string,
// and changing a string alters the name by which the engine knows the field or op.
void GameplayUI::Register() {
    RegisterType<GameplayUI, Behaviour>("GameplayUI", [](TypeBuilder<GameplayUI>& t) {
        t.field("level", &GameplayUI::level)
            .field("worldText", &GameplayUI::worldText)
            .field("score", &GameplayUI::score)
            .field("record", &GameplayUI::record)
            .field("worldTxtRect", &GameplayUI::worldTxtRect)
            .field("canvas", &GameplayUI::canvas)
            .field("world", &GameplayUI::world)
            .field("lvl", &GameplayUI::lvl)
            .field("scr", &GameplayUI::scr)
            .field("koSign", &GameplayUI::koSign)
            .field("losePopup", &GameplayUI::losePopup)
            .field("revivePopup", &GameplayUI::revivePopup)
            .field("winPopup", &GameplayUI::winPopup)
            .field("gameplayPopup", &GameplayUI::gameplayPopup)
            .field("joystick", &GameplayUI::joystick)
            .field("tapToContinuePop", &GameplayUI::tapToContinuePop)
            .field("kickPop", &GameplayUI::kickPop)
            .field("tutorialPop", &GameplayUI::tutorialPop)
            .field("defendPop", &GameplayUI::defendPop)
            .field("fadeinout", &GameplayUI::fadeinout)
            .field("listOfQuickTexts", &GameplayUI::listOfQuickTexts)
            .field("currentQuickTextIndex", &GameplayUI::currentQuickTextIndex)
            .field("_gravityBar", &GameplayUI::_gravityBar)
            .field("_progressBar", &GameplayUI::_progressBar)
            .field("finish_scoreHolder", &GameplayUI::finish_scoreHolder)
            .field("finish_anim", &GameplayUI::finish_anim)
            .field("finish_score", &GameplayUI::finish_score)
            .field("finish_multiplier", &GameplayUI::finish_multiplier)
            .op("ShowShoutOut", &GameplayUI::ShowShoutOut)
            .op("ShowKO", &GameplayUI::ShowKO)
            .op("ShowRevive", &GameplayUI::ShowRevive)
            .op("ShowGameplay", &GameplayUI::ShowGameplay)
            .op("ShowKick", &GameplayUI::ShowKick)
            .op("TapToContinuePop", &GameplayUI::TapToContinuePop)
            .op("FadeInOut", &GameplayUI::FadeInOut)
            .op("ChangeScore", &GameplayUI::ChangeScore)
            .op("ChangeRecord", &GameplayUI::ChangeRecord)
            .op("ChangeLevel", &GameplayUI::ChangeLevel)
            .op("PlayDefendLevel", &GameplayUI::PlayDefendLevel)
            .op("OnButton_ContinueToNextLevel", &GameplayUI::OnButton_ContinueToNextLevel)
            .statics([] { inst.reset(); });
    });
}

// Runs each time the popup is enabled, so each showing starts a new wait.
void RevivePopupBehavior::OnEnable() { StartCoroutine(ShowGiveUp()); }

// Only ever switches the button on. The button must be inactive when the popup opens, or the
// one-second delay has no visible effect.
Routine RevivePopupBehavior::ShowGiveUp() {
    co_await WaitForSeconds(1.0f);
    giveUpBtn->gameObject()->SetActive(true);
}

void RevivePopupBehavior::Register() {
    RegisterType<RevivePopupBehavior, Behaviour>("RevivePopupBehavior", [](TypeBuilder<RevivePopupBehavior>& t) {
        t.field("playBtn", &RevivePopupBehavior::playBtn).field("giveUpBtn", &RevivePopupBehavior::giveUpBtn);
    });
}

}  // namespace zorvan
