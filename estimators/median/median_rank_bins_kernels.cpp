// The bins of the ranked medians' histograms, compiled once per level in the
// compiler's generic vectors: each value's bin is the number of values below
// it, so that equal values share a bin and the bins order as the values do
// (a value held k times leaves k - 1 empty bins above it, which add +0.0 to
// a search). No sorting and no stable order are needed. The counts of a
// window's values slide down a row as the window does: a kept value loses
// the dropped row's values below it and gains the new row's; only the new
// row's values are counted against all. For 16-bit values and the float
// medians' 32-bit keys alike. 16-bit values that span fewer values than
// there are bins need no counting: their bins are their distances from the
// lowest.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "estimators/median/rank_blocks.h"
#include "platform/vector.h"
#include "platform/vector_shuffle.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

// (A vector attribute cannot take a template's type, so one per key type.)
template <class Key>
struct KeyVector;
template <>
struct KeyVector<std::uint16_t> {
    using type = std::uint16_t __attribute__((vector_size(kGenericVectorBytes)));
    using lowBytes = std::uint8_t __attribute__((vector_size(kGenericVectorBytes / 2)));
    using flipped = std::int16_t __attribute__((vector_size(kGenericVectorBytes)));
};
template <>
struct KeyVector<std::uint32_t> {
    using type = std::uint32_t __attribute__((vector_size(kGenericVectorBytes)));
    using lowBytes = std::uint8_t __attribute__((vector_size(kGenericVectorBytes / 4)));
    using flipped = std::int32_t __attribute__((vector_size(kGenericVectorBytes)));
};
template <class Key>
using Keys = typename KeyVector<Key>::type;
template <class Key>
constexpr int kWidth = kGenericVectorBytes / sizeof(Key);
using AllBytes = std::uint8_t __attribute__((vector_size(kGenericVectorBytes)));

// The low byte of each lane of `from` (counts below 256), stored: picked
// by a shuffle, which every level compiles to a few steps (a conversion
// to bytes compiles to moves lane by lane at some).
template <class Key, int... Index>
[[gnu::always_inline]] inline void storeLowBytes(std::uint8_t* to, const Keys<Key>& from,
                                                 std::integer_sequence<int, Index...>) {
    const AllBytes bytes = reinterpret_cast<AllBytes>(from);
    typename KeyVector<Key>::lowBytes low;
    shuffleLanes<(Index * static_cast<int>(sizeof(Key)))...>(low, bytes);
    __builtin_memcpy(to, &low, sizeof low);
}

// Keys with their top bit flipped, as signed numbers: they compare as the
// keys do, in one step at every level (unsigned comparisons take two
// without AVX-512).
template <class Key>
using Flipped = typename KeyVector<Key>::flipped;
template <class Key>
[[gnu::always_inline]] inline auto flippedKey(Key key) {
    using Signed = std::remove_reference_t<decltype(Flipped<Key>{}[0])>;
    return static_cast<Signed>(key ^ (Key{1} << (8 * sizeof(Key) - 1)));
}

// (Vectors are passed through memory: a function taking or returning one
// would change the baseline's calling convention.)
template <class Vector, class Value>
[[gnu::always_inline]] inline void load(Vector& to, const Value* from) {
    __builtin_memcpy(&to, from, sizeof to);
}
template <class Vector, class Value>
[[gnu::always_inline]] inline void store(Value* to, const Vector& from) {
    __builtin_memcpy(to, &from, sizeof from);
}

// Counts for Steps vectors of values from `first` every value below them.
template <int Steps>
void countBlock(const std::uint16_t* values, int count, int first, std::uint16_t* below) {
    using Lanes = Keys<std::uint16_t>;
    constexpr int kStep = kWidth<std::uint16_t>;
    Lanes step[Steps], counts[Steps];
    for (int s = 0; s < Steps; ++s) {
        load(step[s], values + first + s * kStep);
        counts[s] = Lanes{};
    }
    // All values less those at least as large: "at least" is one step at
    // every level (AVX2 compares unsigned numbers through their maximum).
    for (int s = 0; s < Steps; ++s) counts[s] = Lanes{} + static_cast<std::uint16_t>(count);
    for (int b = 0; b < count; ++b) {
        const Lanes value = Lanes{} + values[b];
        for (int s = 0; s < Steps; ++s) counts[s] += reinterpret_cast<Lanes>(value >= step[s]);  // -1 where it holds
    }
    for (int s = 0; s < Steps; ++s) store(below + first + s * kStep, counts[s]);
}

