// The bins of the deeper medians' histograms, compiled once per level in the
// compiler's generic vectors: each 16-bit value's bin is the number of
// values below it, so that equal values share a bin and the bins order as
// the values do (a value held k times leaves k - 1 empty bins above it,
// which add +0.0 to a search). No sorting and no stable order are needed.
// The counts of a window's values slide down a row as the window does: a
// kept value loses the dropped row's values below it and gains the new
// row's; only the new row's values are counted against all.

#include <cstdint>

#include "estimators/median/rank_blocks.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

constexpr int kWidth = kGenericVectorBytes / 2;
using Words = std::uint16_t __attribute__((vector_size(kGenericVectorBytes)));
using Bytes = std::uint8_t __attribute__((vector_size(kGenericVectorBytes / 2)));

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
    Words step[Steps], counts[Steps];
    for (int s = 0; s < Steps; ++s) {
        load(step[s], values + first + s * kWidth);
        counts[s] = Words{};
    }
    for (int b = 0; b < count; ++b) {
        const Words value = Words{} + values[b];
        for (int s = 0; s < Steps; ++s) counts[s] -= reinterpret_cast<Words>(value < step[s]);
    }
    for (int s = 0; s < Steps; ++s) store(below + first + s * kWidth, counts[s]);
}

}  // namespace

void countValuesBelow(const std::uint16_t* values, int count, std::uint16_t* below) {
    static_assert(kWidth <= kCountPadding, "a block's last vector may pass count by all but one value");
    inBlocks<kWidth>(count,
                     [&](auto steps, int first) { countBlock<decltype(steps)::value>(values, count, first, below); });
}

void slideValuesBelow(const std::uint16_t* values, int width, int rows, const std::uint16_t* dropped,
                      std::uint16_t* windowBelow) {
    const int kept = (rows - 1) * width;
    const std::uint16_t* added = values + kept;
    // A vector of kept values at a time, its counts moved up by a row (each
    // vector reads above what the ones before it wrote).
    for (int a = 0; a < kept; a += kWidth) {
        Words value, count;
        load(value, values + a);
        load(count, windowBelow + a + width);
        for (int b = 0; b < width; ++b) {
            count += reinterpret_cast<Words>((Words{} + dropped[b]) < value);  // -1 where it holds
            count -= reinterpret_cast<Words>((Words{} + added[b]) < value);
        }
        store(windowBelow + a, count);
    }
    for (int first = 0; first < width; first += kWidth) {
        Words value, count = {};
        load(value, added + first);
        for (int b = 0; b < kept + width; ++b) count -= reinterpret_cast<Words>((Words{} + values[b]) < value);
        store(windowBelow + kept + first, count);
    }
}

void binsFromCounts(const std::uint16_t* values, int windowKeys, int centres, const std::uint16_t* windowBelow,
                    std::uint8_t* bins) {
    const std::uint16_t* centre = values + windowKeys;
    // Each window value gains the centres below it.
    for (int a = 0; a < windowKeys; a += kWidth) {
        Words value, count;
        load(value, values + a);
        load(count, windowBelow + a);
        for (int c = 0; c < centres; ++c) count -= reinterpret_cast<Words>((Words{} + centre[c]) < value);
        store(bins + a, __builtin_convertvector(count, Bytes));
    }
    // A centre's bin: every value below it, the centres' too.
    Words lanes;
    for (int l = 0; l < kWidth; ++l) lanes[l] = static_cast<std::uint16_t>(l);
    for (int c = 0; c < centres; ++c) {
        const Words value = Words{} + centre[c];
        Words count = {};
        for (int a = 0; a < windowKeys; a += kWidth) {
            // A named 16-bit scalar: the sanitizers' checks make a cast's
            // result an int, which a vector of 16-bit lanes refuses.
            const std::uint16_t left = static_cast<std::uint16_t>(windowKeys - a);
            const Words inside = reinterpret_cast<Words>(lanes < left);
            Words window;
            load(window, values + a);
            count -= reinterpret_cast<Words>(window < value) & inside;
        }
        int below = 0;
        for (int l = 0; l < kWidth; ++l) below += count[l];
        for (int b = 0; b < centres; ++b) below += centre[b] < centre[c];
        bins[windowKeys + c] = static_cast<std::uint8_t>(below);
    }
}

}  // namespace lisselmark::LISSELMARK_LEVEL
