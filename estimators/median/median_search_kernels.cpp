// The deeper-sample medians' searches along one shared order of keys
// (estimators/median/ordered_search.h), compiled once per level whose
// vectors hold at most a group's lanes: four lanes fill one AVX2 vector.

#include <cstdint>

#include "estimators/median/median_level_kernels.h"
#include "estimators/median/ordered_search.h"

namespace lisselmark::LISSELMARK_LEVEL {

unsigned searchOrderedKeys(const OrderedKeys<std::uint16_t>& keys, const double* halves, unsigned searching,
                           std::uint16_t* results) {
    return searchInOrderSideBySide<1>(&keys, halves, searching, results);
}

unsigned searchOrderedPair(const OrderedKeys<std::uint16_t>* keys, const double* halves, unsigned searching,
                           std::uint16_t* results) {
    return searchInOrderSideBySide<2>(keys, halves, searching, results);
}

}  // namespace lisselmark::LISSELMARK_LEVEL
