// The deeper-sample medians' ordering kernels, compiled once per vector
// level: the stable ranking of 16-bit values by counting, the counting of
// the smaller ones among 32-bit keys (for the float medians), the sliding of
// a window's stable ranks down a row (16-bit values and float keys), and the search
// along one shared order of keys (estimators/median/ordered_search.h), whose four
// lanes fill one AVX2 vector (the AVX-512 level uses AVX2's search).
//
// A value's stable rank is the number of values below it plus the number of
// equal values before it. Counting a block of values against every value b,
// the values after b in the block see b's equals too, those before it not:
// the block is split where b falls, so that only the counters of b's own
// vector need both comparisons.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "estimators/median/median_kernels.h"
#include "estimators/median/ordered_search.h"

#if LISSELMARK_LEVEL_AVX512
#include <immintrin.h>
#endif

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

#if !LISSELMARK_LEVEL_AVX512

// 16-bit counters in the compiler's generic vectors (the layer's lanes are
// doubles); a comparison gives all ones (-1) where it holds.
constexpr int kWidth = kMedianCountStep;
using Words = std::uint16_t __attribute__((vector_size(2 * kWidth)));
using SignedWords = std::int16_t __attribute__((vector_size(2 * kWidth)));

template <int Steps>
void rankBlock(const std::uint16_t* values, int count, int first, std::uint16_t* ranks) {
    Words step[Steps], counts[Steps], lanes;
    for (int l = 0; l < kWidth; ++l) lanes[l] = static_cast<std::uint16_t>(l);
    for (int s = 0; s < Steps; ++s) {
        __builtin_memcpy(&step[s], values + first + s * kWidth, sizeof(Words));
        counts[s] = Words{};
    }
    countBefore<kWidth, Steps>(count, first, [&](int s, int b, Before how) {
        const Words value = Words{} + values[b];
        SignedWords before;
        if (how == Before::Less)
            before = value < step[s];
        else if (how == Before::AtMost)
            before = value <= step[s];
        else {
            // A named 16-bit scalar: the sanitizers' checks make a cast's
            // result an int, which a vector of 16-bit lanes refuses.
            const std::uint16_t place = static_cast<std::uint16_t>((b - first) % kWidth);
            before = (value < step[s]) | ((value == step[s]) & (lanes > place));
        }
        counts[s] -= reinterpret_cast<Words>(before);
    });
    for (int s = 0; s < Steps; ++s) __builtin_memcpy(ranks + first + s * kWidth, &counts[s], sizeof(Words));
}

constexpr int kRankWidth = kWidth;

// 32-bit keys, counted against every key b: all the smaller ones.
constexpr int kKeyWidth = 32 / sizeof(std::uint32_t);
using Keys = std::uint32_t __attribute__((vector_size(32)));

template <int Steps>
void countKeyBlock(const std::uint32_t* keys, int count, int first, std::uint32_t* smaller) {
    Keys step[Steps], counts[Steps];
    for (int s = 0; s < Steps; ++s) {
        __builtin_memcpy(&step[s], keys + first + s * kKeyWidth, sizeof(Keys));
        counts[s] = Keys{};
    }
    for (int b = 0; b < count; ++b) {
        const Keys key = Keys{} + keys[b];
        for (int s = 0; s < Steps; ++s) counts[s] -= reinterpret_cast<Keys>(key < step[s]);
    }
    for (int s = 0; s < Steps; ++s) __builtin_memcpy(smaller + first + s * kKeyWidth, &counts[s], sizeof(Keys));
}

#else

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

#endif

}  // namespace

// ranks[a] = how many of values[0 .. count - 1] are less than values[a],
// plus how many before a equal it; both arrays have room for
// kMedianCountPadding values past count (ranked, but never counted).
void rankValues(const std::uint16_t* values, int count, std::uint16_t* ranks) {
    static_assert(kRankWidth <= kMedianCountPadding, "a block's last vector may pass count by all but one value");
    inBlocks<kRankWidth>(count, [&](auto steps, int first) { rankBlock<decltype(steps)::value>(values, count, first, ranks); });
}

