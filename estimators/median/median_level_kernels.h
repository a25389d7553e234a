// The medians' portable kernels as each level compiles them, for the
// level's own table (levels/<level>.cpp); only for sources compiled once per
// level, so everything here lives in the level's namespace.
#ifndef LISSELMARK_ESTIMATORS_MEDIAN_MEDIAN_LEVEL_KERNELS_H
#define LISSELMARK_ESTIMATORS_MEDIAN_MEDIAN_LEVEL_KERNELS_H

#include <cstdint>
#include <type_traits>

#include "estimators/median/median_kernels.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

// Keys the level's ranking reads and writes past the last one: 16-bit keys
// by the generic vector.
inline constexpr int kCountPadding = kGenericVectorBytes / 2;

// median_group_kernels.cpp: one group's weights.
template <class Sample, IndexForm Form>
void medianGroupWeights(const MedianWeightGroup<Sample>& g, double* weights, double* sums, int* lowest, int* highest);
// median_pair_kernels.cpp: two groups' weights.
template <IndexForm Form>
void medianPairWeights(const MedianWeightGroup<std::uint16_t, 2 * kMedianGroup>& g, double* const* weights,
                       double* sums);
// median_byte_kernels.cpp: whole 8-bit medians, and deeper ones by rank.
template <IndexForm Form>
unsigned byteGroupMedians(const MedianWeightGroup<std::uint8_t, kByteMedianGroup>& g, const MedianBonus& bonus,
                          double* bins, int* medians);
template <IndexForm Form>
unsigned rankedGroupMedians(const MedianWeightGroup<std::uint16_t, kByteMedianGroup>* groups, const GroupRanks* ranks,
                            int groupCount, const MedianBonus& bonus, double* bins, int* medians);
// median_count_kernels.cpp (or a level's own counting): ranking by counting.
void rankValues(const std::uint16_t* values, int count, std::uint16_t* ranks);
void countSmallerKeys(const std::uint32_t* keys, int count, std::uint32_t* smaller);
// median_rank_bins_kernels.cpp: the ranked medians' bins.
void countValuesBelow(const std::uint16_t* values, int count, std::uint16_t* below);
void slideValuesBelow(const std::uint16_t* values, int width, int rows, const std::uint16_t* dropped,
                      std::uint16_t* windowBelow);
void binsFromCounts(const std::uint16_t* values, int windowKeys, int centres, const std::uint16_t* windowBelow,
                    std::uint8_t* bins, std::uint16_t* valueOfBin);
int binsFromLowest(const std::uint16_t* values, int count, std::uint8_t* bins, int* binCount);
void slideKeysBelow(const std::uint32_t* keys, int width, int rows, const std::uint32_t* dropped,
                    std::uint32_t* windowBelow);
void binsFromKeyCounts(const std::uint32_t* keys, int windowKeys, int centres, const std::uint32_t* windowBelow,
                       std::uint8_t* bins, std::uint32_t* keyOfBin);
// median_slide_kernels.cpp: ranks slid down a row, and the centres' added.
void slideRanks(const std::uint16_t* values, int width, int rows, const std::uint16_t* dropped,
                std::uint16_t* windowRanks);
void addCentreRanks(const std::uint16_t* values, int windowKeys, int centres, const std::uint16_t* windowRanks,
                    std::uint16_t* ranks);
void slideKeyRanks(const std::uint32_t* keys, int width, int rows, const std::uint32_t* dropped,
                   std::uint32_t* windowRanks);
void addKeyCentreRanks(const std::uint32_t* keys, int windowKeys, int centres, const std::uint32_t* windowRanks,
                       std::uint32_t* ranks);
// median_search_kernels.cpp: the searches along the keys' order.
unsigned searchOrderedKeys(const OrderedKeys<std::uint16_t>& keys, const double* halves, unsigned searching,
                           std::uint16_t* results);
unsigned searchOrderedPair(const OrderedKeys<std::uint16_t>* keys, const double* halves, unsigned searching,
                           std::uint16_t* results);
