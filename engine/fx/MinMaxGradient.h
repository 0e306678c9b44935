#pragma once
#include "engine/core/Random.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Gradient.h"
#include "engine/core/reflection/EnumNames.h"
#include "engine/core/reflection/StructFields.h"

namespace engine {

enum class ParticleSystemGradientMode { Color, Gradient, TwoColors, TwoGradients, RandomColor };

}  // namespace engine

ENGINE_ENUM_NAMES(engine::ParticleSystemGradientMode, Color, Gradient, TwoColors, TwoGradients, RandomColor);

namespace engine {

// A particle system's colour setting: one colour, a gradient over the cycle, a random pick
// between two colours or two gradients, or a random point of a gradient. Copying it copies the
// whole setting. A file writes a plain colour for the Color mode, otherwise an object:
// {"mode": "TwoColors", "colorMin": [..], "colorMax": [..]}.
struct MinMaxGradient {
    ParticleSystemGradientMode mode = ParticleSystemGradientMode::Color;
    Color color = Color::white;
    Color colorMin = Color::white;
    Color colorMax = Color::white;
    Gradient gradient;
    Gradient gradientMin;
    Gradient gradientMax;

    MinMaxGradient() = default;
    MinMaxGradient(Color c) : color(c) {}  // NOLINT: a plain colour is the common case

    // The colour for a particle born at `cycle` (0..1 through the system's duration). Only the
    // random modes draw from `rng`, so a plain colour leaves the sequence alone.
    Color Evaluate(float cycle, RandomGenerator& rng) const;

    static constexpr const char* kName = "colour setting";
    template <class V>
    static void Fields(V&& v) {
        v("mode", &MinMaxGradient::mode);
        v("color", &MinMaxGradient::color);
        v("colorMin", &MinMaxGradient::colorMin);
        v("colorMax", &MinMaxGradient::colorMax);
        v("gradient", &MinMaxGradient::gradient);
        v("gradientMin", &MinMaxGradient::gradientMin);
        v("gradientMax", &MinMaxGradient::gradientMax);
    }
};

template <>
struct FieldTraits<MinMaxGradient> {
    static std::string TypeName() { return "a colour, or " + StructFieldTraits<MinMaxGradient>::TypeName(); }
    static void Read(MinMaxGradient& v, const nlohmann::json& j, ReadContext& c) {
        if (j.is_object()) return StructFieldTraits<MinMaxGradient>::Read(v, j, c);
        v.mode = ParticleSystemGradientMode::Color;
        FieldTraits<Color>::Read(v.color, j, c);
    }
    static nlohmann::json Write(const MinMaxGradient& v, WriteContext& w) {
        if (v.mode == ParticleSystemGradientMode::Color) return FieldTraits<Color>::Write(v.color, w);
        return StructFieldTraits<MinMaxGradient>::Write(v, w);
    }
    static void Copy(MinMaxGradient& d, const MinMaxGradient& s, const CloneContext&) { d = s; }
    static nlohmann::json Schema() {
        return {{"anyOf", nlohmann::json::array({SchemaOf<Color>(), StructFieldTraits<MinMaxGradient>::Schema()})}};
    }
};

}  // namespace engine
