/*
 * Turns a timed request into a fading picture offset computed from the caller's clock, so Start
 * and Offset must be given the same one.
 */
#include "engine/render/internal/ScreenShake.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {

void ScreenShake::Start(int milliseconds, double now) {
    // Negative requests count as zero, then the minimum applies: at 0.06, a 20 ms request lasts
    // 0.06 s.
    const double seconds = std::max(static_cast<double>(minimumSeconds), std::max(0, milliseconds) / 1000.0);
    start_ = now;
    end_ = now + seconds;
}

Vector2 ScreenShake::Offset(double now) const {
    if (now < start_ || now >= end_) return Vector2(0, 0);
    const double length = end_ - start_;
    const float fade = static_cast<float>(1.0 - (now - start_) / length);
    // Two incommensurate wobbles so the motion does not look like a line.
    const double t = now - start_;
    const float x = static_cast<float>(std::sin(t * 2.0 * 3.14159265 * 31.0));
    const float y = static_cast<float>(std::cos(t * 2.0 * 3.14159265 * 23.0 + 0.7));
    return Vector2(x, y) * (amplitude * fade);
}

}  // namespace engine::gl
