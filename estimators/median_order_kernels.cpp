// The medians' search along one shared order of keys (see
// estimators/ordered_search.h), compiled once per vector level, so that its
// four lanes fill one vector of this level. The AVX-512 level uses AVX2's,
// as four doubles fill one AVX2 vector.

#include <cstdint>

#include "estimators/median_kernels.h"
#include "estimators/ordered_search.h"

#if !LISSELMARK_LEVEL_AVX512

namespace lisselmark::LISSELMARK_LEVEL {

unsigned searchOrderedKeys(const OrderedKeys<std::uint16_t>& keys, const double* halves, unsigned searching,
                           std::uint16_t* results) {
    return searchInOrderSideBySide(keys, halves, searching, results);
}

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
