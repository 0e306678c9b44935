#pragma once
#include "engine/core/Component.h"
#include "engine/core/math/Vector2.h"

namespace engine {

// The 2D layout of a UI element, beside its object's Transform. Units are canvas units: screen
// pixels divided by the canvas scale factor. The anchors are fractions of the parent rectangle;
// anchoredPosition places the pivot relative to the anchors' reference point, and sizeDelta is
// what the element adds to the distance between its anchors. The Transform's localScale scales
// the rectangle about the pivot; its rotation is not part of the 2D layout.
class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};

    static void Register();
};

}  // namespace engine