// Pack keys side by side as one wider number, and a vector of them (one
// type per size, as for KeyVector).
template <int Bytes>
struct PackWord;
template <>
struct PackWord<4> {
    using type = std::uint32_t;
    using vector = std::uint32_t __attribute__((vector_size(kGenericVectorBytes)));
};
template <>
struct PackWord<8> {
    using type = std::uint64_t;
    using vector = std::uint64_t __attribute__((vector_size(kGenericVectorBytes)));
};

// Lane i / Pack of `from` in lane i; the sum of lanes Pack i to Pack i +
// Pack - 1 in lane i (the lanes past a vector / Pack hold sums of no use).
template <int Pack, class Vector, int... Index>
[[gnu::always_inline]] inline void spreadLanes(Vector& to, const Vector& from, std::integer_sequence<int, Index...>) {
    shuffleLanes<(Index / Pack)...>(to, from);
}
template <int Pack, class Vector, int... Index>
[[gnu::always_inline]] inline void packSums(Vector& to, const Vector& from, std::integer_sequence<int, Index...>) {
    constexpr int kCount = sizeof...(Index);
    static_assert(Pack == 2 || Pack == 4, "pairs or fours");
    Vector first, second;
    shuffleLanes<(Pack * Index % kCount)...>(first, from);
    shuffleLanes<((Pack * Index + 1) % kCount)...>(second, from);
    to = first + second;
    if constexpr (Pack == 4) {
        Vector third, fourth;
        shuffleLanes<((Pack * Index + 2) % kCount)...>(third, from);
        shuffleLanes<((Pack * Index + 3) % kCount)...>(fourth, from);
        to += third + fourth;
    }
}

// below[i] = how many of keys[0 .. all - 1] are less than keys[first + i],
// for `count` keys that fill at most a vector / Pack (all a multiple of
// Pack), each counted against Pack keys at once: lanes Pack i to Pack i +
// Pack - 1 hold key i, and count the keys at places p, p + Pack, ... from
// each p below Pack.
template <int Pack, class Key>
void countInPacks(const Key* keys, int all, int first, Key* below) {
    using Lanes = Keys<Key>;
    using Word = typename PackWord<Pack * sizeof(Key)>::type;
    using Words = typename PackWord<Pack * sizeof(Key)>::vector;
    constexpr int kStep = kWidth<Key>;
    Lanes some;
    load(some, keys + first);
    const auto lanes = std::make_integer_sequence<int, kStep>{};
    Lanes value;
    spreadLanes<Pack>(value, some, lanes);
    const Key perLane = static_cast<Key>(all / Pack);  // (a Key: a checked division is an int)
    Lanes count = Lanes{} + perLane;
    for (int b = 0; b < all; b += Pack) {
        Word pack;
        __builtin_memcpy(&pack, keys + b, sizeof pack);
        const Lanes others = reinterpret_cast<Lanes>(Words{} + pack);  // keys[b + p] in lanes Pack i + p
        count += reinterpret_cast<Lanes>(others >= value);             // -1 where it holds
    }
    Lanes total;
    packSums<Pack>(total, count, lanes);
    store(below, total);
}

// countInPacks for `count` keys with the most keys to a pack that fits
// (Pack * sizeof(Key) at most 8 bytes); false where none does.
template <class Key>
bool countPacked(const Key* keys, int all, int first, int count, Key* below) {
    constexpr int kStep = kWidth<Key>;
    if constexpr (sizeof(Key) == 2) {
        if (4 * count <= kStep && all % 4 == 0) {
            countInPacks<4>(keys, all, first, below);
            return true;
        }
    }
    if (2 * count > kStep || all % 2 != 0) return false;
    countInPacks<2>(keys, all, first, below);
    return true;
}

