/*
 * Moves, eases and rounds scalar values for code that steps them over time. The angle variants
 * work in degrees: they first reduce the gap to the shorter way round, then reuse the plain
 * arithmetic, so their results are not wrapped back into one turn.
 */
#include "engine/core/math/Mathf.h"

namespace engine::Mathf {

float LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0f);
    // From 350 to 10 the wrapped gap is 20, so t = 0.5 gives 360, not 180.
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    // A negative maxDelta fails this test, so the value then moves away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;  // no time passed: nothing moves, velocity is kept
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715, about 0.368.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float requestedTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Caps the speed by pulling towards a nearer goal: maxSpeed 10 and smoothTime 0.5 allow a gap
    // of 5. The real target stays in requestedTarget for the overshoot test below.
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    // The polynomial approximation can step past the target; land on it instead.
    if ((requestedTarget - current > 0.0f) == (output > requestedTarget)) {
        output = requestedTarget;
        velocity = 0.0f;
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
    // Moves the target to the turn nearest current, so 350 towards 10 is damped towards 370.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

float Round(float v) {
    const float lower = std::floor(v);
    const float frac = v - lower;
    if (frac < 0.5f) return lower;
    if (frac > 0.5f) return lower + 1.0f;
    // 2.5 has the even lower neighbour 2 and stays there; 3.5 goes up to 4, and -2.5 goes from -3
    // up to -2.
    return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

int ClosestPowerOfTwo(int v) {
    if (v <= 0) return 0;
    int lower = 1;
    while (lower <= v / 2) lower *= 2;
    if (lower >= (1 << 30)) return 1 << 30;  // the next power does not fit in an int
    const int upper = lower * 2;
    // A tie goes up: 6 lies 2 away from both 4 and 8 and gives 8.
    return (v - lower < upper - v) ? lower : upper;
}

int NextPowerOfTwo(int v) {
    if (v <= 1) return 1;
    int p = 1;
    while (p < v && p < (1 << 30)) p *= 2;
    return p;
}

}  // namespace engine::Mathf
