// The deeper-sample medians' ranking by counting at the AVX-512 level, in
// 32 16-bit (or 16 32-bit) counters per vector, counted under comparison
// masks: the stable ranks of 16-bit values and the counts of the smaller ones
// among 32-bit keys (for the float medians). Compiled for that level alone.

#include <cstdint>

#include <immintrin.h>

#include "estimators/median/rank_blocks.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

// 32 16-bit counters per vector, counted under comparison masks.
constexpr int kWidth = 32;

// The block's Steps vectors of 64 bytes from `from`, and zeroed counters.
template <int Steps>
[[gnu::always_inline]] inline void startBlock(const void* from, __m512i* step, __m512i* counts) {
    for (int s = 0; s < Steps; ++s) {
        step[s] = _mm512_loadu_si512(static_cast<const char*>(from) + s * 64);
        counts[s] = _mm512_setzero_si512();
    }
}

template <int Steps>
void rankBlock(const std::uint16_t* values, int count, int first, std::uint16_t* ranks) {
    __m512i step[Steps], counts[Steps];
    startBlock<Steps>(values + first, step, counts);
    const __m512i one = _mm512_set1_epi16(1);
    countBefore<kWidth, Steps>(count, first, [&](int s, int b, Before how) {
        const __m512i value = _mm512_set1_epi16(static_cast<short>(values[b]));
        __mmask32 before;
        if (how == Before::Less) {
            before = _mm512_cmplt_epu16_mask(value, step[s]);
        } else if (how == Before::AtMost) {
            before = _mm512_cmple_epu16_mask(value, step[s]);
        } else {
            const auto after = static_cast<__mmask32>(~std::uint64_t{0} << ((b - first) % kWidth + 1));
            before = _mm512_cmplt_epu16_mask(value, step[s]) | _mm512_mask_cmpeq_epu16_mask(after, value, step[s]);
        }
        counts[s] = _mm512_mask_add_epi16(counts[s], before, counts[s], one);
    });
    for (int s = 0; s < Steps; ++s) _mm512_storeu_si512(ranks + first + s * kWidth, counts[s]);
}

constexpr int kRankWidth = kWidth;

// 32-bit keys, 16 counters per vector, counted under comparison masks.
constexpr int kKeyWidth = 16;


template <int Steps>
void countKeyBlock(const std::uint32_t* keys, int count, int first, std::uint32_t* smaller) {
    __m512i step[Steps], counts[Steps];
    startBlock<Steps>(keys + first, step, counts);
    const __m512i one = _mm512_set1_epi32(1);
    for (int b = 0; b < count; ++b) {
        const __m512i key = _mm512_set1_epi32(static_cast<int>(keys[b]));
        for (int s = 0; s < Steps; ++s)
            counts[s] = _mm512_mask_add_epi32(counts[s], _mm512_cmplt_epu32_mask(key, step[s]), counts[s], one);
    }
    for (int s = 0; s < Steps; ++s) _mm512_storeu_si512(smaller + first + s * kKeyWidth, counts[s]);
}

}  // namespace

LM_COUNTING_ENTRY_POINTS

}  // namespace lisselmark::LISSELMARK_LEVEL
