#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/math/Rect.h"
#include "engine/core/math/Vector2.h"

namespace engine {

class Canvas;
class Graphic;
class GameObject;
class RectTransform;

// The rectangle of an element in screen pixels (origin bottom-left), from its RectTransform, the
// RectTransforms above it up to the topmost canvas, the canvas scale factor and each object's
// localScale. Under a world-space canvas the rectangle is in the canvas's own plane and units
// instead. Empty when the element is under no canvas. The renderer and the hit tests both use it.
Rect ScreenRect(const RectTransform* rect);

// One graphic as the UI draws it this frame.
struct UiDrawItem {
    Graphic* graphic;
    Canvas* canvas;  // the topmost canvas above it
    Rect rect;       // its ScreenRect
};

// Every enabled graphic of enabled canvases on active objects, back to front: canvases by
// sortingOrder, then hierarchy order; within a canvas, hierarchy order.
std::vector<UiDrawItem> CollectUiGraphics();

// The topmost raycast-target graphic of an enabled overlay canvas under a screen point.
Graphic* RaycastUi(Vector2 screenPoint);

// The screen centre of the first active object of that name that is a visible UI element.
std::optional<Vector2> UiElementCenter(std::string_view name);

// The screen in pixels, as the input state holds it.
Vector2 UiScreenSize();

}  // namespace engine
