#pragma once

#include <vector>

#include "engine/core/math/Color.h"

namespace engine {

struct GradientColorKey {
    Color color;
    float time = 0.0f;
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
};

enum class GradientMode { Blend, Fixed };

// Colour and alpha are keyed independently; with no keys of a kind that channel is white / opaque.
class Gradient {
public:
    GradientMode mode = GradientMode::Blend;

    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    Color Evaluate(float time) const;

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