template <class Key>
void slideBelowOf(const Key* values, int width, int rows, const Key* dropped, Key* windowBelow) {
    using Lanes = Keys<Key>;
    constexpr int kStep = kWidth<Key>;
    const int kept = (rows - 1) * width;
    const Key* added = values + kept;
    // A few vectors of kept values at a time, their counts moved up by a
    // row (each block reads above what the ones before it wrote), less the
    // dropped values below each and plus the added ones.
    inBlocks<kStep>(kept, [&](auto steps, int first) {
        constexpr int Steps = decltype(steps)::value;
        using Signed = Flipped<Key>;
        Signed value[Steps];
        Lanes count[Steps];
        const Signed top = Signed{} + flippedKey(Key{0});
        for (int s = 0; s < Steps; ++s) {
            Lanes keys;
            load(keys, values + first + s * kStep);
            value[s] = reinterpret_cast<Signed>(keys) ^ top;
            load(count[s], windowBelow + first + s * kStep + width);
        }
        for (int b = 0; b < width; ++b) {
            const Signed droppedKey = Signed{} + flippedKey(dropped[b]), addedKey = Signed{} + flippedKey(added[b]);
            for (int s = 0; s < Steps; ++s) {
                count[s] += reinterpret_cast<Lanes>(value[s] > droppedKey);  // -1 where it holds
                count[s] -= reinterpret_cast<Lanes>(value[s] > addedKey);
            }
        }
        for (int s = 0; s < Steps; ++s) store(windowBelow + first + s * kStep, count[s]);
    });
    if (countPacked(values, kept + width, kept, width, windowBelow + kept)) return;
    for (int first = 0; first < width; first += kStep) {
        Lanes value, count = Lanes{} + static_cast<Key>(kept + width);
        load(value, added + first);
        for (int b = 0; b < kept + width; ++b) count += reinterpret_cast<Lanes>((Lanes{} + values[b]) >= value);
        store(windowBelow + kept + first, count);
    }
}

template <class Key>
void binsFromCountsOf(const Key* values, int windowKeys, int centres, const Key* windowBelow, std::uint8_t* bins,
                      Key* valueOfBin) {
    using Lanes = Keys<Key>;
    constexpr int kStep = kWidth<Key>;
    const Key* centre = values + windowKeys;
    // Each window value gains the centres below it.
    using Signed = Flipped<Key>;
    const Signed top = Signed{} + flippedKey(Key{0});
    Signed centreKeys[kByteMedianGroup];
    for (int c = 0; c < centres; ++c) centreKeys[c] = Signed{} + flippedKey(centre[c]);
    for (int a = 0; a < windowKeys; a += kStep) {
        Lanes value, count;
        load(value, values + a);
        load(count, windowBelow + a);
        const Signed key = reinterpret_cast<Signed>(value) ^ top;
        for (int c = 0; c < centres; ++c) count -= reinterpret_cast<Lanes>(key > centreKeys[c]);  // -1 where it holds
        storeLowBytes<Key>(bins + a, count, std::make_integer_sequence<int, kStep>{});
        Key counts[kStep];
        store(counts, count);
        const int lanes = windowKeys - a < kStep ? windowKeys - a : kStep;
        for (int l = 0; l < lanes; ++l) valueOfBin[counts[l]] = values[a + l];
    }
    // The centres' bins, side by side in one vector: every value below
    // them, the centres' too.
    static_assert(kByteMedianGroup <= kStep, "the centres fill at most one vector");
    if (centres == 0) return;
    Key count[kStep];
    if (!countPacked(values, windowKeys + centres, windowKeys, centres, count)) {
        Lanes centreValues, counted = {};
        load(centreValues, centre);
        for (int b = 0; b < windowKeys + centres; ++b)
            counted -= reinterpret_cast<Lanes>((Lanes{} + values[b]) < centreValues);
        store(count, counted);
    }
    for (int c = 0; c < centres; ++c) {
        bins[windowKeys + c] = static_cast<std::uint8_t>(count[c]);
        valueOfBin[count[c]] = centre[c];
    }
}

// Lane-wise lower and higher of a and b.
template <class Lanes>
[[gnu::always_inline]] inline void lowerAndHigher(Lanes& low, Lanes& high, const Lanes& a, const Lanes& b) {
    low = a < b ? a : b;
    high = a < b ? b : a;
}

