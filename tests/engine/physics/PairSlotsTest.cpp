/*
 * Runs PairSlots through several rounds of inserts and compares its answers with those of a
 * std::map given the same pairs. One table serves all the rounds and is Reset before each, so
 * leftovers from an earlier round would show up. A pair's value is its index in the round, and the
 * first insert of a pair decides it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "engine/physics/internal/PairSlots.h"

namespace {

using engine::PairSlots;

// The first number fills the high 32 bits and the second the low ones, so (1, 2) and (2, 1) are
// different keys. Widening comes before the shift, since shifting a 32-bit value by 32 is
// undefined.
uint64_t Pair(uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; }

// Steps of pairs, checked against a plain map: pairs that share a home slot, a table that grows
// past the size it was reset for, and pairs of one step that must be gone in the next.
TEST(PairSlots, AnswersAsAMapWouldStepAfterStep) {
    struct Step {
        const char* name;
        size_t reserve;
        std::vector<uint64_t> pairs;
    };
    std::vector<uint64_t> many;
    // The first half cycles through 1 to 17 while the second is different each time, which gives
    // 300 distinct pairs.
    for (uint32_t i = 1; i <= 300; ++i) many.push_back(Pair(i % 17 + 1, i));
    std::vector<uint64_t> repeated = many;
    // The first 50 pairs come round again at the end: index 300 repeats index 0, so Insert must
    // return 0 and report it as not fresh.
    repeated.insert(repeated.end(), many.begin(), many.begin() + 50);
    const std::vector<Step> steps = {
        {"empty", 0, {}},
        {"a few", 4, {Pair(1, 2), Pair(2, 1), Pair(1, 3), Pair(1, 2)}},
        {"more than reserved", 2, many},
        {"the same pairs again, some twice", repeated.size(), repeated},
        {"only serials far apart", 3, {Pair(1, 0xfffffffe), Pair(0xfffffffe, 0xffffffff), Pair(7, 7)}},
    };
    PairSlots slots;
    std::vector<uint64_t> previous;
    for (const Step& s : steps) {
        slots.Reset(s.reserve);
        std::map<uint64_t, uint32_t> model;
        for (uint32_t i = 0; i < s.pairs.size(); ++i) {
            const auto [value, fresh] = slots.Insert(s.pairs[i], i);
            // try_emplace leaves an existing entry alone, which is the first-insert-wins rule
            // expected of Insert.
            const auto [it, modelFresh] = model.try_emplace(s.pairs[i], i);
            EXPECT_EQ(fresh, modelFresh) << s.name << " pair " << i;
            EXPECT_EQ(value, it->second) << s.name << " pair " << i;
        }
        EXPECT_EQ(slots.size(), model.size()) << s.name;
        for (const auto& [pair, value] : model) EXPECT_EQ(slots.Find(pair), value) << s.name;
        // Pairs that occur in both rounds are skipped, because finding those is correct.
        for (uint64_t old : previous) {
            if (!model.count(old)) {
                EXPECT_EQ(slots.Find(old), PairSlots::kNone) << s.name << ": left from the step before";
            }
        }
        EXPECT_EQ(slots.Find(Pair(999, 999)), PairSlots::kNone) << s.name;
        previous = s.pairs;
    }
}

// Neither Reset nor Insert has run, so Find must cope with a table that was never sized.
TEST(PairSlots, AnUnusedTableFindsNothing) {
    PairSlots slots;
    EXPECT_EQ(slots.Find(Pair(1, 2)), PairSlots::kNone);
    EXPECT_EQ(slots.size(), 0u);
}

}  // namespace
