// How the weighted mean's integer vector kernels read samples and finish
// their outputs; included only by sources compiled per vector level, so
// everything here lives in the level's namespace and is always inlined.
#ifndef LISSELMARK_ESTIMATORS_MEAN_MEAN_LANE_SAMPLES_H
#define LISSELMARK_ESTIMATORS_MEAN_MEAN_LANE_SAMPLES_H

#include <cstdint>
#include <type_traits>

#include "estimators/mean/mean_lane_plane.h"
#include "estimators/output_limits.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

// A sample as the walk reads it: above peak as peak, unless the caller knows
// no sample exceeds it.
template <bool Clamp, class Sample>
[[gnu::always_inline]] inline unsigned readSample(const Sample* p, unsigned peak) {
    const unsigned value = *p;
    if constexpr (Clamp)
        return value < peak ? value : peak;
    else
        return value;
}

// kLanes consecutive samples as the walk reads them, one per lane, taken
// from whole words with shifts: table lookups already keep the load units
// busy, so the samples are not loaded one by one.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "sample l of a word is the l-th from its low end");
template <bool Clamp, class Sample>
[[gnu::always_inline]] inline void readLaneSamples(const Sample* p, unsigned peak, unsigned (&out)[kLanes]) {
    constexpr int kBytes = kLanes * static_cast<int>(sizeof(Sample));
    constexpr int kWordBytes = kBytes < 8 ? kBytes : 8;
    using Word = std::conditional_t<kWordBytes == 8, std::uint64_t,
                                    std::conditional_t<kWordBytes == 4, std::uint32_t, std::uint16_t>>;
    constexpr int kPerWord = kWordBytes / static_cast<int>(sizeof(Sample));
    constexpr unsigned kSampleMask = sizeof(Sample) == 1 ? 0xFFu : 0xFFFFu;
    for (int w = 0; w < kLanes / kPerWord; ++w) {
        Word word;
        __builtin_memcpy(&word, p + w * kPerWord, sizeof word);
        for (int l = 0; l < kPerWord; ++l) {
            const unsigned value = static_cast<unsigned>(word >> (8 * sizeof(Sample) * l)) & kSampleMask;
            out[w * kPerWord + l] = Clamp && value > peak ? peak : value;
        }
    }
}

// kLanes samples as the walk reads them: above peak as peak, unless the
// caller knows no sample exceeds it.
template <bool Clamp, class Sample>
[[gnu::always_inline]] inline Ints readSamples(const Sample* p, Ints peak) {
    if constexpr (Clamp)
        return minUnsigned(loadSamples(p), peak);
    else
        return loadSamples(p);
}

// The outputs x to x + kLanes - 1 of row y: acc / weightSum + 0.5 truncated
// where the weight sum reaches the floor and the rounded quotient is an
// int32; the source sample unchanged elsewhere.
template <class Sample>
[[gnu::always_inline]] inline void storeMeans(const mean_lanes::LanePlane<Sample>& p, int x, int y, Doubles acc,
                                              Doubles weightSum) {
    const Doubles rounded = acc / weightSum + splat(0.5);
    const Mask keep = both(greaterEqual(weightSum, splat(kWeightSumFloor)),
                           both(greater(rounded, splat(kRoundedInt32Low)), less(rounded, splat(kRoundedInt32High))));
    const Ints source = loadSamples(p.src + y * p.srcStride + x);
    storeSamples(p.dst + y * p.dstStride + x, select(keep, truncateToInts(rounded), source));
}

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
