#pragma once
// A table from a collider pair (two serials packed in 64 bits) to a small index, refilled every
// step. Open addressing in arrays kept from step to step: a heap of thousands of touching pairs
// costs no allocation per pair. Internal to engine/physics.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class PairSlots {
public:
    static constexpr uint32_t kNone = ~0u;

    // Empties the table and makes room for `count` pairs.
    void Reset(size_t count) {
        size_t capacity = 16;
        while (capacity < count * 2) capacity *= 2;
        // Kept while the count moves around a size, so a pile that shifts by a few pairs does
        // not reallocate every step; given back once far too large.
        if (capacity > keys_.size() || capacity * 4 < keys_.size()) {
            keys_.assign(capacity, kEmpty);
            values_.assign(capacity, 0);
        } else if (used_ != 0) {
            std::fill(keys_.begin(), keys_.end(), kEmpty);
        }
        used_ = 0;
    }

    // The index stored for `pair`, or `value` stored now when the pair is new (second: true).
    std::pair<uint32_t, bool> Insert(uint64_t pair, uint32_t value) {
        if ((used_ + 1) * 2 > keys_.size()) Grow();
        size_t i = Home(pair);
        while (keys_[i] != kEmpty) {
            if (keys_[i] == pair) return {values_[i], false};
            i = (i + 1) & (keys_.size() - 1);
        }
        keys_[i] = pair;
        values_[i] = value;
        ++used_;
        return {value, true};
    }

    uint32_t Find(uint64_t pair) const {
        if (keys_.empty()) return kNone;
        for (size_t i = Home(pair); keys_[i] != kEmpty; i = (i + 1) & (keys_.size() - 1))
            if (keys_[i] == pair) return values_[i];
        return kNone;
    }

    size_t size() const { return used_; }

private:
    // Serials start at 1, so no real pair packs to all ones.
    static constexpr uint64_t kEmpty = ~0ull;

    size_t Home(uint64_t pair) const {
        // Fibonacci hashing: the high bits of the product mix both serials.
        const uint64_t h = pair * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 32) & (keys_.size() - 1);
    }

    void Grow() {
        std::vector<uint64_t> keys = std::move(keys_);
        std::vector<uint32_t> values = std::move(values_);
        const size_t capacity = keys.empty() ? 16 : keys.size() * 2;
        keys_.assign(capacity, kEmpty);
        values_.assign(capacity, 0);
        used_ = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != kEmpty) Insert(keys[i], values[i]);
    }

    std::vector<uint64_t> keys_;
    std::vector<uint32_t> values_;
    size_t used_ = 0;
};

}  // namespace engine
