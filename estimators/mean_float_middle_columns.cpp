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
// Everything here lives in the level's namespace or has internal linkage,
// and no inline function of a shared header is called without being always
// inlined.

#include <cstddef>
#include <cstdint>

#include "estimators/float_samples.h"
#include "estimators/mean_kernels.h"
#include "estimators/mean_lane_plane.h"
#include "estimators/mean_middle_stretch.h"
#include "estimators/output_limits.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

// From here on a double rounds to an infinite float: FLT_MAX plus half its
// last step, 2^128 - 2^103.
constexpr double kFloatOverflow = 340282356779733661637539395458142568448.0;

using mean_lanes::IndexForm;
using Plane = mean_lanes::LanePlane<float>;

[[gnu::always_inline]] inline Mask finite(Doubles v) { return less(magnitude(v), splat(__builtin_inf())); }

// The distance from the table's centre of each lane's (finite) difference,
// as floatTableDistance forms it.
[[gnu::always_inline]] inline Ints tableDistance(Doubles delta, Doubles limit) {
    const Doubles scaled = minimum(magnitude(delta * splat(kFloatScale)), limit);
    return truncateToInts(scaled + splat(kJustBelowHalf));
}

// Output samples x to x + kLanes * Vectors - 1 of row y, whose windows span
// all d columns and the window rows iBegin to iEnd - 1. Several vectors
// interleave so that their accumulator chains overlap. Without
// `CheckFinite` the caller knows that every sample is finite.
template <IndexForm Form, int Vectors, int FixedD, bool CheckFinite>
void meanGroup(const Plane& p, int x, int y, int iBegin, int iEnd) {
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

    const float* windowRow = p.src + (y - r + iBegin) * p.srcStride + (x - r);
    const float* mirrorRow = p.src + (y + r - iBegin) * p.srcStride + (x + r);
    const double* spatialRow = p.spatial + static_cast<std::ptrdiff_t>(iBegin) * d;
    for (int i = iBegin; i < iEnd; ++i) {
        for (int j = 0; j < d; ++j) {
            const Doubles s = splat(spatialRow[j]);
            for (int v = 0; v < Vectors; ++v) {
                const Doubles n = loadFloats(windowRow + j + kLanes * v);
                Doubles delta;
                Mask usable = centreFinite[v];
                if constexpr (Form == IndexForm::Plain) {
                    delta = c[v] - n;
                } else if constexpr (Form == IndexForm::Doubled) {
                    const Doubles difference = c[v] - n;
                    delta = difference + difference;
                } else {
                    const Doubles m = loadFloats(mirrorRow - j + kLanes * v);
                    delta = (twiceC[v] - n) - m;
                    if constexpr (CheckFinite) usable = both(usable, finite(m));
                }
                if constexpr (CheckFinite) {
                    usable = both(usable, finite(n));
                    delta = select(usable, delta, zeros());  // a safe index; the weight is dropped
                }
                Doubles w = s * lookup(p.diffCentre, tableDistance(delta, limit));
                if constexpr (CheckFinite) {
                    w = select(usable, w, zeros());
                    acc[v] = mulAdd(w, select(usable, n, splat(-0.0)), acc[v]);
                } else {
                    acc[v] = mulAdd(w, n, acc[v]);
                }
                weightSum[v] = weightSum[v] + w;
            }
        }
        windowRow += p.srcStride;
        mirrorRow -= p.srcStride;
        spatialRow += d;
    }

    // The quotient rounded to float where the weight sum reaches the floor,
    // the centre is finite and the rounded quotient is too; the source
    // sample, its bits unchanged, elsewhere.
    for (int v = 0; v < Vectors; ++v) {
        const Doubles quotient = acc[v] / weightSum[v];
        const Mask keep = both(both(greaterEqual(weightSum[v], splat(kWeightSumFloor)), centreFinite[v]),
                               less(magnitude(quotient), splat(kFloatOverflow)));
        const int column = x + kLanes * v;
        float* out = p.dst + y * p.dstStride + column;
        storeFloats(out, quotient);
        const unsigned kept = laneBits(keep);
        if (kept != (1u << kLanes) - 1) {
            const float* source = p.src + y * p.srcStride + column;
            for (int l = 0; l < kLanes; ++l)
                if (!(kept >> l & 1u)) out[l] = source[l];
        }
    }
}

