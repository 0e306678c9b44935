/*
 * Wraps the float overloads of the standard math functions and adds clamping, interpolation,
 * wrapping and comparison helpers built on one another. Clamp01 bounds the interpolation factors,
 * and Repeat is the base for PingPong and the angle functions. The trigonometric wrappers use
 * radians, while the functions with Angle in their name use degrees, so convert with Deg2Rad or
 * Rad2Deg between them.
 */
#pragma once

#include <cmath>
#include <limits>

namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Smallest positive (denormal) float; Approximately() scales it up so it stays useful.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

inline float Abs(float v) { return std::fabs(v); }
inline int Abs(int v) { return v < 0 ? -v : v; }
// With a NaN argument the comparison is false, so b is returned; argument order matters there.
inline float Min(float a, float b) { return a < b ? a : b; }
inline int Min(int a, int b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }
inline int Max(int a, int b) { return a > b ? a : b; }
inline float Sqrt(float v) { return std::sqrt(v); }
inline float Sin(float r) { return std::sin(r); }
inline float Cos(float r) { return std::cos(r); }
inline float Tan(float r) { return std::tan(r); }
inline float Asin(float v) { return std::asin(v); }
inline float Acos(float v) { return std::acos(v); }
inline float Atan(float v) { return std::atan(v); }
inline float Atan2(float y, float x) { return std::atan2(y, x); }
inline float Pow(float b, float e) { return std::pow(b, e); }
inline float Exp(float v) { return std::exp(v); }
inline float Log(float v) { return std::log(v); }
// Change of base: Log(8, 2) is ln 8 / ln 2 = 3.
inline float Log(float v, float base) { return std::log(v) / std::log(base); }
inline float Log10(float v) { return std::log10(v); }
inline float Floor(float v) { return std::floor(v); }
inline float Ceil(float v) { return std::ceil(v); }
// Floors before the cast because a cast alone drops the fraction towards zero: -1.5 gives -2 here,
// not -1.
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }

// Zero counts as positive so callers can multiply by the sign without losing a value.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// A NaN v fails both comparisons and passes through unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// A zero-width range has no meaningful position, so it maps to 0.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

// Wraps t into [0, length].
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // Folds the second half of the doubled period back down: with length 3, t = 4 gives 3 - |4 -
    // 3| = 2.
    return length - std::fabs(t - length);
}
// Shortest signed difference from current to target, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped gap is 340, which becomes -20. A gap of exactly 180 stays
    // positive.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
float SmoothStep(float from, float to, float t);
// velocity is state owned by the caller: pass the same variable on every step of one motion, since
// each call reads it and writes it back.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float deltaTime);

inline bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, about 0.001 at 1000. The Epsilon term keeps
    // it above zero, without which 0 and 0 would fail the strict comparison.
    return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

// Ties go to the even neighbour, independent of the FPU rounding mode.
float Round(float v);
inline int RoundToInt(float v) { return static_cast<int>(Round(v)); }

// A power of two has a single set bit, which v - 1 clears: 8 & 7 is 0, but 6 & 5 is 4. Zero would
// pass the bit test, hence v > 0.
inline bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
int ClosestPowerOfTwo(int v);
// Gives 1 for v <= 1 and v itself when it is already a power of two. The result stops at 2^30,
// even for a larger v.
int NextPowerOfTwo(int v);

}  // namespace engine::Mathf
