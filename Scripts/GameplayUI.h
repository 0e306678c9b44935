#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"

namespace engine {
class Animator;
class Canvas;
class GameObject;
class Image;
class ProgressBar;
class RectTransform;
class Text;
class Button;
class Transform;
}  // namespace engine

namespace zorvan {

// The runner's heads-up display: gameplay panel and joystick, lose, revive and win popups,
// tutorial, progress and energy bars, shout-outs and texts over scene objects.
class GameplayUI : public engine::Behaviour {
public:
    engine::Ref<engine::Text> level;
    engine::Ref<engine::Text> worldText;
    engine::Ref<engine::Text> score;
    engine::Ref<engine::Text> record;
    engine::Ref<engine::RectTransform> worldTxtRect;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Animator> world;
    engine::Ref<engine::Animator> lvl;
    engine::Ref<engine::Animator> scr;
    engine::Ref<engine::Animator> koSign;
    engine::Ref<engine::GameObject> losePopup;
    engine::Ref<engine::GameObject> revivePopup;
    engine::Ref<engine::GameObject> winPopup;
    engine::Ref<engine::GameObject> gameplayPopup;
    engine::Ref<engine::GameObject> joystick;
    engine::Ref<engine::GameObject> tapToContinuePop;
    engine::Ref<engine::GameObject> kickPop;
    engine::Ref<engine::GameObject> tutorialPop;
    engine::Ref<engine::GameObject> defendPop;
    engine::Ref<engine::Animator> fadeinout;
    std::vector<engine::Ref<engine::Text>> listOfQuickTexts;
    int currentQuickTextIndex = 0;
    engine::Ref<engine::Image> _gravityBar;
    engine::Ref<engine::ProgressBar> _progressBar;
    engine::Ref<engine::GameObject> finish_scoreHolder;
    engine::Ref<engine::Animator> finish_anim;
    engine::Ref<engine::Text> finish_score;
    engine::Ref<engine::Text> finish_multiplier;
    static engine::Ref<GameplayUI> inst;

    static engine::Image* GravityBar();
    // Needs the HUD and its bar.
    static float ProgressBarValue();
    void ProgressBarFill(float _percent);

    void ShowWorldText(std::string _text, engine::Transform* _target, bool _needOffset);
    static void OnShowWorldText_Quick(std::string _text, engine::Transform* _target);
    void ShowWorldText_Quick(std::string _text, engine::Transform* _target);
    void ShowShoutOut(std::string _text);
    void ShowKO();
    void ShowRevive();
    void ShowGameplay();
    void ShowKick();
    void TapToContinuePop();
    void FadeInOut();
    void ChangeScore();
    void ChangeRecord();
    void ChangeLevel();
    void ShowWin(int _score, float _multiplier, int _totalScore, int _multiplierIndex);
    engine::Routine WinProcess(int _score, float _multiplier, int _totalScore, int _multiplierIndex);
    void PlayDefendLevel();
    void OnButton_ContinueToNextLevel();

    void Awake() override;
    void Update() override;

    static void Register();

private:
    // Puts a HUD element's pivot where a scene object shows on screen, `raise` canvas units higher.
    // Measured on the element's own plane, so it holds whether or not the canvas has a rectangle.
    void PlaceOver(engine::RectTransform* rect, engine::Transform* target, float raise) const;
};

// On the revive popup: the give-up button shows a second after the popup does.
class RevivePopupBehavior : public engine::Behaviour {
public:
    engine::Ref<engine::Button> playBtn;
    engine::Ref<engine::Button> giveUpBtn;

    void OnEnable() override;

    static void Register();

private:
    engine::Routine ShowGiveUp();
};

}  // namespace zorvan
