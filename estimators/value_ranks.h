#ifndef LISSELMARK_ESTIMATORS_VALUE_RANKS_H
#define LISSELMARK_ESTIMATORS_VALUE_RANKS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lisselmark {

// Numbers the distinct values among a small set of samples in increasing
// order: ranks 0, 1, 2 and upward. Values are marked in a bitmap of every
// value 0 to peak, with a bit per word of it, so that numbering costs the
// number of values marked (plus one test per 4096 values), not peak.
// smaller[a] = how many of values[0 .. count - 1] are less than values[a],
// Step values at a time (no branches; both arrays have room for a whole
// step past count). Always inlined, so that a level's kernel that calls it
// gets a copy built with its own instructions.
template <int Step>
[[gnu::always_inline]] inline void countSmallerValues(const std::uint16_t* values, int count, std::uint16_t* smaller) {
    for (int first = 0; first < count; first += Step) {
        std::uint16_t counts[Step] = {};
        const std::uint16_t* step = values + first;
        for (int b = 0; b < count; ++b) {
            const std::uint16_t v = values[b];
            for (int a = 0; a < Step; ++a) counts[a] = static_cast<std::uint16_t>(counts[a] + (v < step[a]));
        }
        for (int a = 0; a < Step; ++a) smaller[first + a] = counts[a];
    }
}

class ValueRanks {
public:
    // For values 0 to `peak` and at most `capacity` distinct values per numbering.
    ValueRanks(int peak, int capacity)
        : rankOf_(static_cast<std::size_t>(peak) + 1), valueAt_(static_cast<std::size_t>(capacity)),
          words_((rankOf_.size() + 63) / 64, 0), summary_((words_.size() + 63) / 64, 0) {}

    void mark(int value) {
        const auto v = static_cast<std::size_t>(value);
        words_[v / 64] |= std::uint64_t{1} << (v % 64);
        summary_[v / 4096] |= std::uint64_t{1} << (v / 64 % 64);
    }

    // Ranks the values marked since the last call and forgets the marks;
    // returns how many there were.
    int number() {
        std::uint32_t count = 0;
        for (std::size_t s = 0; s < summary_.size(); ++s) {
            for (std::uint64_t words = summary_[s]; words != 0; words &= words - 1) {
                const std::size_t w = s * 64 + lowestBit(words);
                for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
                    const std::size_t v = w * 64 + lowestBit(bits);
                    rankOf_[v] = count;
                    valueAt_[count++] = static_cast<int>(v);
                }
                words_[w] = 0;
            }
            summary_[s] = 0;
        }
        return static_cast<int>(count);
    }

    // Gives rank `rank` the value `value`, for ranks found by other means.
    void setValueAt(std::uint32_t rank, int value) { valueAt_[rank] = value; }

    // For values marked before the last numbering, and ranks it gave.
    std::uint32_t rankOf(int value) const { return rankOf_[static_cast<std::size_t>(value)]; }
    int valueAt(std::uint32_t rank) const { return valueAt_[rank]; }

private:
    static std::size_t lowestBit(std::uint64_t bits) { return static_cast<std::size_t>(__builtin_ctzll(bits)); }

    std::vector<std::uint32_t> rankOf_;
    std::vector<int> valueAt_;
    std::vector<std::uint64_t> words_;    // bit v % 64 of word v / 64: v is marked
    std::vector<std::uint64_t> summary_;  // bit w % 64 of word w / 64: words_[w] is not zero
};

}  // namespace lisselmark

#endif
