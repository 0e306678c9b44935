#pragma once
#include "engine/core/Component.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class Camera;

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

    // The laid-out rectangle in the element's own space: canvas units, from its pivot. Empty
    // when it is under no canvas.
    Rect localRect() const;

    // Where a screen point (pixels from the bottom-left) falls in the element's own space. On a
    // world-space canvas the point is where `camera`'s ray meets the canvas's plane; an overlay
    // canvas needs no camera. False when no point of that plane is seen there.
    bool ScreenPointToLocalPoint(Vector2 screen, const Camera* camera, Vector2* local) const;

    // Where a screen point falls on the element's plane, in world space: through `camera` onto a
    // world-space canvas's plane; an overlay canvas's world is the screen (pixels, z 0). False
    // when that plane is not seen there.
    bool ScreenPointToWorldPoint(Vector2 screen, const Camera* camera, Vector3* world) const;

    // The pivot in world space, as ScreenPointToWorldPoint measures it. Setting it moves the
    // element (its anchoredPosition) so the pivot lands on the point's place in its plane.
    Vector3 position() const;
    void set_position(Vector3 world);

    // The pivot's place in the parent's own space (canvas units from the parent's pivot), read
    // from or written into anchoredPosition with the current anchors.
    Vector2 localPoint() const;
    void set_localPoint(Vector2 point);

    static void Register();
};

}  // namespace engine
