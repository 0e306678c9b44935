/*
 * Connects the UI to the rest of the engine: it registers component types and animatable fields,
 * installs the runtime modules and checks loaded scenes. RegisterUiTypes needs no runtime, while
 * InstallUi adds UiSystem and UiPlacement to the one it is given. ValidateUi walks each root
 * recursively and appends its findings to the context's error list, so one pass can report several
 * problems.
 */
#include "engine/ui/internal/UiSetup.h"

#include <memory>

#include "engine/animation/internal/ComponentProperties.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/input/InputScript.h"
#include "engine/scene/SceneReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/internal/UiLayout.h"
#include "engine/ui/internal/UiPlacement.h"
#include "engine/ui/internal/UiSystem.h"

namespace engine {

namespace {

// The RectTransform must be on the graphic's own object, because the layout walk collects graphics
// just from objects that have one.
bool HasHitGraphic(const GameObject* go) {
    std::vector<Graphic*> graphics;
    go->GetComponentsInChildren(graphics, true);
    for (const Graphic* g : graphics)
        if (g->raycastTarget && g->GetComponent<RectTransform>()) return true;
    return false;
}

void CheckObject(const GameObject* go, bool underCanvas, bool inTemplate, SceneCheckContext& ctx) {
    // The flag is passed by value, so a canvas covers its own object and its descendants but not
    // its siblings.
    underCanvas = underCanvas || go->GetComponent<Canvas>();
    const std::string quoted = "\"" + go->name + "\"";
    // A template's root is laid out wherever it is placed; its placement is checked in the scene.
    if (go->GetComponent<RectTransform>() && !underCanvas && !inTemplate)
        ctx.errors.push_back(ctx.errorAt(go, "RectTransform on " + quoted + " is not under a Canvas, so it has nothing to lay out in"));
    if (go->GetComponent<Button>() && !HasHitGraphic(go))
        ctx.errors.push_back(ctx.errorAt(go, "Button on " + quoted +
                                                 " has no graphic to hit: it needs a raycast-target Image or Text with a "
                                                 "RectTransform on its object or under it"));
    // Equal bounds pass; minimum 5 with maximum 3 is reported.
    if (const Slider* s = go->GetComponent<Slider>(); s && s->minValue() > s->maxValue())
        ctx.errors.push_back(ctx.errorAt(go, "Slider on " + quoted + " has minValue " + std::to_string(s->minValue()) +
                                                 " above maxValue " + std::to_string(s->maxValue())));
    for (const Transform* child : go->transform()->children()) CheckObject(child->gameObject(), underCanvas, inTemplate, ctx);
}

}  // namespace

void ValidateUi(SceneCheckContext& ctx) {
    // Each root starts outside a canvas, and whether it is a template is decided once here for its
    // whole tree.
    for (const GameObject* root : ctx.roots) CheckObject(root, false, root->isTemplate(), ctx);
}

namespace {

// What an Animator on a UI object may animate besides its transform: a label's colour fading, a
// panel sliding in.
void RegisterAnimatedUiFloats() {
    // Builds an accessor for one colour channel. It looks the Graphic up on the object it is
    // handed and returns the address of the live field, or null without a Graphic. The address is
    // good just as long as that component exists.
    auto graphic = [](float Color::*channel) {
        return [channel](GameObject* go) -> float* {
            Graphic* g = go->GetComponent<Graphic>();
            return g ? &(g->color.*channel) : nullptr;
        };
    };
    RegisterComponentProperty("color.r", graphic(&Color::r));
    RegisterComponentProperty("color.g", graphic(&Color::g));
    RegisterComponentProperty("color.b", graphic(&Color::b));
    RegisterComponentProperty("color.a", graphic(&Color::a));
    // Two member pointers pick the field: first the Vector2 inside the RectTransform, then its
    // axis, so "sizeDelta.y" resolves to the address of sizeDelta.y.
    auto rect = [](Vector2 RectTransform::*member, float Vector2::*axis) {
        return [member, axis](GameObject* go) -> float* {
            RectTransform* rt = go->GetComponent<RectTransform>();
            return rt ? &((rt->*member).*axis) : nullptr;
        };
    };
    RegisterComponentProperty("anchoredPosition.x", rect(&RectTransform::anchoredPosition, &Vector2::x));
    RegisterComponentProperty("anchoredPosition.y", rect(&RectTransform::anchoredPosition, &Vector2::y));
    RegisterComponentProperty("sizeDelta.x", rect(&RectTransform::sizeDelta, &Vector2::x));
    RegisterComponentProperty("sizeDelta.y", rect(&RectTransform::sizeDelta, &Vector2::y));
}

}  // namespace

void RegisterUiTypes() {
    RegisterAnimatedUiFloats();
    RectTransform::Register();
    Canvas::Register();
    Graphic::Register();
    Image::Register();
    Text::Register();
    Button::Register();
    Slider::Register();
    EventSystem::Register();
    EventTrigger::Register();
    FloatingJoystick::Register();
    ProgressBar::Register();
}

void InstallUi(Runtime& runtime) {
    // The presence of UiSystem marks the whole installation as done, so a second call neither adds
    // modules again nor resets the player's callback.
    if (runtime.module<UiSystem>()) return;
    runtime.AddModule(std::make_unique<UiSystem>());
    runtime.AddModule(std::make_unique<UiPlacement>());
    // The input script player has to be in the runtime before this call, otherwise its lookup of
    // UI elements by name is not set here.
    if (auto* player = runtime.module<InputScriptPlayer>())
        player->uiElementCenter = [](const std::string& name) { return UiElementCenter(name); };
}

}  // namespace engine
