/*
 * Turns a time into a colour by looking it up in two key lists, one for rgb and one for alpha.
 * SetKeys sorts both by time, and Evaluate depends on that order because Sample finds its place by
 * binary search.
 */
#include "engine/core/math/Gradient.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// Shared by both key kinds: Blend interpolates between neighbours and clamps at the ends;
// Fixed takes the first key at or after t (the last key past the end).
template <typename Key, typename Value, typename Get>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Get get) {
    auto it = std::lower_bound(keys.begin(), keys.end(), t, [](const Key& k, float v) { return k.time < v; });
    if (it == keys.end()) return get(keys.back());
    if (mode == GradientMode::Fixed || it == keys.begin() || it->time == t) return get(*it);
    const Key& k0 = *(it - 1);
    const Key& k1 = *it;
    // Here k0.time < t < k1.time, so the divisor is above zero. Keys at 0.2 and 0.6 with t = 0.3
    // give u = 0.25.
    const float u = (t - k0.time) / (k1.time - k0.time);
    return get(k0) + (get(k1) - get(k0)) * u;
}

}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    // Keys with equal times keep the order they were given in. In Blend mode that makes a hard
    // step: at that time the first one counts, just after it the last.
    std::stable_sort(colorKeys.begin(), colorKeys.end(),
                     [](const GradientColorKey& a, const GradientColorKey& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(),
                     [](const GradientAlphaKey& a, const GradientAlphaKey& b) { return a.time < b.time; });
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float time) const {
    Color rgb = Color::white;
    if (!colorKeys_.empty()) {
        rgb = Sample<GradientColorKey, Color>(colorKeys_, time, mode, [](const GradientColorKey& k) { return k.color; });
    }
    float alpha = 1.0f;
    if (!alphaKeys_.empty()) {
        alpha = Sample<GradientAlphaKey, float>(alphaKeys_, time, mode, [](const GradientAlphaKey& k) { return k.alpha; });
    }
    return {rgb.r, rgb.g, rgb.b, alpha};
}

}  // namespace engine
