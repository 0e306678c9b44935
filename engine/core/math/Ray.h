/*
 * Describes a half-line whose direction the constructor normalises, so GetPoint's distance is
 * measured in the same units as origin.
 */
#pragma once

#include "engine/core/math/Vector3.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward;

    constexpr Ray() = default;
    Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(direction_.normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
