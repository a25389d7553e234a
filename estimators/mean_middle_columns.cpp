// The weighted mean of a plane, compiled once per vector level: the middle
// column stretch kLanes output samples per vector, the border columns with
// the scalar walk.
//
// Each lane runs the scalar walk's sequence for its own output sample: the
// same taps in the same order, the weight as the same product of a spatial
// and an intensity entry, one fused multiply-add per tap for the weighted
// sum, the weight sum added in visiting order, then the same division,
// rounding, floor test and fallback. The output is therefore bit-identical
// to the scalar walk.
//
// Everything here lives in the level's namespace or has internal linkage;
// the walk is instantiated with an estimator type of this file's own, and
// no other inline function of a shared header is called without being
// always inlined. So no code built with this level's instructions can stand
// in for baseline code elsewhere.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "estimators/mean_estimator.h"
#include "estimators/mean_kernels.h"
#include "estimators/mean_lane_plane.h"
#include "estimators/mean_middle_stretch.h"
#include "estimators/output_limits.h"
#include "estimators/plane_walk.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

// d2 weights kept for reuse: all of the first half of the window up to d = 15.
constexpr int kKeptTaps = 128;

using mean_lanes::IndexForm;
template <class Sample>
using Plane = mean_lanes::LanePlane<Sample>;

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

// Output samples x to x + kLanes * Vectors - 1 of row y, whose windows span
// all d columns and the window rows iBegin to iEnd - 1. Several vectors
// interleave so that their accumulator chains overlap.
template <class Sample, IndexForm Form, int Vectors, int FixedD, bool Clamp>
void meanGroup(const Plane<Sample>& p, int x, int y, int iBegin, int iEnd) {
    const int d = FixedD ? FixedD : p.diameter;
    const int r = d / 2;
    const Ints peak = splatInt(p.peak);
    const unsigned peakBound = static_cast<unsigned>(p.peak);

    // The intensity lookups need no index arithmetic: the table is
    // symmetric, so entry c - n is entry n - c, that is base[n] with base =
    // centre entry - c; likewise base[2n] or base[n + m] with base = centre
    // entry - 2c. Centres are read as the walk reads them.
    const double* base[Vectors][kLanes];
    const Sample* centreRow = p.ref + y * p.refStride + x;
    for (int v = 0; v < Vectors; ++v)
        for (int l = 0; l < kLanes; ++l) {
            const int c = static_cast<int>(readSample<true>(centreRow + kLanes * v + l, peakBound));
            base[v][l] = p.diffCentre - (Form == IndexForm::Plain ? c : c + c);
        }
    Doubles acc[Vectors], weightSum[Vectors];
    for (int v = 0; v < Vectors; ++v) acc[v] = weightSum[v] = zeros();

    // With d2 on a full window, tap t and tap d * d - 1 - t are mirrored
    // partners: the same two samples, the same spatial entry (the table is
    // point-symmetric), hence the same weight. The first half's weights are
    // kept and the second half reads them back.
    constexpr int kKept = Form == IndexForm::Mirrored ? kKeptTaps : 1;
    Doubles kept[kKept][Vectors];
    const int lastTap = d * d - 1;
    int tap = iBegin * d;

    // Window row i, column j of lane 0 is at (x - r + j, y - r + i); its
    // mirrored partner at (x + r - j, y + r - i).
    const Sample* windowRow = p.src + (y - r + iBegin) * p.srcStride + (x - r);
    const Sample* mirrorRow = p.src + (y + r - iBegin) * p.srcStride + (x + r);
    const double* spatialRow = p.spatial + static_cast<std::ptrdiff_t>(iBegin) * d;
    for (int i = iBegin; i < iEnd; ++i) {
        for (int j = 0; j < d; ++j, ++tap) {
            const Sample* n = windowRow + j;
            const Sample* m = mirrorRow - j;
            const int partner = lastTap - tap;
            Doubles w[Vectors];
            if (Form == IndexForm::Mirrored && partner < tap && partner < kKept) {
                for (int v = 0; v < Vectors; ++v) w[v] = kept[partner][v];
            } else {
                const Doubles s = splat(spatialRow[j]);
                for (int v = 0; v < Vectors; ++v) {
                    unsigned index[kLanes];
                    readLaneSamples<Clamp>(n + kLanes * v, peakBound, index);
                    if constexpr (Form == IndexForm::Doubled) {
                        for (int l = 0; l < kLanes; ++l) index[l] += index[l];
                    } else if constexpr (Form == IndexForm::Mirrored) {
                        unsigned partner[kLanes];
                        readLaneSamples<Clamp>(m + kLanes * v, peakBound, partner);
                        for (int l = 0; l < kLanes; ++l) index[l] += partner[l];
                    }
                    w[v] = s * lookupEach(base[v], index);
                    if (Form == IndexForm::Mirrored && tap < kKept) kept[tap][v] = w[v];
                }
            }
            for (int v = 0; v < Vectors; ++v) {
                acc[v] = mulAdd(w[v], toDoubles(readSamples<Clamp>(n + kLanes * v, peak)), acc[v]);
                weightSum[v] = weightSum[v] + w[v];
            }
        }
        windowRow += p.srcStride;
        mirrorRow -= p.srcStride;
        spatialRow += d;
    }

    // acc / wsum + 0.5 truncated where the weight sum reaches the floor and
    // the rounded quotient is an int32; the source sample unchanged elsewhere.
    for (int v = 0; v < Vectors; ++v) {
        const int column = x + kLanes * v;
        const Doubles rounded = acc[v] / weightSum[v] + splat(0.5);
        const Mask keep =
            both(greaterEqual(weightSum[v], splat(kWeightSumFloor)),
                 both(greater(rounded, splat(kRoundedInt32Low)), less(rounded, splat(kRoundedInt32High))));
        const Ints source = loadSamples(p.src + y * p.srcStride + column);
        storeSamples(p.dst + y * p.dstStride + column, select(keep, truncateToInts(rounded), source));
    }
}

