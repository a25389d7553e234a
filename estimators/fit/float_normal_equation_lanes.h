// The normal-equation sums of neighbouring windows of a float plane, one
// window per vector lane, their weights formed on the way; compiled once per
// vector level (in groups of the size each source that includes it
// instantiates).
//
// Each lane runs the float walk's sequence for its own window: the same
// samples in the same order; the difference formed in double in the same
// order, scaled by 65535, limited to the table and rounded half away from
// zero (as a distance from the symmetric table's centre, as the walk looks
// it up: float_lanes.h); the weight as the same product; then the sums as
// NormalEquationSums adds them (lane_sums.h). A sample the walk leaves out
// (not finite, or with a partner or centre that is not) gets weight +0.0 and
// value +0.0, whose products are +0.0 and leave every sum as it was, since a
// sum from +0.0 is never -0.0. Its difference becomes 0, a safe index.
//
// A group of four fills the vectors of AVX2 and NEON; the AVX-512 level sums
// eight windows at once in its eight lanes (and takes AVX2's kernel for
// groups of four, as they would half-fill its vectors).
//
// Everything here lives in the level's namespace or has internal linkage,
// so no code built with this level's instructions can stand in for baseline
// code elsewhere.

#ifndef LISSELMARK_REGRESSION_FLOAT_NORMAL_EQUATION_LANES_H
#define LISSELMARK_REGRESSION_FLOAT_NORMAL_EQUATION_LANES_H

#include <cstddef>

#include "weights/common_diameters.h"
#include "weights/float_lanes.h"
#include "platform/vector.h"
#include "estimators/fit/fit_kernels.h"
#include "estimators/fit/lane_sums.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

using float_lanes::finite;
using float_lanes::sampleWeight;

// Without `CheckFinite` the caller knows that every sample the group reads
// is finite.
template <int Group, IndexForm Form, int FixedD, bool CheckFinite>
void sumFloatGroup(const FloatLaneSumGroup& g, NormalEquations* equations) {
    constexpr int kVectors = kVectorsFor<Group>;
    static_assert(Group % kLanes == 0, "a group fills whole vectors, so sample loads stay inside its columns");
    const int d = FixedD ? FixedD : g.diameter;
    const Doubles limit = splat(g.halfRange);
    Doubles c[kVectors], twiceC[kVectors];
    Mask centreFinite[kVectors];  // unused without CheckFinite
    LaneSums s[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        c[v] = loadFloats(g.centres + v * kLanes);
        twiceC[v] = c[v] + c[v];  // exact, as 2.0 * c
        centreFinite[v] = finite(c[v]);
        s[v] = LaneSums::zero();
    }
    const float* row = g.window;
    const float* mirror = g.mirror;
    const double* spatialRow = g.spatial + static_cast<std::ptrdiff_t>(g.firstRow) * d;
    for (int k = 0; k < g.rows; ++k) {
        const Doubles i = splat(static_cast<double>(k));
        for (int j = 0; j < d; ++j) {
            const Doubles column = splat(static_cast<double>(j));
            const Doubles spatial = splat(spatialRow[j]);
            for (int v = 0; v < kVectors; ++v) {
                const Doubles n = loadFloats(row + j + v * kLanes);
                Mask usable = centreFinite[v];
                const Doubles w = sampleWeight<Form, CheckFinite>(c[v], twiceC[v], n, mirror, v * kLanes - j,
                                                                  spatial, g.diffCentre, limit, usable);
                // A left-out sample adds +0.0 to every sum, as if skipped.
                s[v].add(i, column, w, CheckFinite ? select(usable, n, zeros()) : n);
            }
        }
        row += g.stride;
        // Only the mirrored form has a partner row; moving a null pointer is undefined.
        if constexpr (Form == IndexForm::Mirrored) mirror -= g.stride;
        spatialRow += d;
    }
    storeEquations<Group>(s, equations);
}

}  // namespace

// Samples that are not finite need masks per sample, which most groups can
// do without.
// The common diameters get a window whose size the compiler knows.
template <int Group, IndexForm Form>
void sumFloatNormalEquationLanes(const FloatLaneSumGroup& g, NormalEquations* equations) {
    withCommonDiameter(g.diameter, [&](auto fixed) {
        if (g.allFinite)
            sumFloatGroup<Group, Form, decltype(fixed)::value, false>(g, equations);
        else
            sumFloatGroup<Group, Form, decltype(fixed)::value, true>(g, equations);
    });
}

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
