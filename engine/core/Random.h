#pragma once
#include <cstdint>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace engine {

// xoshiro128** seeded through splitmix64: the same seed gives the same numbers on every platform.
class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    float Value();  // [0, 1], both ends included
    float Range(float min, float max);
    int Range(int min, int maxExclusive);

private:
    uint32_t s_[4];
};

// Engine-vocabulary facade over the current runtime's generator.
struct Random {
    static void InitState(int seed);
    static float value();
    static float Range(float minInclusive, float maxInclusive);
    static int Range(int minInclusive, int maxExclusive);
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Vector2 insideUnitCircle();
    static Quaternion rotation();
};

}  // namespace engine
