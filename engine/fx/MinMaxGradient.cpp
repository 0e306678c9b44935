/*
 * Picks a colour by mode, drawing one random number in the modes that need it.
 */
#include "engine/fx/MinMaxGradient.h"

namespace engine {

Color MinMaxGradient::Evaluate(float cycle, RandomGenerator& rng) const {
    switch (mode) {
        case ParticleSystemGradientMode::Color: return color;
        case ParticleSystemGradientMode::Gradient: return gradient.Evaluate(cycle);
        // One draw blends the whole colour, so the result lies between the two instead of mixing
        // channels independently.
        case ParticleSystemGradientMode::TwoColors: return Color::Lerp(colorMin, colorMax, rng.Value());
        case ParticleSystemGradientMode::TwoGradients:
            return Color::Lerp(gradientMin.Evaluate(cycle), gradientMax.Evaluate(cycle), rng.Value());
        case ParticleSystemGradientMode::RandomColor: return gradient.Evaluate(rng.Value());
    }
    // Reached only if mode holds a value outside the enum.
    return color;
}

}  // namespace engine
