#pragma once
#include <cmath>
#include <cstdint>
#include <string_view>

namespace zorvan::solver {

// The search's own generator (xoshiro256**, seeded through splitmix64), so that a seed gives the
// same placements with every compiler and standard library.
class SearchRandom {
public:
    explicit SearchRandom(uint64_t seed) {
        for (auto& s : s_) s = SplitMix(seed);
    }
    // A generator for one named purpose: streams for different stages never overlap by accident.
    static SearchRandom For(uint64_t seed, std::string_view purpose) {
        uint64_t h = 1469598103934665603ull;
        for (char c : purpose) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return SearchRandom(seed ^ h);
    }

    uint64_t Next() {
        const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
    double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    int Index(int n) { return static_cast<int>(Uniform() * n); }
    bool Chance(double p) { return Uniform() < p; }
    double Normal(double sigma) {
        const double u1 = 1.0 - Uniform();
        const double u2 = Uniform();
        return sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

private:
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    static uint64_t SplitMix(uint64_t& x) {
        uint64_t z = (x += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    uint64_t s_[4];
};

}  // namespace zorvan::solver
