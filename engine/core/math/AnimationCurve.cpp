/*
 * Stores keyframes sorted by time and evaluates a smooth curve through them. AddKey and SetKeys
 * keep the order that the binary search in Evaluate needs, and Evaluate blends the two keys around
 * the time with a cubic Hermite curve. Outside the key range the end values hold.
 */
#include "engine/core/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) return -1;
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) throw std::out_of_range("AnimationCurve::RemoveKey index");
    keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // Stable so keys sharing a time keep the caller's order.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys_ = std::move(keys);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;

    // First key strictly after time; time lies in [k0.time, k1.time).
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *it;
    // If keys share a time, k0 is the last of them: with keys at 0, 1, 1 and 2, time 1 starts from
    // the second key at 1.
    const Keyframe& k0 = *(it - 1);
    const float dt = k1.time - k0.time;
    if (!(dt > 0.0f)) return k1.value;
    // Tested before the blend, as a zero weight times an infinite tangent would give NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    const float s = (time - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Slopes are per unit of time, so they are multiplied by dt to fit s. Flat keys (0, 0) and (2,
    // 10) at time 0.5 have s 0.25 and h01 0.15625, giving 1.5625.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * k0.outTangent * dt + h01 * k1.value + h11 * k1.inTangent * dt;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    AnimationCurve c;
    if (timeStart == timeEnd) {
        c.AddKey(timeStart, valueStart);  // no interval to have a slope over
        return c;
    }
    // With the same slope at both ends the cubic becomes a straight line.
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    c.AddKey(Keyframe(timeStart, valueStart, 0.0f, slope));
    c.AddKey(Keyframe(timeEnd, valueEnd, slope, 0.0f));
    return c;
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    AnimationCurve c;
    c.AddKey(timeStart, value);
    // If both times are equal this key is refused, and the single key left still gives value
    // everywhere.
    c.AddKey(timeEnd, value);
    return c;
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    AnimationCurve c;
    c.AddKey(timeStart, valueStart);
    // Both keys have zero tangents, so the curve starts and ends flat.
    c.AddKey(timeEnd, valueEnd);
    return c;
}

}  // namespace engine
