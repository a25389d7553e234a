// The scalar level's medians' kernels: the portable kernels over the
// one-lane layer, and the plain stable ranking and search. Whole: every slot
// is set. It pairs no groups and slides no ranks, and counts few keys: the
// sorting and the fresh ranking are faster without vectors.

#include <limits>

#include "estimators/median/median_level_kernels.h"
#include "estimators/median/ordered_search.h"
#include "estimators/median/value_ranks.h"

namespace lisselmark::scalar {

namespace {

constexpr MedianKernels ownTable() {
    MedianKernels t = vectorMedianKernels<true>(IsaLevel::Scalar);
    t.pairsGroups = false;
    t.slideRanksFrom = std::numeric_limits<int>::max();
    t.slideWidest = 0;
    t.rankedAtMost = 16;
    t.floatCountedAtMost = 128;
    t.countPadding = kCountPadding > StableRanks::kStep ? kCountPadding : StableRanks::kStep;
    t.rankValues = &StableRanks::rank;
    t.searchOrdered = &searchInOrder<std::uint16_t>;
    t.searchOrderedFloat = &searchInOrder<std::uint32_t>;
    return t;
}

// Constant data: no code of this level's runs to make it.
constexpr MedianKernels kOwnTable = ownTable();

}  // namespace

const MedianKernels ownMedianKernels = kOwnTable;

}  // namespace lisselmark::scalar