// float_median_weight_kernels.cpp: the float medians' weights (AllFinite:
// without the tests for samples that are not finite) and search.
template <bool AllFinite, IndexForm Form>
void floatMedianWeights(const MedianWeightGroup<float>& g, double* keyed, double* sums);
unsigned searchFloatOrdered(const OrderedKeys<std::uint32_t>& keys, const double* halves, unsigned searching,
                            std::uint32_t* results);
// float_median_rank_kernels.cpp: the float medians by rank.
template <bool AllFinite, IndexForm Form>
unsigned floatRankedMedians(const MedianWeightGroup<float, kByteMedianGroup>* groups, const GroupRanks* ranks,
                            int groupCount, const MedianBonus& bonus, double* bins, int* medians);

// The slots of `table` that take one kernel per IndexForm, from
// Kernel<Form>: table[form] = &Kernel<form>.
template <class Slot, class Make>
constexpr void byForm(Slot (&table)[3], Make make) {
    table[0] = make(std::integral_constant<IndexForm, IndexForm::Plain>{});
    table[1] = make(std::integral_constant<IndexForm, IndexForm::Doubled>{});
    table[2] = make(std::integral_constant<IndexForm, IndexForm::Mirrored>{});
}

// The properties of a vector level; `table` with the portable kernels of
// the level that compiles it in the slots `Whole` (every slot) or only
// those that a level with vectors of two groups' lanes has of its own (whole
// 8-bit and ranked medians, two groups' weights, the ranking and sliding).
template <bool Whole>
constexpr MedianKernels vectorMedianKernels(IsaLevel level) {
    MedianKernels t;
    t.level = level;
    t.pairsGroups = true;
    t.slideRanksFrom = 9;  // smaller windows rank faster whole (measured at d 5)
    t.slideWidest = 16;    // rows of d = 13
    t.slideCountsFrom = 5;
    t.lowestBinsFrom = 9;  // measured at d 5 (slower) and d 9
    t.histogramRanksAtMost = kRankedBins;
    t.rankedAtMost = 512;  // counting grows with the square of the keys
    t.floatCountedAtMost = 512;
    t.countPadding = kCountPadding;
    t.weightPadding = 8;
    byForm(t.byteMedians, [](auto form) { return &byteGroupMedians<decltype(form)::value>; });
    byForm(t.rankedMedians, [](auto form) { return &rankedGroupMedians<decltype(form)::value>; });
    byForm(t.pairWeights16, [](auto form) { return &medianPairWeights<decltype(form)::value>; });
    t.rankValues = &rankValues;
    t.countValuesBelow = &countValuesBelow;
    t.slideValuesBelow = &slideValuesBelow;
    t.binsFromCounts = &binsFromCounts;
    t.binsFromLowest = &binsFromLowest;
    t.slideKeysBelow = &slideKeysBelow;
    t.binsFromKeyCounts = &binsFromKeyCounts;
    byForm(t.floatRankedMedians[0], [](auto form) { return &floatRankedMedians<false, decltype(form)::value>; });
    byForm(t.floatRankedMedians[1], [](auto form) { return &floatRankedMedians<true, decltype(form)::value>; });
    t.slideRanks = &slideRanks;
    t.addCentreRanks = &addCentreRanks;
    t.countSmallerKeys = &countSmallerKeys;
    t.slideKeyRanks = &slideKeyRanks;
    t.addKeyCentreRanks = &addKeyCentreRanks;
    if constexpr (Whole) {
        byForm(t.weights8, [](auto form) { return &medianGroupWeights<std::uint8_t, decltype(form)::value>; });
        byForm(t.weights16, [](auto form) { return &medianGroupWeights<std::uint16_t, decltype(form)::value>; });
        byForm(t.weightsFloat[0], [](auto form) { return &floatMedianWeights<false, decltype(form)::value>; });
        byForm(t.weightsFloat[1], [](auto form) { return &floatMedianWeights<true, decltype(form)::value>; });
        t.searchOrdered = &searchOrderedKeys;
        t.searchOrderedPair = &searchOrderedPair;
        t.searchOrderedFloat = &searchFloatOrdered;
    }
    return t;
}

// This level's table.
extern const MedianKernels ownMedianKernels;

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
