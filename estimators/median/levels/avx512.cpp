// The AVX-512 level's medians' kernels: its own where eight outputs or
// 32 keys fill its vectors (whole 8-bit medians of eight outputs, the
// weights of two groups of deeper samples, the ranking and sliding); the
// slots it leaves null are AVX2's, as one group of four would half-fill its
// vectors (twice the table loads per lane, measured slower).

#include "estimators/median/median_level_kernels.h"
#include "estimators/median/value_ranks.h"

namespace lisselmark::avx512 {

namespace {

constexpr MedianKernels ownTable() {
    MedianKernels t;
    t.level = IsaLevel::Avx512;
    t.pairsGroups = true;
    t.slideRanksFrom = 9;  // smaller windows rank faster whole (measured at d 5)
    t.slideWidest = 16;    // rows of d = 13
    t.rankedAtMost = KeyOrder::kRankedAtMost;
    t.floatCountedAtMost = 512;
    t.countPadding = kCountPadding;
    t.weightPadding = 8;
    byForm(t.byteMedians, [](auto form) { return &byteGroupMedians<decltype(form)::value>; });
    byForm(t.pairWeights16, [](auto form) { return &medianPairWeights<decltype(form)::value>; });
    t.rankValues = &rankValues;
    t.slideRanks = &slideRanks;
    t.addCentreRanks = &addCentreRanks;
    t.countSmallerKeys = &countSmallerKeys;
    t.slideKeyRanks = &slideKeyRanks;
    t.addKeyCentreRanks = &addKeyCentreRanks;
    return t;
}

// Constant data: no code of this level's runs to make it.
constexpr MedianKernels kOwnTable = ownTable();

}  // namespace

const MedianKernels ownMedianKernels = kOwnTable;

}  // namespace lisselmark::avx512
