/*
 * Computes a canvas's scale, finds the topmost canvas of a tree, and adds or removes the canvas in
 * the UI system as it is enabled or disabled. Both tree queries walk the parent chain anew on each
 * call, so they follow reparenting without cached state.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/ui/internal/UiLayout.h"
#include "engine/ui/internal/UiSystem.h"
#include "engine/view/Camera.h"

namespace engine {

void Canvas::Register() {
    RegisterType<Canvas, Behaviour>("Canvas", [](TypeBuilder<Canvas>& t) {
        t.field("renderMode", &Canvas::renderMode)
            .field("sortingOrder", &Canvas::sortingOrder)
            .field("referenceResolution", &Canvas::referenceResolution)
            .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .field("worldCamera", &Canvas::worldCamera)
            .disallowMultiple();
    });
}

float Canvas::ScaleFactorFor(Vector2 screen) const {
    const Vector2 ref = referenceResolution;
    // Written as a negated test so that NaN sizes also give 1, as zero and negative ones do,
    // before any division or logarithm.
    if (!(ref.x > 0.0f && ref.y > 0.0f && screen.x > 0.0f && screen.y > 0.0f)) return 1.0f;
    // Blending in log space keeps a screen twice as wide and half as tall at 1 when matching halfway.
    const float logWidth = std::log2(screen.x / ref.x);
    const float logHeight = std::log2(screen.y / ref.y);
    // A 2160 x 1920 screen against 1080 x 1920 has logs 1 and 0: match 0 gives 2, match 1 gives 1,
    // and 0.5 gives about 1.41.
    const float k = std::exp2(Mathf::LerpUnclamped(logWidth, logHeight, Mathf::Clamp01(matchWidthOrHeight)));
    return std::isfinite(k) && k > 0.0f ? k : 1.0f;
}

float Canvas::scaleFactor() const { return renderMode == RenderMode::WorldSpace ? 1.0f : ScaleFactorFor(UiScreenSize()); }

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* top = nullptr;
    // Starts at this object and keeps overwriting, so the last canvas found, the highest, wins.
    for (Transform* t = transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) top = c;
    return top;
}

void Canvas::OnEnable() {
    if (UiSystem* ui = UiSystem::Get()) ui->AddCanvas(this);
}

void Canvas::OnDisable() {
    if (UiSystem* ui = UiSystem::Get()) ui->RemoveCanvas(this);
}

}  // namespace engine