// The middle column stretch of row y, two vectors at a time.
template <class Sample, IndexForm Form, int FixedD, bool Clamp>
void meanMiddleColumnsOf(const Plane<Sample>& p, int y, int iBegin, int iEnd) {
    const int r = p.diameter / 2;
    coverMiddleStretch(r, p.width - r, [&](auto vectors, int x) {
        meanGroup<Sample, Form, decltype(vectors)::value, FixedD, Clamp>(p, x, y, iBegin, iEnd);
    });
}

// The common diameters get a window whose size the compiler knows.
template <class Sample, IndexForm Form, bool Clamp>
void meanMiddleColumns(const Plane<Sample>& p, int y, int iBegin, int iEnd) {
    switch (p.diameter) {
    case 3: return meanMiddleColumnsOf<Sample, Form, 3, Clamp>(p, y, iBegin, iEnd);
    case 5: return meanMiddleColumnsOf<Sample, Form, 5, Clamp>(p, y, iBegin, iEnd);
    case 7: return meanMiddleColumnsOf<Sample, Form, 7, Clamp>(p, y, iBegin, iEnd);
    case 9: return meanMiddleColumnsOf<Sample, Form, 9, Clamp>(p, y, iBegin, iEnd);
    default: return meanMiddleColumnsOf<Sample, Form, 0, Clamp>(p, y, iBegin, iEnd);
    }
}

// Gives this level's walk a type of its own.
struct ThisLevel {};

template <class Sample, bool D2, bool Clamp>
void meanPlane(const PlaneJob<Sample>& job) {
    const Plane<Sample> p{job.source.data,      job.source.stride,      job.reference.data,   job.reference.stride,
                          job.destination.data, job.destination.stride, job.source.width,     job.source.height,
                          job.weights.spatial,  job.weights.diffCentre, job.weights.diameter, job.peak};
    const int d = p.diameter;
    const int r = d / 2;
    for (int y = 0; y < p.height; ++y) {
        // Window rows that fall outside the plane at its top and bottom.
        const int iBegin = y < r ? r - y : 0;
        const int iEnd = y + r > p.height - 1 ? d - (y + r - (p.height - 1)) : d;
        if (iBegin == 0 && iEnd == d)
            meanMiddleColumns<Sample, D2 ? IndexForm::Mirrored : IndexForm::Plain, Clamp>(p, y, iBegin, iEnd);
        else
            meanMiddleColumns<Sample, D2 ? IndexForm::Doubled : IndexForm::Plain, Clamp>(p, y, iBegin, iEnd);
    }
    using Estimator = BasicMeanEstimator<ThisLevel>;
    Estimator estimator(EstimatorSettings{0, job.peak});
    PlaneWalk<Sample, D2, Estimator> walk(job, estimator);
    walk.runColumns(0, r);
    walk.runColumns(p.width - r, p.width);
}

}  // namespace

extern const MeanKernels meanKernels;
const MeanKernels meanKernels = {
    kLanes,
    {&meanPlane<std::uint8_t, false, false>, &meanPlane<std::uint8_t, true, false>},
    {&meanPlane<std::uint16_t, false, false>, &meanPlane<std::uint16_t, true, false>},
    {&meanPlane<std::uint16_t, false, true>, &meanPlane<std::uint16_t, true, true>},
};

}  // namespace lisselmark::LISSELMARK_LEVEL