namespace {

// Keys in lanes of the compiler's generic vectors, as many as the level's
// widest vector holds (wider ones are split into pieces that are slow).
#if LISSELMARK_LEVEL_AVX512
constexpr int kSlideBytes = 64;
#else
constexpr int kSlideBytes = 32;
#endif
template <class Key>
constexpr int kSlideWidth = kSlideBytes / sizeof(Key);
// (A vector attribute cannot take a template's type, so one per key type.)
template <class Key>
struct SlideVector;
template <>
struct SlideVector<std::uint16_t> {
    using type = std::uint16_t __attribute__((vector_size(kSlideBytes)));
};
template <>
struct SlideVector<std::uint32_t> {
    using type = std::uint32_t __attribute__((vector_size(kSlideBytes)));
};
template <class Key>
using SlideKeys = typename SlideVector<Key>::type;

// A window's ranks (among its own keys, in the stable order) one row
// further down: the kept keys lose the dropped row's keys before them and
// gain the new row's after them; the new row's keys are ranked against all.
// windowRanks has room for kSlideWidth ranks past the window's, keys for as
// many keys.
template <class Key>
void slideRanksOf(const Key* keys, int width, int rows, const Key* dropped, Key* windowRanks) {
    using Lanes = SlideKeys<Key>;
    constexpr int kWidth = kSlideWidth<Key>;
    const int kept = (rows - 1) * width;
    const Key* added = keys + kept;
    // A vector of kept keys at a time, its ranks moved up by a row (each
    // vector reads above what the ones before it wrote).
    for (int a = 0; a < kept; a += kWidth) {
        Lanes key, rank;
        __builtin_memcpy(&key, keys + a, sizeof key);
        __builtin_memcpy(&rank, windowRanks + a + width, sizeof rank);
        for (int b = 0; b < width; ++b) {
            rank += reinterpret_cast<Lanes>((Lanes{} + dropped[b]) <= key);  // -1 where it holds
            rank -= reinterpret_cast<Lanes>((Lanes{} + added[b]) < key);
        }
        __builtin_memcpy(windowRanks + a, &rank, sizeof rank);
    }
    // The new row, a vector at a time: every kept key is before it, and in
    // the row the ones before a lane.
    Lanes lane;
    for (int l = 0; l < kWidth; ++l) lane[l] = static_cast<Key>(l);
    for (int first = 0; first < width; first += kWidth) {
        Lanes key, rank = {};
        const Lanes place = lane + static_cast<Key>(first);
        __builtin_memcpy(&key, added + first, sizeof key);
        for (int b = 0; b < kept; ++b) rank += reinterpret_cast<Lanes>((Lanes{} + keys[b]) <= key);
        for (int b = 0; b < width; ++b) {
            const Lanes v = Lanes{} + added[b];
            rank += reinterpret_cast<Lanes>((v < key) | ((v == key) & (place > static_cast<Key>(b))));
        }
        rank = Lanes{} - rank;
        __builtin_memcpy(windowRanks + kept + first, &rank, sizeof rank);
    }
}

// The ranks of a window's keys and then its `centres` centres (keys from
// windowKeys on, after the window's in the order) from the window's own
// ranks; at most kMedianGroup centres. A vector of keys at a time: each
// centre below a key is before it; each key at most a centre is before that
// centre, counted lane by lane and summed at the end.
template <class Key>
void addCentreRanksOf(const Key* keys, int windowKeys, int centres, const Key* windowRanks, Key* ranks) {
    using Lanes = SlideKeys<Key>;
    constexpr int kWidth = kSlideWidth<Key>;
    const Key* centre = keys + windowKeys;
    Lanes before[kMedianGroup] = {}, lane;
    for (int l = 0; l < kWidth; ++l) lane[l] = static_cast<Key>(l);
    for (int a = 0; a < windowKeys; a += kWidth) {
        Lanes key, rank;
        __builtin_memcpy(&key, keys + a, sizeof key);
        __builtin_memcpy(&rank, windowRanks + a, sizeof rank);
        const Lanes inside = reinterpret_cast<Lanes>(lane < static_cast<Key>(windowKeys - a));
        for (int c = 0; c < centres; ++c) {
            const Lanes v = Lanes{} + centre[c];
            rank -= reinterpret_cast<Lanes>(v < key);
            before[c] -= reinterpret_cast<Lanes>(key <= v) & inside;
        }
        __builtin_memcpy(ranks + a, &rank, sizeof rank);
    }
    for (int c = 0; c < centres; ++c) {
        int rank = 0;
        for (int l = 0; l < kWidth; ++l) rank += static_cast<int>(before[c][l]);
        for (int b = 0; b < centres; ++b) rank += b < c ? centre[b] <= centre[c] : centre[b] < centre[c];
        ranks[windowKeys + c] = static_cast<Key>(rank);
    }
}

}  // namespace

// The 16-bit medians' values and the float medians' 32-bit keys, ranked
// alike.
void slideRanks(const std::uint16_t* values, int width, int rows, const std::uint16_t* dropped,
                std::uint16_t* windowRanks) {
    slideRanksOf(values, width, rows, dropped, windowRanks);
}
void slideKeyRanks(const std::uint32_t* keys, int width, int rows, const std::uint32_t* dropped,
                   std::uint32_t* windowRanks) {
    slideRanksOf(keys, width, rows, dropped, windowRanks);
}
void addCentreRanks(const std::uint16_t* values, int windowKeys, int centres, const std::uint16_t* windowRanks,
                    std::uint16_t* ranks) {
    addCentreRanksOf(values, windowKeys, centres, windowRanks, ranks);
}
void addKeyCentreRanks(const std::uint32_t* keys, int windowKeys, int centres, const std::uint32_t* windowRanks,
                       std::uint32_t* ranks) {
    addCentreRanksOf(keys, windowKeys, centres, windowRanks, ranks);
}

// smaller[a] = how many of keys[0 .. count - 1] are less than keys[a]; both
// arrays have room for kMedianCountPadding keys past count.
void countSmallerKeys(const std::uint32_t* keys, int count, std::uint32_t* smaller) {
    static_assert(kKeyWidth <= kMedianCountPadding, "a block's last vector may pass count by all but one key");
    inBlocks<kKeyWidth>(count,
                        [&](auto steps, int first) { countKeyBlock<decltype(steps)::value>(keys, count, first, smaller); });
}

#if !LISSELMARK_LEVEL_AVX512

unsigned searchOrderedKeys(const OrderedKeys<std::uint16_t>& keys, const double* halves, unsigned searching,
                           std::uint16_t* results) {
    return searchInOrderSideBySide<1>(&keys, halves, searching, results);
}

unsigned searchOrderedPair(const OrderedKeys<std::uint16_t>* keys, const double* halves, unsigned searching,
                           std::uint16_t* results) {
    return searchInOrderSideBySide<2>(keys, halves, searching, results);
}

#endif

}  // namespace lisselmark::LISSELMARK_LEVEL
