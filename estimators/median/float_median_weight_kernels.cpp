// The float medians' weights for four neighbouring outputs, and their search
// along the keys' order, compiled once per vector level.
//
// Each lane runs the scalar routine's sequence for its own output: the same
// window samples in the same order (the weights stored by sample of the
// union of the group's windows, as MedianKernels says); the difference formed in double in the
// same order, scaled by 65535, limited to the table and rounded half away
// from zero (as a distance from the symmetric table's centre); the weight as
// the same product of a spatial and an intensity entry; the weight sum added
// in visiting order. A sample whose value, centre or mirrored partner is not
// finite is looked up at the centre entry (a safe index) and weighs +0.0, as
// in the scalar routine. The weights and sums are therefore bit-identical to
// it. A level whose vectors hold fewer lanes than the group uses several per
// window position; a level whose vectors hold more takes a narrower
// level's.
//
// Everything here lives in the level's namespace or has internal linkage,
// and no inline function of a shared header is called without being always
// inlined.

#include <cstddef>

#include "weights/common_diameters.h"
#include "weights/float_lanes.h"
#include "estimators/median/median_kernels.h"
#include "estimators/median/median_level_kernels.h"
#include "estimators/median/ordered_search.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

constexpr int kGroup = kMedianGroup;
constexpr int kVectors = kGroup / kLanes;  // per window position
static_assert(kGroup % kLanes == 0, "a group fills whole vectors, so sample loads stay inside its columns");

using float_lanes::finite;
using float_lanes::sampleWeight;

// The keyed weights of one column of the union (see MedianKernels): group
// lane l from the weights `history[l]` of the window position l columns
// back, so that all of them belong to the same sample.
[[gnu::always_inline]] inline void storeKeyed(double* out, const Doubles (&history)[kGroup][kVectors]) {
    for (int v = 0; v < kVectors; ++v) {
        Doubles keyed = history[v * kLanes][v];
        for (int i = 1; i < kLanes; ++i) keyed = select(maskOfLanes(1u << i), history[v * kLanes + i][v], keyed);
        store(out + v * kLanes, keyed);
    }
}

// Without `CheckFinite` the caller knows that every sample the group reads
// is finite.
template <IndexForm Form, int FixedD, bool CheckFinite>
void groupWeights(const MedianWeightGroup<float>& g, double* keyed, double* sums) {
    const int d = FixedD ? FixedD : g.diameter;
    // The table's half range: peak, or 2 * peak for the d2 forms.
    const Doubles limit = splat(Form == IndexForm::Plain ? g.peak : 2.0 * g.peak);
    Doubles c[kVectors], twiceC[kVectors], sum[kVectors];
    Mask centreFinite[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        c[v] = loadFloats(g.centres + v * kLanes);
        twiceC[v] = c[v] + c[v];  // exact
        centreFinite[v] = finite(c[v]);
        sum[v] = zeros();
    }

    const float* row = g.window;
    const float* mirror = g.mirror;
    const double* spatialRow = g.spatial + static_cast<std::ptrdiff_t>(g.firstRow) * d;
    double* out = keyed;
    for (int k = 0; k < g.rows; ++k) {
        // The weights of the last kGroup window positions, the newest first;
        // positions before the row's first weigh +0.0.
        Doubles history[kGroup][kVectors];
        for (int h = 0; h < kGroup; ++h)
            for (int v = 0; v < kVectors; ++v) history[h][v] = zeros();
        for (int j = 0; j < d + kGroup - 1; ++j) {
            for (int h = kGroup - 1; h > 0; --h)
                for (int v = 0; v < kVectors; ++v) history[h][v] = history[h - 1][v];
            for (int v = 0; v < kVectors; ++v) history[0][v] = zeros();
            if (j < d) {
                const Doubles s = splat(spatialRow[j]);
                for (int v = 0; v < kVectors; ++v) {
                    const Doubles n = loadFloats(row + j + v * kLanes);
                    Mask usable = centreFinite[v];
                    const Doubles w = sampleWeight<Form, CheckFinite>(c[v], twiceC[v], n, mirror, v * kLanes - j, s,
                                                                      g.diffCentre, limit, usable);
                    history[0][v] = w;
                    sum[v] = sum[v] + w;
                }
            }
            storeKeyed(out, history);
            out += kGroup;
        }
        row += g.stride;
        // Only the mirrored form has a partner row; moving a null pointer is undefined.
        if constexpr (Form == IndexForm::Mirrored) mirror -= g.stride;
        spatialRow += d;
    }
    for (int v = 0; v < kVectors; ++v)
        for (int l = 0; l < kLanes; ++l) sums[v * kLanes + l] = laneOf(sum[v], l);
}

template <IndexForm Form, bool CheckFinite>
void weightsOf(const MedianWeightGroup<float>& g, double* keyed, double* sums) {
    withCommonDiameter(g.diameter,
                       [&](auto fixed) { groupWeights<Form, decltype(fixed)::value, CheckFinite>(g, keyed, sums); });
}

}  // namespace

unsigned searchFloatOrdered(const OrderedKeys<std::uint32_t>& keys, const double* halves, unsigned searching,
                            std::uint32_t* results) {
    return searchInOrderSideBySide<1>(&keys, halves, searching, results);
}

template <bool AllFinite, IndexForm Form>
void floatMedianWeights(const MedianWeightGroup<float>& g, double* keyed, double* sums) {
    weightsOf<Form, !AllFinite>(g, keyed, sums);
}

#define LM_FLOAT_WEIGHTS(AllFinite, Form) \
    template void floatMedianWeights<AllFinite, IndexForm::Form>(const MedianWeightGroup<float>&, double*, double*);
LM_FLOAT_WEIGHTS(false, Plain)
LM_FLOAT_WEIGHTS(false, Doubled)
LM_FLOAT_WEIGHTS(false, Mirrored)
LM_FLOAT_WEIGHTS(true, Plain)
LM_FLOAT_WEIGHTS(true, Doubled)
LM_FLOAT_WEIGHTS(true, Mirrored)
#undef LM_FLOAT_WEIGHTS

}  // namespace lisselmark::LISSELMARK_LEVEL
