/*
 * Walks the objects of a scene and records an error for each piece a runner level lacks.
 * ValidateRunnerLevel looks for a PlayerTrigger first and goes on only when the scene has one. A
 * missing component is reported at the root of the hero, an unset HUD reference at the field of
 * the HUD itself. The findings gather in ctx.errors and none of them stops the checks after it, so
 * one run lists them together.
 */
#include "Scripts/RunnerChecks.h"

#include <string>
#include <utility>
#include <vector>

#include "Scripts/GameLogic.h"
#include "Scripts/GameplayUI.h"
#include "Scripts/PlayerTrigger.h"
#include "engine/core/GameObject.h"
#include "engine/animation/Animator.h"
#include "engine/scene/SceneReader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/vcam/StateDrivenCamera.h"

using namespace engine;

namespace zorvan {

namespace {
// Takes at most one component per object, in the order ForEachObject visits them. The pointers do
// not own what they point to, and an empty vector means no object has a T.
template <class T>
std::vector<T*> All(const SceneCheckContext& ctx) {
    std::vector<T*> found;
    ctx.ForEachObject([&](GameObject* go) {
        if (T* c = go->GetComponent<T>()) found.push_back(c);
    });
    return found;
}

void CheckHud(SceneCheckContext& ctx, const GameplayUI* hud) {
    // Each reference is reduced to a bool because the fields differ in type and could not share
    // one vector otherwise. The name both places the error and ends its message, so it must follow
    // a renamed field.
    const std::vector<std::pair<const char*, bool>> parts = {
        {"gameplayPopup", static_cast<bool>(hud->gameplayPopup)}, {"joystick", static_cast<bool>(hud->joystick)},
        {"losePopup", static_cast<bool>(hud->losePopup)},         {"revivePopup", static_cast<bool>(hud->revivePopup)},
        {"winPopup", static_cast<bool>(hud->winPopup)},           {"tutorialPop", static_cast<bool>(hud->tutorialPop)},
        {"worldText", static_cast<bool>(hud->worldText)},         {"worldTxtRect", static_cast<bool>(hud->worldTxtRect)},
        {"canvas", static_cast<bool>(hud->canvas)},               {"world", static_cast<bool>(hud->world)},
        {"_gravityBar", static_cast<bool>(hud->_gravityBar)},     {"_progressBar", static_cast<bool>(hud->_progressBar)},
        {"finish_scoreHolder", static_cast<bool>(hud->finish_scoreHolder)},
        {"finish_score", static_cast<bool>(hud->finish_score)},   {"finish_multiplier", static_cast<bool>(hud->finish_multiplier)},
        {"finish_anim", static_cast<bool>(hud->finish_anim)},
    };
    // With joystick and canvas unset, two errors are added: "GameplayUI needs its joystick" and
    // "GameplayUI needs its canvas".
    for (auto [field, set] : parts)
        if (!set) ctx.errors.push_back(ctx.ErrorAtComponent(hud, field, std::string("GameplayUI needs its ") + field));
    if (hud->listOfQuickTexts.empty())
        ctx.errors.push_back(ctx.ErrorAtComponent(hud, "listOfQuickTexts", "GameplayUI needs at least one quick text"));
}
}  // namespace

void ValidateRunnerLevel(SceneCheckContext& ctx) {
    // A template file on its own can rightly lack a HUD or a joystick, so only a whole scene is
    // judged.
    if (!ctx.thorough || !ctx.wholeScene) return;
    const std::vector<PlayerTrigger*> heroes = All<PlayerTrigger>(ctx);
    if (heroes.empty()) return;  // not a runner level
    // Reported at the placement of the hero in the level file, where the level is missing a part.
    const GameObject* hero = heroes.front()->transform()->root()->gameObject();
    const std::vector<GameplayUI*> huds = All<GameplayUI>(ctx);
    if (huds.empty()) {
        ctx.errors.push_back(ctx.errorAt(hero, "a runner level needs a GameplayUI (the HUD) beside its hero"));
    } else {
        // Each HUD is checked on its own: two of them without a canvas give two errors.
        for (const GameplayUI* hud : huds) CheckHud(ctx, hud);
    }
    // Independent of the HUD's own joystick field: the scene may hold a joystick the HUD does not
    // refer to, and then only the field is reported.
    if (All<FloatingJoystick>(ctx).empty())
        ctx.errors.push_back(ctx.errorAt(hero, "a runner level needs a FloatingJoystick: without one the hero cannot be steered"));
    if (All<StateDrivenCamera>(ctx).empty())
        ctx.errors.push_back(ctx.errorAt(hero, "a runner level needs a StateDrivenCamera: the hero's camera modes play its states"));
    if (All<GameLogic>(ctx).empty())
        ctx.errors.push_back(ctx.errorAt(hero, "a runner level needs a GameLogic hub, so that it also runs when opened on its own"));
}

}  // namespace zorvan
