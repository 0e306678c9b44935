/*
 * Implements the seeded generator and the static Random calls, which draw from the current
 * runtime's generator through G(). Every draw comes down to NextU32, which advances the shared
 * state, so adding, removing or reordering draws changes all later results for the same seed.
 */
#include "engine/core/Random.h"

#include <cmath>

#include "engine/core/Runtime.h"

namespace engine {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
    uint64_t x = seed;
    // SplitMix advances x, so the two calls mix different inputs. The mixing is one-to-one, so a
    // and b cannot both be 0, a state NextU32 could never leave.
    uint64_t a = SplitMix(x), b = SplitMix(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
}

uint32_t RandomGenerator::NextU32() {
    uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

float RandomGenerator::Value() {
    // 24 random bits over 2^24 - 1 steps so that both 0 and 1 can come out.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1u);
}

float RandomGenerator::Range(float min, float max) { return min + (max - min) * Value(); }

int RandomGenerator::Range(int min, int maxExclusive) {
    // An empty or reversed range returns min without using up a draw.
    if (maxExclusive <= min) return min;
    uint32_t span = static_cast<uint32_t>(maxExclusive - min);
    // Range(3, 6) has span 3, so the remainder is 0 to 2 and the result 3 to 5.
    return min + static_cast<int>(NextU32() % span);
}

namespace {
RandomGenerator& G() { return Runtime::current().random(); }
}  // namespace

// Going through uint32_t stops sign extension: -1 seeds with 0xFFFFFFFF, not with 64 set bits.
void Random::InitState(int seed) { G().Seed(static_cast<uint64_t>(static_cast<uint32_t>(seed))); }
float Random::value() { return G().Value(); }
float Random::Range(float a, float b) { return G().Range(a, b); }
int Random::Range(int a, int b) { return G().Range(a, b); }

Vector3 Random::onUnitSphere() {
    // Equal slices of height cover equal areas of a sphere, so a uniform z spreads the points
    // evenly.
    float z = G().Range(-1.0f, 1.0f);
    float a = G().Range(0.0f, 2.0f * Mathf::PI);
    // The clamp keeps rounding from handing sqrt a negative number.
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3(r * std::cos(a), r * std::sin(a), z);
}

// Each draw in a statement of its own: the order of operands and arguments is the compiler's
// choice, and g++ and clang choose differently.
Vector3 Random::insideUnitSphere() {
    const Vector3 direction = onUnitSphere();
    // Volume grows with the cube of the radius, so the cube root evens out the density: a draw of
    // 0.125 lands at radius 0.5.
    return direction * std::cbrt(G().Value());
}

Vector2 Random::insideUnitCircle() {
    float a = G().Range(0.0f, 2.0f * Mathf::PI);
    // Area grows with the square of the radius, hence the square root: 0.25 gives 0.5.
    float r = std::sqrt(G().Value());
    return Vector2(r * std::cos(a), r * std::sin(a));
}

Quaternion Random::rotation() {
    const float x = G().Range(0.0f, 360.0f);
    const float y = G().Range(0.0f, 360.0f);
    const float z = G().Range(0.0f, 360.0f);
    return Quaternion::Euler(x, y, z);
}

}  // namespace engine
