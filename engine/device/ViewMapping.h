#pragma once
#include <optional>

#include "engine/core/math/Vector2.h"

namespace engine::gl {

// Pixel rectangle with its origin at the bottom-left, as GL viewports are given.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The largest rectangle of `aspect` (width / height) centred in a drawable area; the rest is bars.
PixelRect Letterbox(int drawableWidth, int drawableHeight, float aspect);

// How the window shows the game: the window in its own units (SDL's, y down), the drawable in
// pixels (larger on HiDPI displays), and the letterboxed view inside the drawable. The game's
// screen is the view itself: one screen pixel per drawable pixel, origin at its bottom-left.
struct ViewMapping {
    Vector2 windowSize{540, 960};
    Vector2 drawableSize{540, 960};
    PixelRect view{0, 0, 540, 960};

    static ViewMapping For(Vector2 windowSize, Vector2 drawableSize, float aspect);

    Vector2 screenSize() const { return Vector2(static_cast<float>(view.width), static_cast<float>(view.height)); }
    // A window point in engine screen pixels; nothing when it lies in a bar (or off the window).
    std::optional<Vector2> ToScreen(Vector2 windowPoint) const;
    // The same, pulled onto the nearest edge of the view, for pointers that wander off while held.
    Vector2 ToScreenClamped(Vector2 windowPoint) const;
};

}  // namespace engine::gl