// The middle column stretch of row y, two vectors at a time.
template <IndexForm Form, int FixedD, bool CheckFinite>
void meanMiddleColumnsOf(const Plane& p, int y, int iBegin, int iEnd) {
    const int r = p.diameter / 2;
    coverMiddleStretch(r, p.width - r, [&](auto vectors, int x) {
        meanGroup<Form, decltype(vectors)::value, FixedD, CheckFinite>(p, x, y, iBegin, iEnd);
    });
}

// The common diameters get a window whose size the compiler knows.
template <IndexForm Form, bool CheckFinite>
void meanMiddleColumns(const Plane& p, int y, int iBegin, int iEnd) {
    switch (p.diameter) {
    case 3: return meanMiddleColumnsOf<Form, 3, CheckFinite>(p, y, iBegin, iEnd);
    case 5: return meanMiddleColumnsOf<Form, 5, CheckFinite>(p, y, iBegin, iEnd);
    case 7: return meanMiddleColumnsOf<Form, 7, CheckFinite>(p, y, iBegin, iEnd);
    case 9: return meanMiddleColumnsOf<Form, 9, CheckFinite>(p, y, iBegin, iEnd);
    default: return meanMiddleColumnsOf<Form, 0, CheckFinite>(p, y, iBegin, iEnd);
    }
}

// Whether every sample of a plane is finite.
bool allFinite(const float* data, std::ptrdiff_t stride, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const float* row = data + y * stride;
        int x = 0;
        unsigned special = 0;
        for (; x + kLanes <= width; x += kLanes) special |= ~laneBits(finite(loadFloats(row + x)));
        special &= (1u << kLanes) - 1;
        for (; x < width; ++x) special |= !(row[x] - row[x] == 0.0f);  // inf - inf and NaN are NaN
        if (special) return false;
    }
    return true;
}

template <bool D2, bool CheckFinite>
void meanRows(const Plane& p) {
    const int d = p.diameter;
    const int r = d / 2;
    for (int y = 0; y < p.height; ++y) {
        // Window rows that fall outside the plane at its top and bottom.
        const int iBegin = y < r ? r - y : 0;
        const int iEnd = y + r > p.height - 1 ? d - (y + r - (p.height - 1)) : d;
        if (!D2)
            meanMiddleColumns<IndexForm::Plain, CheckFinite>(p, y, iBegin, iEnd);
        else if (iBegin == 0 && iEnd == d)
            meanMiddleColumns<IndexForm::Mirrored, CheckFinite>(p, y, iBegin, iEnd);
        else
            meanMiddleColumns<IndexForm::Doubled, CheckFinite>(p, y, iBegin, iEnd);
    }
}

template <bool D2>
void meanFloatMiddle(const PlaneJob<float>& job) {
    const Plane p{job.source.data,      job.source.stride,      job.reference.data,   job.reference.stride,
                  job.destination.data, job.destination.stride, job.source.width,     job.source.height,
                  job.weights.spatial,  job.weights.diffCentre, job.weights.diameter, job.peak};
    // Samples that are not finite need a mask per tap, which most planes
    // can do without.
    if (allFinite(p.src, p.srcStride, p.width, p.height) && allFinite(p.ref, p.refStride, p.width, p.height))
        meanRows<D2, false>(p);
    else
        meanRows<D2, true>(p);
}

}  // namespace

extern const MeanKernels::Kernel<float> floatMeanMiddle[2];
const MeanKernels::Kernel<float> floatMeanMiddle[2] = {&meanFloatMiddle<false>, &meanFloatMiddle<true>};

}  // namespace lisselmark::LISSELMARK_LEVEL
