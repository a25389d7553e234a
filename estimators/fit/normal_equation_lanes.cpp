// The normal-equation sums of four neighbouring windows, one window per
// vector lane, compiled once per vector level.
//
// Each lane sums its window's samples in block order as NormalEquationSums
// does (see lane_sums.h). The ten sums of the group stay in ten registers.
// The upper lanes of a level whose vectors hold more than the group read
// inside the group's padding.
//
// Everything here lives in the level's namespace or has internal linkage,
// so no code built with this level's instructions can stand in for baseline
// code elsewhere.

#include <cstddef>

#include "weights/common_diameters.h"
#include "platform/vector.h"
#include "estimators/fit/fit_kernels.h"
#include "estimators/fit/lane_sums.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

constexpr int kGroup = kSumGroup;
constexpr int kVectors = kVectorsFor<kGroup>;
static_assert(kLanes <= kGroup + kSumPadding, "the upper lanes' loads stay inside the padding");

template <int FixedColumns>
void sumGroup(const LaneSumGroup& g, NormalEquations* equations) {
    const int columns = FixedColumns ? FixedColumns : g.columns;
    LaneSums s[kVectors];
    for (int v = 0; v < kVectors; ++v) s[v] = LaneSums::zero();
    const double* weights = g.weights;
    const double* values = g.values;
    for (int k = 0; k < g.rows; ++k) {
        const Doubles i = splat(static_cast<double>(k));
        for (int c = 0; c < columns; ++c) {
            const Doubles j = splat(static_cast<double>(c));
            for (int v = 0; v < kVectors; ++v)
                s[v].add(i, j, load(weights + c * kGroup + v * kLanes), load(values + c + v * kLanes));
        }
        weights += static_cast<std::ptrdiff_t>(columns) * kGroup;
        values += g.valueStride;
    }
    storeEquations<kGroup>(s, equations);
}

}  // namespace

// The common diameters get a window whose width the compiler knows.
void sumNormalEquationLanes(const LaneSumGroup& g, NormalEquations* equations) {
    withCommonDiameter(g.columns, [&](auto fixed) { sumGroup<decltype(fixed)::value>(g, equations); });
}

}  // namespace lisselmark::LISSELMARK_LEVEL
