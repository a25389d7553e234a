// The deeper-sample medians' ranks slid down a row, for 16-bit values and
// the float medians' 32-bit keys alike, and the window's centres' ranks
// added after them; compiled once per level, in the compiler's generic
// vectors as wide as the level's.

#include <cstdint>

#include "estimators/median/median_level_kernels.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

// Keys in lanes of the compiler's generic vectors, as many as the level's
// widest vector holds (wider ones are split into pieces that are slow).
constexpr int kSlideBytes = kGenericVectorBytes;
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

}  // namespace lisselmark::LISSELMARK_LEVEL
