// The weighted mean of a float plane's middle column stretch, compiled once
// per vector level, kLanes output samples per vector; the caller walks the
// border columns.
//
// Each lane runs the scalar walk's sequence for its own output sample: the
// same taps in the same order; the difference formed in double in the same
// order, scaled by 65535, limited to the table and rounded half away from
// zero (as a distance from the symmetric table's centre, as the walk does);
// the weight as the same product; one fused multiply-add per tap; the weight
// sum in visiting order; then the same division, rounding to float, floor
// test and fallback. A tap whose sample (or mirrored partner) is not finite
// must leave both sums exactly as they were: its weight becomes +0 and its
// sample -0, and fma(+0, -0, a) is a for every a, -0 included. The output is
// therefore bit-identical to the walk.
//
// With d2 on a full window, where every difference of three samples is
// exact (no two nonzero magnitudes of the planes are 2^27 apart), tap t and
// its mirrored partner have the same difference, so the same weight: the
// first half's weights are kept and the second half reads them back.
// Planes that are their own centres go to meanFloatSharedWeights when d2 is
// off.
//
// Everything here lives in the level's namespace or has internal linkage,
// and no inline function of a shared header is called without being always
// inlined.

#include <cstddef>
#include <cstdint>

#include "estimators/mean/mean_float_lanes.h"
#include "estimators/mean/mean_float_shared_weights.h"
#include "estimators/mean/mean_kernels.h"
#include "estimators/mean/mean_middle_stretch.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

// d2 weights kept for reuse: all of the first half of the window up to d = 15.
constexpr int kKeptTaps = 128;

using float_mean::finite;
using float_mean::Plane;

// How a kernel may treat a plane's samples.
enum class Samples {
    Any,     // some are not finite: a mask per tap
    Finite,  // every one finite
    Narrow,  // finite, and every difference of three is exact
};

// Output samples x to x + kLanes * Vectors - 1 of row y, whose windows span
// all d columns and the window rows iBegin to iEnd - 1. Several vectors
// interleave so that their accumulator chains overlap.
template <IndexForm Form, int Vectors, int FixedD, Samples Kind>
void meanGroup(const Plane& p, int x, int y, int iBegin, int iEnd) {
    constexpr bool kCheckFinite = Kind == Samples::Any;
    const int d = FixedD ? FixedD : p.diameter;
    const int r = d / 2;
    // The table's half range: peak, or 2 * peak for the d2 forms.
    const Doubles limit = splat(Form == IndexForm::Plain ? p.peak : 2.0 * p.peak);
    Doubles c[Vectors], twiceC[Vectors], acc[Vectors], weightSum[Vectors];
    Mask centreFinite[Vectors];
    for (int v = 0; v < Vectors; ++v) {
        c[v] = loadFloats(p.ref + y * p.refStride + x + kLanes * v);
        twiceC[v] = c[v] + c[v];  // exact
        centreFinite[v] = finite(c[v]);
        acc[v] = weightSum[v] = zeros();
    }

    constexpr bool kSharePartners = Form == IndexForm::Mirrored && Kind == Samples::Narrow;
    constexpr int kKept = kSharePartners ? kKeptTaps : 1;
    Doubles kept[kKept][Vectors];
    const int lastTap = d * d - 1;
    int tap = iBegin * d;

    const float* windowRow = p.src + (y - r + iBegin) * p.srcStride + (x - r);
    const float* mirrorRow = p.src + (y + r - iBegin) * p.srcStride + (x + r);
    const double* spatialRow = p.spatial + static_cast<std::ptrdiff_t>(iBegin) * d;
    for (int i = iBegin; i < iEnd; ++i) {
        for (int j = 0; j < d; ++j, ++tap) {
            const int partner = lastTap - tap;
            if (kSharePartners && partner < tap && partner < kKept) {
                for (int v = 0; v < Vectors; ++v) {
                    acc[v] = mulAdd(kept[partner][v], loadFloats(windowRow + j + kLanes * v), acc[v]);
                    weightSum[v] = weightSum[v] + kept[partner][v];
                }
                continue;
            }
            const Doubles s = splat(spatialRow[j]);
            for (int v = 0; v < Vectors; ++v) {
                const Doubles n = loadFloats(windowRow + j + kLanes * v);
                const Doubles m = Form == IndexForm::Mirrored ? loadFloats(mirrorRow - j + kLanes * v) : n;
                Doubles delta = float_mean::difference<Form>(c[v], twiceC[v], n, m);
                Mask usable = centreFinite[v];
                if constexpr (kCheckFinite && Form == IndexForm::Mirrored) usable = both(usable, finite(m));
                if constexpr (kCheckFinite) {
                    usable = both(usable, finite(n));
                    delta = select(usable, delta, zeros());  // a safe index; the weight is dropped
                }
                Doubles w = s * lookup(p.diffCentre, float_mean::tableDistance(delta, limit));
                if constexpr (kCheckFinite) {
                    w = select(usable, w, zeros());
                    acc[v] = mulAdd(w, select(usable, n, splat(-0.0)), acc[v]);
                } else {
                    acc[v] = mulAdd(w, n, acc[v]);
                }
                weightSum[v] = weightSum[v] + w;
                if (kSharePartners && tap < kKept) kept[tap][v] = w;
            }
        }
        windowRow += p.srcStride;
        mirrorRow -= p.srcStride;
        spatialRow += d;
    }
    for (int v = 0; v < Vectors; ++v)
        float_mean::storeMeans(p, x + kLanes * v, y, acc[v], weightSum[v], centreFinite[v]);
}

