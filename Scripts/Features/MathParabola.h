#pragma once
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace zorvan {

// A point on a throw arc from `start` to `end` that peaks `height` above the straight line at
// t = 0.5. The line is clamped to its ends, the rise is not: past t = 1 the point sinks below `end`.
struct MathParabola {
    static engine::Vector3 Parabola(engine::Vector3 start, engine::Vector3 end, float height, float t);
    static engine::Vector2 Parabola(engine::Vector2 start, engine::Vector2 end, float height, float t);
};

}  // namespace zorvan
