#ifndef LISSELMARK_ESTIMATORS_VALUE_RANKS_H
#define LISSELMARK_ESTIMATORS_VALUE_RANKS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lisselmark {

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

// Orders a few 16-bit keys by value, equal values in key order (a stable
// order): order()[s] is the index of the key at place s. Up to kCountedAtMost
// keys are placed by counting, for each, the smaller ones (no branches), and
// then the equal ones before it; more are sorted.
class KeyOrder {
public:
    using CountSmaller = void (*)(const std::uint16_t* values, int count, std::uint16_t* smaller);

    // For up to `capacity` keys; `step`: how many values past the last one a
    // counting routine may read and write.
    KeyOrder(int capacity, int step)
        : values_(static_cast<std::size_t>(capacity + step), 0), smaller_(values_.size(), 0),
          seen_(static_cast<std::size_t>(capacity), 0), order_(static_cast<std::size_t>(capacity), 0) {}

    // Where the keys go, value by value, before order().
    std::uint16_t* values() { return values_.data(); }
    const std::uint16_t* values() const { return values_.data(); }
    const std::uint32_t* order() const { return order_.data(); }

    // Orders the first `count` values; `countSmaller` (null: counted here)
    // counts as countSmallerValues does.
    void arrange(int count, CountSmaller countSmaller) {
        if (count > kCountedAtMost) return sortValues(count);
        if (countSmaller)
            countSmaller(values_.data(), count, smaller_.data());
        else
            countSmallerValues<kScalarStep>(values_.data(), count, smaller_.data());
        // Equal values share a count; each takes the next free place from it.
        for (int a = 0; a < count; ++a) {
            const std::uint16_t first = smaller_[static_cast<std::size_t>(a)];
            order_[first + seen_[first]++] = static_cast<std::uint32_t>(a);
        }
        for (int a = 0; a < count; ++a) seen_[smaller_[static_cast<std::size_t>(a)]] = 0;
    }

    static constexpr int kScalarStep = 16;  // the counting here; a routine passed in may use more

private:
    // Counting grows with the square of the keys; sorting does not.
    static constexpr int kCountedAtMost = 512;

    void sortValues(int count) {
        sortKeys_.resize(static_cast<std::size_t>(count));
        for (int a = 0; a < count; ++a)
            sortKeys_[static_cast<std::size_t>(a)] = std::uint64_t{values_[static_cast<std::size_t>(a)]} << 32 |
                                                     static_cast<std::uint32_t>(a);
        std::sort(sortKeys_.begin(), sortKeys_.end());
        for (int s = 0; s < count; ++s)
            order_[static_cast<std::size_t>(s)] = static_cast<std::uint32_t>(sortKeys_[static_cast<std::size_t>(s)]);
    }

    std::vector<std::uint16_t> values_;
    std::vector<std::uint16_t> smaller_;
    std::vector<std::uint16_t> seen_;  // per count: how many equal keys took a place; zero between calls
    std::vector<std::uint32_t> order_;
    std::vector<std::uint64_t> sortKeys_;  // value, then index
};

}  // namespace lisselmark

#endif
