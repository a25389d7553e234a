// The AVX2 level's medians' kernels: all of them its own, a group of four
// outputs in one vector.

#include "estimators/median/median_level_kernels.h"
#include "estimators/median/value_ranks.h"

namespace lisselmark::avx2 {

namespace {

constexpr MedianKernels ownTable() {
    MedianKernels t;
    t.level = IsaLevel::Avx2;
    t.pairsGroups = true;
    t.slideRanksFrom = 9;  // smaller windows rank faster whole (measured at d 5)
    t.slideWidest = 16;    // rows of d = 13
    t.rankedAtMost = KeyOrder::kRankedAtMost;
    t.floatCountedAtMost = 512;
    t.countPadding = kCountPadding;
    t.weightPadding = 8;
    byForm(t.weights8, [](auto form) { return &medianGroupWeights<std::uint8_t, decltype(form)::value>; });
    byForm(t.weights16, [](auto form) { return &medianGroupWeights<std::uint16_t, decltype(form)::value>; });
    byForm(t.weightsFloat[0], [](auto form) { return &floatMedianWeights<false, decltype(form)::value>; });
    byForm(t.weightsFloat[1], [](auto form) { return &floatMedianWeights<true, decltype(form)::value>; });
    byForm(t.byteMedians, [](auto form) { return &byteGroupMedians<decltype(form)::value>; });
    byForm(t.pairWeights16, [](auto form) { return &medianPairWeights<decltype(form)::value>; });
    t.rankValues = &rankValues;
    t.slideRanks = &slideRanks;
    t.addCentreRanks = &addCentreRanks;
    t.countSmallerKeys = &countSmallerKeys;
    t.searchOrdered = &searchOrderedKeys;
    t.searchOrderedPair = &searchOrderedPair;
    t.searchOrderedFloat = &searchFloatOrdered;
    t.slideKeyRanks = &slideKeyRanks;
    t.addKeyCentreRanks = &addKeyCentreRanks;
    return t;
}

// Constant data: no code of this level's runs to make it.
constexpr MedianKernels kOwnTable = ownTable();

}  // namespace

const MedianKernels ownMedianKernels = kOwnTable;

}  // namespace lisselmark::avx2
