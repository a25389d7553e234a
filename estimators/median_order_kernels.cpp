// The deeper-sample medians' kernels, compiled once per vector level: the
// search along one shared order of keys (estimators/ordered_search.h), whose
// four lanes fill one AVX2 vector (the AVX-512 level uses AVX2's), and at
// the AVX-512 level a ranking by counting in 32 16-bit counters per vector.

#include <cstdint>

#include "estimators/median_kernels.h"
#include "estimators/ordered_search.h"

#if LISSELMARK_LEVEL_AVX512
#include <immintrin.h>
#endif

namespace lisselmark::LISSELMARK_LEVEL {

#if !LISSELMARK_LEVEL_AVX512

unsigned searchOrderedKeys(const OrderedKeys<std::uint16_t>& keys, const double* halves, unsigned searching,
                           std::uint16_t* results) {
    return searchInOrderSideBySide(keys, halves, searching, results);
}

#else

namespace {

constexpr int kWords = 32;  // 16-bit counters per vector

// Counts for the Steps * kWords values from `first` at once, so that each
// value is broadcast once for all of them.
template <int Steps>
void countBlock(const std::uint16_t* values, int count, int first, std::uint16_t* smaller) {
    __m512i step[Steps], counts[Steps];
    for (int s = 0; s < Steps; ++s) {
        step[s] = _mm512_loadu_si512(values + first + s * kWords);
        counts[s] = _mm512_setzero_si512();
    }
    const __m512i one = _mm512_set1_epi16(1);
    for (int b = 0; b < count; ++b) {
        const __m512i value = _mm512_set1_epi16(static_cast<short>(values[b]));
        for (int s = 0; s < Steps; ++s)
            counts[s] = _mm512_mask_add_epi16(counts[s], _mm512_cmplt_epu16_mask(value, step[s]), counts[s], one);
    }
    for (int s = 0; s < Steps; ++s) _mm512_storeu_si512(smaller + first + s * kWords, counts[s]);
}

}  // namespace

// As countSmallerValues (estimators/value_ranks.h); both arrays have room for
// kMedianCountStep values past count, and the values from count on are
// counted (but never count) where a block reaches them.
void countSmallerWide(const std::uint16_t* values, int count, std::uint16_t* smaller) {
    constexpr int kMostSteps = 4;
    int first = 0;
    for (; count - first > (kMostSteps - 1) * kWords; first += kMostSteps * kWords)
        countBlock<kMostSteps>(values, count, first, smaller);
    switch ((count - first + kWords - 1) / kWords) {
    case 3: return countBlock<3>(values, count, first, smaller);
    case 2: return countBlock<2>(values, count, first, smaller);
    case 1: return countBlock<1>(values, count, first, smaller);
    default: return;
    }
}

#endif

}  // namespace lisselmark::LISSELMARK_LEVEL
