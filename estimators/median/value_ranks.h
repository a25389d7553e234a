#ifndef LISSELMARK_ESTIMATORS_MEDIAN_VALUE_RANKS_H
#define LISSELMARK_ESTIMATORS_MEDIAN_VALUE_RANKS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace lisselmark {

// ranks[a] = how many of values[0 .. count - 1] are less than values[a],
// plus how many before a equal it: a's place when the values are ordered
// by value, equal values in index order. Ranks kStep values side by side
// (no branches; compared as signed 16-bit numbers, which baseline vectors
// compare); both arrays have room for kStep values past count.
struct StableRanks {
    static constexpr int kStep = 16;

    static void rank(const std::uint16_t* values, int count, std::uint16_t* ranks) {
        const auto flipped = [values](int b) { return static_cast<std::int16_t>(values[b] ^ 0x8000u); };
        for (int first = 0; first < count; first += kStep) {
            std::int16_t step[kStep], counts[kStep] = {};
            for (int a = 0; a < kStep; ++a) step[a] = flipped(first + a);
            const int end = std::min(count, first + kStep);
            // Equal values count before the step's values, and in it before later lanes.
            for (int b = 0; b < first; ++b)
                for (int a = 0; a < kStep; ++a) counts[a] = static_cast<std::int16_t>(counts[a] + (flipped(b) <= step[a]));
            for (int b = first; b < end; ++b)
                for (int a = 0; a < kStep; ++a)
                    counts[a] = static_cast<std::int16_t>(counts[a] + (flipped(b) < step[a] ||
                                                                       (flipped(b) == step[a] && b < first + a)));
            for (int b = end; b < count; ++b)
                for (int a = 0; a < kStep; ++a) counts[a] = static_cast<std::int16_t>(counts[a] + (flipped(b) < step[a]));
            for (int a = 0; a < kStep; ++a) ranks[first + a] = static_cast<std::uint16_t>(counts[a]);
        }
    }
};

// Orders a few 16-bit keys by value, equal values in key order (a stable
// order): order()[s] is the index of the key at place s. Up to a level's
// rankedAtMost keys are placed by their ranks, counted; more are sorted.
class KeyOrder {
public:
    using RankValues = void (*)(const std::uint16_t* values, int count, std::uint16_t* ranks);

    // For up to `capacity` keys; `padding`: how many values past the last
    // one a ranking routine may read and write.
    KeyOrder(int capacity, int padding)
        : values_(static_cast<std::size_t>(capacity + padding), 0), ranks_(values_.size(), 0),
          order_(static_cast<std::size_t>(capacity), 0) {}

    // Where the keys go, value by value, before rank().
    std::uint16_t* values() { return values_.data(); }
    const std::uint32_t* order() const { return order_.data(); }

    // Orders the first `count` values; `rankValues` ranks as StableRanks
    // does, up to `rankedAtMost` values. In two steps, so that the ranks'
    // stores can drain before place() reads them back: rank(), then place().
    void rank(int count, RankValues rankValues, int rankedAtMost) {
        count_ = count;
        if (count > rankedAtMost) {
            placed_ = true;
            return sortValues(count);
        }
        placed_ = false;
        rankValues(values_.data(), count, ranks_.data());
    }
    // Or: the ranks written into ranks() by other means, for `count` keys.
    std::uint16_t* ranks() { return ranks_.data(); }
    void ranked(int count) {
        count_ = count;
        placed_ = false;
    }
    void place() {
        if (placed_) return;
        // Locals: the stores could otherwise alias the count and the arrays.
        const int count = count_;
        const std::uint16_t* ranks = ranks_.data();
        std::uint32_t* order = order_.data();
        for (int a = 0; a < count; ++a) order[ranks[a]] = static_cast<std::uint32_t>(a);
    }

    // Counting grows with the square of the keys; sorting does not (and
    // costs a pass over 256 buckets per byte): the most keys a level with
    // vectors counts.
    static constexpr int kRankedAtMost = 512;

private:
    // A stable sort by the low byte, then by the high byte; inlined into the
    // routine that ranks, as a call of its own measured slower.
    [[gnu::always_inline]] void sortValues(int count) {
        sorted_.resize(static_cast<std::size_t>(count));
        std::uint32_t* from = sorted_.data();
        std::uint32_t* to = order_.data();
        for (int a = 0; a < count; ++a) to[a] = static_cast<std::uint32_t>(a);
        for (int shift = 0; shift < 16; shift += 8) {
            std::swap(from, to);
            std::uint32_t start[257] = {};
            for (int s = 0; s < count; ++s) ++start[(values_[from[s]] >> shift & 0xFFu) + 1];
            for (int b = 0; b < 256; ++b) start[b + 1] += start[b];
            for (int s = 0; s < count; ++s) to[start[values_[from[s]] >> shift & 0xFFu]++] = from[s];
        }
    }

    std::vector<std::uint16_t> values_;
    std::vector<std::uint16_t> ranks_;
    std::vector<std::uint32_t> order_;
    std::vector<std::uint32_t> sorted_;  // sortValues' other buffer
    int count_ = 0;
    bool placed_ = false;  // by sortValues
};

}  // namespace lisselmark

#endif
