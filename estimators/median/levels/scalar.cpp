// The scalar level's medians' kernels: plain loops (median_plain_kernels.h),
// the plain stable ranking and search, and the portable sliding over the
// one-lane layer, which a level that slides no ranks never calls. Whole:
// every slot is set. It pairs no groups and slides no ranks, and counts few
// keys: the sorting and the fresh ranking are faster without vectors.

#include <limits>

#include "estimators/median/median_level_kernels.h"
#include "estimators/median/median_plain_kernels.h"
#include "estimators/median/ordered_search.h"
#include "estimators/median/value_ranks.h"

namespace lisselmark::scalar {

namespace {

constexpr MedianKernels ownTable() {
    MedianKernels t;
    t.level = IsaLevel::Scalar;
    t.pairsGroups = false;
    t.slideRanksFrom = std::numeric_limits<int>::max();
    t.slideWidest = 0;
    t.slideCountsFrom = std::numeric_limits<int>::max();
    t.lowestBinsFrom = std::numeric_limits<int>::max();
    // Counting ranks without vectors pays only for the windows of d = 3.
    t.histogramRanksAtMost = 3 * (3 + kByteMedianGroup - 1) + kByteMedianGroup;
    t.rankedAtMost = 16;
    t.floatCountedAtMost = 128;
    t.countPadding = kCountPadding > StableRanks::kStep ? kCountPadding : StableRanks::kStep;
    t.weightPadding = 0;
    byForm(t.weights8, [](auto form) { return &plainGroupWeights<std::uint8_t, decltype(form)::value>; });
    byForm(t.weights16, [](auto form) { return &plainGroupWeights<std::uint16_t, decltype(form)::value>; });
    byForm(t.byteMedians, [](auto form) { return &plainByteMedians<decltype(form)::value>; });
    byForm(t.rankedMedians, [](auto form) { return &plainRankedMedians<decltype(form)::value>; });
    byForm(t.pairWeights16, [](auto form) { return &plainPairWeights<decltype(form)::value>; });
    byForm(t.weightsFloat[0], [](auto form) { return &plainFloatWeights<false, decltype(form)::value>; });
    byForm(t.weightsFloat[1], [](auto form) { return &plainFloatWeights<true, decltype(form)::value>; });
    t.rankValues = &StableRanks::rank;
    t.countSmallerKeys = &plainCountSmallerKeys;
    t.countValuesBelow = &countValuesBelow;
    t.slideValuesBelow = &slideValuesBelow;
    t.binsFromCounts = &binsFromCounts;
    t.binsFromLowest = &binsFromLowest;
    t.slideKeysBelow = &slideKeysBelow;
    t.binsFromKeyCounts = &binsFromKeyCounts;
    byForm(t.floatRankedMedians[0], [](auto form) { return &plainFloatRankedMedians<false, decltype(form)::value>; });
    byForm(t.floatRankedMedians[1], [](auto form) { return &plainFloatRankedMedians<true, decltype(form)::value>; });
    t.slideRanks = &slideRanks;
    t.addCentreRanks = &addCentreRanks;
    t.slideKeyRanks = &slideKeyRanks;
    t.addKeyCentreRanks = &addKeyCentreRanks;
    t.searchOrdered = &searchInOrder<std::uint16_t>;
    t.searchOrderedPair = &plainSearchPair;
    t.searchOrderedFloat = &searchInOrder<std::uint32_t>;
    return t;
}

// Constant data: no code of this level's runs to make it.
constexpr MedianKernels kOwnTable = ownTable();

}  // namespace

const MedianKernels ownMedianKernels = kOwnTable;

}  // namespace lisselmark::scalar