// meanGroup for planes whose samples are all finite, with the window's size
// known: the group's table indices are formed first and stored, then looked
// up from memory, which costs less than moving each index out of its vector
// lane.
template <IndexForm Form, int Vectors, int D, bool SharePartners>
void meanGroupStored(const Plane& p, int x, int y, int iBegin, int iEnd) {
    constexpr int r = D / 2;
    constexpr int kLastTap = D * D - 1;
    const Doubles limit = splat(Form == IndexForm::Plain ? p.peak : 2.0 * p.peak);
    const auto shared = [](int tap) { return SharePartners && kLastTap - tap < tap; };
    alignas(64) std::int32_t index[D * D][Vectors][kLanes];
    {
        Doubles c[Vectors], twiceC[Vectors];
        for (int v = 0; v < Vectors; ++v) {
            c[v] = loadFloats(p.ref + y * p.refStride + x + kLanes * v);
            twiceC[v] = c[v] + c[v];  // exact
        }
        const float* windowRow = p.src + (y - r + iBegin) * p.srcStride + (x - r);
        const float* mirrorRow = p.src + (y + r - iBegin) * p.srcStride + (x + r);
        for (int i = iBegin; i < iEnd; ++i, windowRow += p.srcStride, mirrorRow -= p.srcStride)
            for (int j = 0; j < D; ++j) {
                if (shared(i * D + j)) continue;
                for (int v = 0; v < Vectors; ++v) {
                    const Doubles n = loadFloats(windowRow + j + kLanes * v);
                    const Doubles m = Form == IndexForm::Mirrored ? loadFloats(mirrorRow - j + kLanes * v) : n;
                    const Doubles delta = float_mean::difference<Form>(c[v], twiceC[v], n, m);
                    storeInts(index[i * D + j][v], float_mean::tableDistance(delta, limit));
                }
            }
    }
    Doubles acc[Vectors], weightSum[Vectors];
    for (int v = 0; v < Vectors; ++v) acc[v] = weightSum[v] = zeros();
    Doubles kept[SharePartners ? D * D / 2 + 1 : 1][Vectors];
    const float* windowRow = p.src + (y - r + iBegin) * p.srcStride + (x - r);
    for (int i = iBegin; i < iEnd; ++i, windowRow += p.srcStride)
        for (int j = 0; j < D; ++j) {
            const int tap = i * D + j;
            const Doubles s = splat(p.spatial[tap]);
            for (int v = 0; v < Vectors; ++v) {
                Doubles w;
                if (shared(tap)) {
                    w = kept[kLastTap - tap][v];
                } else {
                    w = s * lookupStored(p.diffCentre, index[tap][v]);
                    if (SharePartners && tap <= D * D / 2) kept[tap][v] = w;
                }
                acc[v] = mulAdd(w, loadFloats(windowRow + j + kLanes * v), acc[v]);
                weightSum[v] = weightSum[v] + w;
            }
        }
    for (int v = 0; v < Vectors; ++v) {
        const Doubles c = loadFloats(p.ref + y * p.refStride + x + kLanes * v);
        float_mean::storeMeans(p, x + kLanes * v, y, acc[v], weightSum[v], finite(c));
    }
}

// The middle column stretch of row y, two vectors at a time.
template <IndexForm Form, int FixedD, Samples Kind>
void meanMiddleColumnsOf(const Plane& p, int y, int iBegin, int iEnd) {
    const int r = p.diameter / 2;
    coverMiddleStretch(r, p.width - r, [&](auto vectors, int x) {
        constexpr int kVectors = decltype(vectors)::value;
        if constexpr (Kind != Samples::Any && FixedD != 0)
            meanGroupStored<Form, kVectors, FixedD, Form == IndexForm::Mirrored && Kind == Samples::Narrow>(
                p, x, y, iBegin, iEnd);
        else
            meanGroup<Form, kVectors, FixedD, Kind>(p, x, y, iBegin, iEnd);
    });
}

