// The deeper-sample medians' ranking by counting, in blocks: a value's
// stable rank is the number of values below it plus the number of equal
// values before it. Counting a block of values against every value b, the
// values after b in the block see b's equals too, those before it not: the
// block is split where b falls, so that only the counters of b's own vector
// need both comparisons. Only for sources compiled once per vector level.
#ifndef LISSELMARK_ESTIMATORS_MEDIAN_RANK_BLOCKS_H
#define LISSELMARK_ESTIMATORS_MEDIAN_RANK_BLOCKS_H

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "estimators/median/median_level_kernels.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

// Runs rankBlock for every block of up to kMostSteps vectors of Width
// values, with the block's vector count as a constant.
template <int Width, class RankBlock>
void inBlocks(int count, RankBlock rankBlock) {
    constexpr int kMostSteps = 4;
    int first = 0;
    for (; count - first > (kMostSteps - 1) * Width; first += kMostSteps * Width)
        rankBlock(std::integral_constant<int, kMostSteps>{}, first);
    switch ((count - first + Width - 1) / Width) {
    case 3: return rankBlock(std::integral_constant<int, 3>{}, first);
    case 2: return rankBlock(std::integral_constant<int, 2>{}, first);
    case 1: return rankBlock(std::integral_constant<int, 1>{}, first);
    default: return;
    }
}

// f(0), f(1), ... with each index a constant.
template <class F, int... Index>
[[gnu::always_inline]] inline void forEachIndex(F f, std::integer_sequence<int, Index...>) {
    (f(std::integral_constant<int, Index>{}), ...);
}

// How a value b is counted for a vector of values: before them where it is
// less, where it is less or equal (b comes before the vector), or, in b's
// own vector, where it is less or equal and b is before the lane.
enum class Before { Less, AtMost, InVector };

// Counts for the Steps vectors of Width values from `first` every value b
// before them in the stable order, through tally(s, b, how).
template <int Width, int Steps, class Tally>
[[gnu::always_inline]] inline void countBefore(int count, int first, Tally tally) {
    const int blockEnd = first + Steps * Width;
    for (int b = 0; b < first; ++b)
        for (int s = 0; s < Steps; ++s) tally(s, b, Before::AtMost);
    // b in vector `own` of the block, which the compiler knows.
    const auto inVector = [&](auto own) {
        const int from = first + own * Width, to = std::min(count, from + Width);
        for (int b = from; b < to; ++b)
            for (int s = 0; s < Steps; ++s)
                tally(s, b, s > own ? Before::AtMost : s == own ? Before::InVector : Before::Less);
    };
    forEachIndex(inVector, std::make_integer_sequence<int, Steps>{});
    for (int b = blockEnd; b < count; ++b)
        for (int s = 0; s < Steps; ++s) tally(s, b, Before::Less);
}

}  // namespace

}  // namespace lisselmark::LISSELMARK_LEVEL

// rankValues and countSmallerKeys (median_level_kernels.h) over a source's
// rankBlock<Steps> and countKeyBlock<Steps>, which count Steps vectors of
// kRankWidth values or kKeyWidth keys from `first`; both arrays have room
// for kCountPadding values past count (ranked, but never counted).
#define LM_COUNTING_ENTRY_POINTS                                                                                      \
    void rankValues(const std::uint16_t* values, int count, std::uint16_t* ranks) {                                  \
        static_assert(kRankWidth <= kCountPadding, "a block's last vector may pass count by all but one value");     \
        inBlocks<kRankWidth>(                                                                                         \
            count, [&](auto steps, int first) { rankBlock<decltype(steps)::value>(values, count, first, ranks); });   \
    }                                                                                                                 \
    void countSmallerKeys(const std::uint32_t* keys, int count, std::uint32_t* smaller) {                             \
        static_assert(kKeyWidth <= kCountPadding, "a block's last vector may pass count by all but one key");        \
        inBlocks<kKeyWidth>(                                                                                          \
            count, [&](auto steps, int first) { countKeyBlock<decltype(steps)::value>(keys, count, first, smaller); }); \
    }

#endif