// Folds lanes Half apart onto each other, down to lane 0.
template <int Half, class Lanes, int... Index>
[[gnu::always_inline]] inline void foldLanes(Lanes& low, Lanes& high, std::integer_sequence<int, Index...> lanes) {
    if constexpr (Half >= 1) {
        constexpr int kCount = sizeof...(Index);
        Lanes lowFar, highFar, unused;
        shuffleLanes<((Index + Half) % kCount)...>(lowFar, low);
        shuffleLanes<((Index + Half) % kCount)...>(highFar, high);
        lowerAndHigher(low, unused, low, lowFar);
        lowerAndHigher(unused, high, high, highFar);
        foldLanes<Half / 2>(low, high, lanes);
    }
}

// The lowest and the highest of `count` values.
[[gnu::always_inline]] inline void valueSpan(const std::uint16_t* values, int count, int& lowest, int& highest) {
    using Lanes = Keys<std::uint16_t>;
    constexpr int kStep = kWidth<std::uint16_t>;
    const int whole = count / kStep * kStep;
    std::uint16_t low = 0xFFFF, high = 0;
    if (whole > 0) {
        Lanes lows, highs;
        load(lows, values);
        highs = lows;
        for (int a = kStep; a < whole; a += kStep) {
            Lanes value, unused;
            load(value, values + a);
            lowerAndHigher(lows, unused, value, lows);
            lowerAndHigher(unused, highs, value, highs);
        }
        foldLanes<kStep / 2>(lows, highs, std::make_integer_sequence<int, kStep>{});
        low = lows[0];
        high = highs[0];
    }
    for (int a = whole; a < count; ++a) {
        low = values[a] < low ? values[a] : low;
        high = values[a] > high ? values[a] : high;
    }
    lowest = low;
    highest = high;
}

}  // namespace

int binsFromLowest(const std::uint16_t* values, int count, std::uint8_t* bins, int* binCount) {
    using Lanes = Keys<std::uint16_t>;
    constexpr int kStep = kWidth<std::uint16_t>;
    int lowest = 0, highest = 0;
    valueSpan(values, count, lowest, highest);
    if (count == 0 || highest - lowest >= kRankedBins) return -1;
    const Lanes base = Lanes{} + static_cast<std::uint16_t>(lowest);
    const int whole = count / kStep * kStep;
    for (int a = 0; a < whole; a += kStep) {
        Lanes value;
        load(value, values + a);
        storeLowBytes<std::uint16_t>(bins + a, value - base, std::make_integer_sequence<int, kStep>{});
    }
    for (int a = whole; a < count; ++a) bins[a] = static_cast<std::uint8_t>(values[a] - lowest);
    *binCount = highest - lowest + 1;
    return lowest;
}

void countValuesBelow(const std::uint16_t* values, int count, std::uint16_t* below) {
    static_assert(kWidth<std::uint16_t> <= kCountPadding, "a block's last vector may pass count by all but one value");
    inBlocks<kWidth<std::uint16_t>>(
        count, [&](auto steps, int first) { countBlock<decltype(steps)::value>(values, count, first, below); });
}
void slideValuesBelow(const std::uint16_t* values, int width, int rows, const std::uint16_t* dropped,
                      std::uint16_t* windowBelow) {
    slideBelowOf(values, width, rows, dropped, windowBelow);
}
void binsFromCounts(const std::uint16_t* values, int windowKeys, int centres, const std::uint16_t* windowBelow,
                    std::uint8_t* bins, std::uint16_t* valueOfBin) {
    binsFromCountsOf(values, windowKeys, centres, windowBelow, bins, valueOfBin);
}
void slideKeysBelow(const std::uint32_t* keys, int width, int rows, const std::uint32_t* dropped,
                    std::uint32_t* windowBelow) {
    slideBelowOf(keys, width, rows, dropped, windowBelow);
}
void binsFromKeyCounts(const std::uint32_t* keys, int windowKeys, int centres, const std::uint32_t* windowBelow,
                       std::uint8_t* bins, std::uint32_t* keyOfBin) {
    binsFromCountsOf(keys, windowKeys, centres, windowBelow, bins, keyOfBin);
}

}  // namespace lisselmark::LISSELMARK_LEVEL
