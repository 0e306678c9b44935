/*
 * Fits a view of a given aspect into the drawable and converts window points into view pixels. For
 * builds the mapping through Letterbox; ToScreen and ToScreenClamped share ToView and differ only
 * in what they do with a point outside the view.
 */
#include "engine/device/ViewMapping.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {

PixelRect Letterbox(int dw, int dh, float aspect) {
    // Written as !(aspect > 0) so that NaN is caught too; the whole area then becomes the view.
    if (dw <= 0 || dh <= 0 || !(aspect > 0.0f)) return {0, 0, std::max(dw, 0), std::max(dh, 0)};
    int w = dw, h = dh;
    // A 540x960 area has ratio 0.5625, so for aspect 0.5 the width shrinks to 480 and x becomes
    // 30.
    if (static_cast<float>(dw) / static_cast<float>(dh) > aspect) {
        w = std::max(1, static_cast<int>(std::lround(static_cast<float>(dh) * aspect)));
    } else {
        h = std::max(1, static_cast<int>(std::lround(static_cast<float>(dw) / aspect)));
    }
    return {(dw - w) / 2, (dh - h) / 2, w, h};
}

ViewMapping ViewMapping::For(Vector2 windowSize, Vector2 drawableSize, float aspect) {
    ViewMapping m;
    m.windowSize = windowSize;
    m.drawableSize = drawableSize;
    m.view = Letterbox(static_cast<int>(drawableSize.x), static_cast<int>(drawableSize.y), aspect);
    return m;
}

namespace {
// Drawable pixels from the view's bottom-left corner.
Vector2 ToView(const ViewMapping& m, Vector2 p) {
    const float sx = m.windowSize.x > 0 ? m.drawableSize.x / m.windowSize.x : 1.0f;
    const float sy = m.windowSize.y > 0 ? m.drawableSize.y / m.windowSize.y : 1.0f;
    const float dx = p.x * sx;
    const float dyUp = m.drawableSize.y - p.y * sy;  // window y runs down, GL's up
    return Vector2(dx - static_cast<float>(m.view.x), dyUp - static_cast<float>(m.view.y));
}
}  // namespace

std::optional<Vector2> ViewMapping::ToScreen(Vector2 windowPoint) const {
    const Vector2 v = ToView(*this, windowPoint);
    // The upper bounds are exclusive: in a view 480 wide, 479.5 is inside and 480 is not.
    if (v.x < 0 || v.y < 0 || v.x >= static_cast<float>(view.width) || v.y >= static_cast<float>(view.height))
        return std::nullopt;
    return v;
}

Vector2 ViewMapping::ToScreenClamped(Vector2 windowPoint) const {
    const Vector2 v = ToView(*this, windowPoint);
    // The floor of 0 keeps the upper limit from falling below the lower one for an empty view, as
    // std::clamp requires.
    const float maxX = std::max(0.0f, static_cast<float>(view.width) - 1.0f);
    const float maxY = std::max(0.0f, static_cast<float>(view.height) - 1.0f);
    return Vector2(std::clamp(v.x, 0.0f, maxX), std::clamp(v.y, 0.0f, maxY));
}

}  // namespace engine::gl