// The common diameters get a window whose size the compiler knows.
template <IndexForm Form, Samples Kind>
void meanMiddleColumns(const Plane& p, int y, int iBegin, int iEnd) {
    switch (p.diameter) {
    case 3: return meanMiddleColumnsOf<Form, 3, Kind>(p, y, iBegin, iEnd);
    case 5: return meanMiddleColumnsOf<Form, 5, Kind>(p, y, iBegin, iEnd);
    case 7: return meanMiddleColumnsOf<Form, 7, Kind>(p, y, iBegin, iEnd);
    case 9: return meanMiddleColumnsOf<Form, 9, Kind>(p, y, iBegin, iEnd);
    default: return meanMiddleColumnsOf<Form, 0, Kind>(p, y, iBegin, iEnd);
    }
}

template <bool D2, Samples Kind>
void meanRows(const Plane& p) {
    const int d = p.diameter;
    const int r = d / 2;
    for (int y = 0; y < p.height; ++y) {
        // Window rows that fall outside the plane at its top and bottom.
        const int iBegin = y < r ? r - y : 0;
        const int iEnd = y + r > p.height - 1 ? d - (y + r - (p.height - 1)) : d;
        if (!D2)
            meanMiddleColumns<IndexForm::Plain, Kind>(p, y, iBegin, iEnd);
        else if (iBegin == 0 && iEnd == d)
            meanMiddleColumns<IndexForm::Mirrored, Kind>(p, y, iBegin, iEnd);
        else
            meanMiddleColumns<IndexForm::Doubled, Kind>(p, y, iBegin, iEnd);
    }
}

// The magnitudes of a plane's samples, as far as the kernels care.
struct Magnitudes {
    bool allFinite = true;
    double largest = 0.0;
    double smallestNonzero = __builtin_inf();

    // Nonzero magnitudes less than 2^27 apart lie less than 28 binades
    // apart: every sum of three samples, one of them doubled, then needs at
    // most 24 + 27 + 2 bits and is exact in double.
    bool narrow() const { return allFinite && largest < smallestNonzero * 134217728.0; }
};

// Adds a plane (at least kLanes wide) to what `m` found so far.
void addMagnitudes(const float* data, std::ptrdiff_t stride, int width, int height, Magnitudes& m) {
    const Doubles infinity = splat(__builtin_inf());
    Doubles largest = splat(m.largest), smallest = splat(m.smallestNonzero);
    unsigned special = 0;
    for (int y = 0; y < height; ++y) {
        const float* row = data + y * stride;
        for (int x = 0;; x += kLanes) {
            x = x < width - kLanes ? x : width - kLanes;  // the last vector overlaps the one before
            const Doubles v = magnitude(loadFloats(row + x));
            special |= ~laneBits(less(v, infinity));
            largest = select(greater(v, largest), v, largest);
            smallest = select(both(less(v, smallest), notEqual(v, zeros())), v, smallest);
            if (x == width - kLanes) break;
        }
    }
    m.allFinite = m.allFinite && (special & ((1u << kLanes) - 1)) == 0;
    for (int l = 0; l < kLanes; ++l) {
        m.largest = laneOf(largest, l) > m.largest ? laneOf(largest, l) : m.largest;
        m.smallestNonzero = laneOf(smallest, l) < m.smallestNonzero ? laneOf(smallest, l) : m.smallestNonzero;
    }
}

template <bool D2>
void meanFloatMiddle(const PlaneJob<float>& job) {
    const Plane p{job.source.data,      job.source.stride,      job.reference.data,   job.reference.stride,
                  job.destination.data, job.destination.stride, job.source.width,     job.source.height,
                  job.weights.spatial,  job.weights.diffCentre, job.weights.diameter, job.peak};
    const bool ownCentres = p.ref == p.src && p.refStride == p.srcStride;
    Magnitudes magnitudes;
    addMagnitudes(p.src, p.srcStride, p.width, p.height, magnitudes);
    if (!ownCentres) addMagnitudes(p.ref, p.refStride, p.width, p.height, magnitudes);
    // Samples that are not finite need a mask per tap, which most planes
    // can do without.
    if (!magnitudes.allFinite)
        meanRows<D2, Samples::Any>(p);
    else if (!D2 && ownCentres && meanFloatSharedWeights(p))
        return;
    else if (D2 && magnitudes.narrow())
        meanRows<D2, Samples::Narrow>(p);
    else
        meanRows<D2, Samples::Finite>(p);
}

}  // namespace

template <bool D2>
void meanFloatMiddleInLanes(const PlaneJob<float>& job) {
    meanFloatMiddle<D2>(job);
}

template void meanFloatMiddleInLanes<false>(const PlaneJob<float>&);
template void meanFloatMiddleInLanes<true>(const PlaneJob<float>&);

}  // namespace lisselmark::LISSELMARK_LEVEL
