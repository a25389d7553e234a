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

#include "estimators/mean/mean_estimator.h"
#include "estimators/mean/mean_kernels.h"
#include "estimators/mean/mean_lane_plane.h"
#include "estimators/mean/mean_lane_samples.h"
#include "estimators/mean/mean_middle_stretch.h"
#include "estimators/mean/mean_shared_weights.h"
#include "estimators/plane_walk.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

// d2 weights kept for reuse: all of the first half of the window up to d = 15.
constexpr int kKeptTaps = 128;

template <class Sample>
using Plane = mean_lanes::LanePlane<Sample>;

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
    // With 8-bit samples, where the level can, a vector whose differences
    // are all small takes its entries from copies held in registers: entry
    // |c - n|, |2c - 2n| or |2c - n - m|, the same entries as above. d2's
    // differences, doubled or summed, take the wide table from d = 5 on
    // (at d = 3 it measured slower).
    constexpr bool kWide = Form != IndexForm::Plain && FixedD != 3;
    constexpr bool kNear = (kWide ? kWideNearEntries : kNearEntries) > 0 && sizeof(Sample) == 1;
    using Near = std::conditional_t<kWide, WideNearTable, NearTable>;
    const Near near = [&]() -> Near {
        if constexpr (!kNear) return Near{};
        else if constexpr (kWide) return loadWideNearTable(p.diffCentre);
        else return loadNearTable(p.diffCentre);
    }();
    Ints centreKey[Vectors];
    for (int v = 0; v < Vectors; ++v) {
        const Ints c = readSamples<true>(centreRow + kLanes * v, peak);
        centreKey[v] = Form == IndexForm::Plain ? c : c + c;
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
                    Doubles entries;
                    Mask outside = maskOfLanes((1u << kLanes) - 1);
                    if constexpr (kNear) {
                        const Ints samples = readSamples<Clamp>(n + kLanes * v, peak);
                        Ints key = samples;
                        if constexpr (Form == IndexForm::Doubled)
                            key = samples + samples;
                        else if constexpr (Form == IndexForm::Mirrored)
                            key = samples + readSamples<Clamp>(m + kLanes * v, peak);
                        entries = lookupNear(near, centreKey[v], key, outside);
                    }
                    if (laneBits(outside) != 0) {
                        unsigned index[kLanes];
                        readLaneSamples<Clamp>(n + kLanes * v, peakBound, index);
                        if constexpr (Form == IndexForm::Doubled) {
                            for (int l = 0; l < kLanes; ++l) index[l] += index[l];
                        } else if constexpr (Form == IndexForm::Mirrored) {
                            unsigned partner[kLanes];
                            readLaneSamples<Clamp>(m + kLanes * v, peakBound, partner);
                            for (int l = 0; l < kLanes; ++l) index[l] += partner[l];
                        }
                        entries = lookupEach(base[v], index);
                    }
                    w[v] = s * entries;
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

    for (int v = 0; v < Vectors; ++v) storeMeans(p, x + kLanes * v, y, acc[v], weightSum[v]);
}

// Outputs xBegin to xEnd - 1 of row y (at least kLanes of them), two
// vectors at a time.
template <class Sample, IndexForm Form, int FixedD, bool Clamp>
void meanColumnsOf(const Plane<Sample>& p, int y, int iBegin, int iEnd, int xBegin, int xEnd) {
    coverMiddleStretch(xBegin, xEnd, [&](auto vectors, int x) {
        meanGroup<Sample, Form, decltype(vectors)::value, FixedD, Clamp>(p, x, y, iBegin, iEnd);
    });
}

// The common diameters get a window whose size the compiler knows.
template <class Sample, IndexForm Form, bool Clamp>
void meanColumns(const Plane<Sample>& p, int y, int iBegin, int iEnd, int xBegin, int xEnd) {
    switch (p.diameter) {
    case 3: return meanColumnsOf<Sample, Form, 3, Clamp>(p, y, iBegin, iEnd, xBegin, xEnd);
    case 5: return meanColumnsOf<Sample, Form, 5, Clamp>(p, y, iBegin, iEnd, xBegin, xEnd);
    case 7: return meanColumnsOf<Sample, Form, 7, Clamp>(p, y, iBegin, iEnd, xBegin, xEnd);
    case 9: return meanColumnsOf<Sample, Form, 9, Clamp>(p, y, iBegin, iEnd, xBegin, xEnd);
    default: return meanColumnsOf<Sample, Form, 0, Clamp>(p, y, iBegin, iEnd, xBegin, xEnd);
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
    // Without d2, a plane that is its own reference forms each pair's weight
    // once in its rows with full windows, all but r columns at either end.
    bool shared = false;
    if constexpr (!D2)
        shared = job.reference.data == job.source.data && job.reference.stride == job.source.stride &&
                 meanSharedWeightRows<Sample, Clamp>(p);
    for (int y = 0; y < p.height; ++y) {
        // Window rows that fall outside the plane at its top and bottom.
        const int iBegin = y < r ? r - y : 0;
        const int iEnd = y + r > p.height - 1 ? d - (y + r - (p.height - 1)) : d;
        if (iBegin == 0 && iEnd == d && shared) {
            meanColumns<Sample, IndexForm::Plain, Clamp>(p, y, iBegin, iEnd, r, r + kLanes);
            meanColumns<Sample, IndexForm::Plain, Clamp>(p, y, iBegin, iEnd, p.width - r - kLanes, p.width - r);
        } else if (iBegin == 0 && iEnd == d) {
            meanColumns<Sample, D2 ? IndexForm::Mirrored : IndexForm::Plain, Clamp>(p, y, iBegin, iEnd, r, p.width - r);
        } else {
            meanColumns<Sample, D2 ? IndexForm::Doubled : IndexForm::Plain, Clamp>(p, y, iBegin, iEnd, r, p.width - r);
        }
    }
    using Estimator = BasicMeanEstimator<ThisLevel>;
    Estimator estimator(EstimatorSettings{0, job.peak});
    PlaneWalk<Sample, D2, Estimator> walk(job, estimator);
    walk.runColumns(0, r);
    walk.runColumns(p.width - r, p.width);
}

}  // namespace

// The whole plane, the middle stretch in vectors.
template <class Sample, bool D2, bool Clamp>
void meanPlaneInLanes(const PlaneJob<Sample>& job) {
    meanPlane<Sample, D2, Clamp>(job);
}

#define LM_MEAN_PLANE(Sample, D2, Clamp) template void meanPlaneInLanes<Sample, D2, Clamp>(const PlaneJob<Sample>&);
LM_MEAN_PLANE(std::uint8_t, false, false)
LM_MEAN_PLANE(std::uint8_t, true, false)
LM_MEAN_PLANE(std::uint16_t, false, false)
LM_MEAN_PLANE(std::uint16_t, true, false)
LM_MEAN_PLANE(std::uint16_t, false, true)
LM_MEAN_PLANE(std::uint16_t, true, true)
#undef LM_MEAN_PLANE

}  // namespace lisselmark::LISSELMARK_LEVEL
