/*
 * Converts the screen's safe area from pixels to anchors once, in Awake, so a later change of that
 * area is not followed.
 */
#include "Scripts/Features/SafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace zorvan {

void SafeArea::Awake() {
    rect = GetComponent<RectTransform>();
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    if (!rect || w <= 0.0f || h <= 0.0f) {
        Debug::LogError("SafeArea on \"" + gameObject()->name + "\": " +
                        (rect ? "the screen has no size" : "needs a RectTransform on its object"));
        return;
    }
    const Rect safe = Screen::safeArea();
    // Anchors are fractions, hence the division: on a screen 2000 high, an area from y = 100 with
    // height 1800 gives 0.05 and 0.95.
    rect->anchorMin = Vector2(safe.x / w, safe.y / h);
    rect->anchorMax = Vector2((safe.x + safe.width) / w, (safe.y + safe.height) / h);
}

void SafeArea::Register() { RegisterType<SafeArea, Behaviour>("SafeArea", [](TypeBuilder<SafeArea>& t) { t.hidden("rect", &SafeArea::rect); }); }

}  // namespace zorvan
