/*
 * Describes an axis-aligned 2D area by one corner and a size; the far edges and the centre are
 * computed from those four floats on each call, so changing a field needs no update step.
 */
#pragma once

#include "engine/core/math/Mathf.h"
#include "engine/core/math/Vector2.h"

namespace engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr Rect(const Vector2& position, const Vector2& size) : Rect(position.x, position.y, size.x, size.y) {}
    // The size is the difference of the edges: (1, 2, 4, 6) gives width 3 and height 4.
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Min edges inclusive, max edges exclusive, so rects that tile a grid never both claim a point.
    // A negative size is treated as the same rect spanned the other way.
    bool Contains(const Vector2& p) const {
        // A rect with x 4 and width -3 has xMin() 4 and xMax() 1; sorting gives 1 to 4, so 1 is
        // inside and 4 is not.
        const float x0 = Mathf::Min(xMin(), xMax()), x1 = Mathf::Max(xMin(), xMax());
        const float y0 = Mathf::Min(yMin(), yMax()), y1 = Mathf::Max(yMin(), yMax());
        return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
    }
    bool Overlaps(const Rect& o) const {
        // The comparisons are strict, so rects that merely touch, such as x 0 to 2 and x 2 to 4,
        // do not overlap.
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }

    constexpr bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
};

}  // namespace engine
