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

// An element's frame: a point p of its own space (canvas units, from its pivot) lies at
// origin + scale * p on the screen, or in the plane of a world-space canvas in that canvas's own
// units. Objects without a RectTransform share their parent's frame. Empty under no canvas.
struct UiFrame {
    Vector2 origin;
    Vector2 scale{1.0f, 1.0f};
    Rect rect;  // the element's own rectangle in its space
    const Canvas* canvas = nullptr;  // the topmost canvas above it
};
std::optional<UiFrame> FrameOf(const GameObject* go);

// Puts the Transform of `root` and of every element under it that belongs to a world-space canvas
// at its laid-out pivot (position only). Overlay canvases' elements are left alone.
void SyncWorldCanvasTransforms(GameObject* root);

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
