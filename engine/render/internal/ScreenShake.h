#pragma once
#include "engine/core/math/Vector2.h"

namespace engine::gl {

// The desktop stand-in for the phone's vibration motor: the picture jitters by a few pixels for
// about as long as the vibration lasts, fading out. A new request restarts it at full strength.
class ScreenShake {
public:
    float amplitude = 4.0f;        // pixels at the start
    float minimumSeconds = 0.06f;  // very short buzzes still show

    void Start(int milliseconds, double now);
    bool active(double now) const { return now < end_; }
    Vector2 Offset(double now) const;  // zero when not shaking

private:
    double start_ = 0.0;
    double end_ = 0.0;
};

}  // namespace engine::gl
