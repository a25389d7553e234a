// The normal-equation sums of four neighbouring windows, one window per
// vector lane, compiled once per vector level.
//
// Each lane does exactly what NormalEquationSums::add does for its window:
// per sample w*i, w*j and w*y, then i*(w*i), i*(w*j), j*(w*i), j*(w*j),
// i*(w*y) and j*(w*y), each product added to its own sum, the samples in
// block order. The ten sums of the group stay in ten registers. A level
// whose vectors hold fewer lanes than the group uses several vectors per
// sum; one whose vectors hold more carries other data in its upper lanes,
// whose sums are dropped (the group's padding keeps their loads inside it).
//
// Everything here lives in the level's namespace or has internal linkage,
// so no code built with this level's instructions can stand in for baseline
// code elsewhere.

#include <cstddef>

#include "platform/vector.h"
#include "regression/fit_kernels.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

constexpr int kGroup = kSumGroup;
constexpr int kVectors = kLanes >= kGroup ? 1 : kGroup / kLanes;  // per sum
static_assert(kLanes >= kGroup || kGroup % kLanes == 0, "a group fills whole vectors");
static_assert(kLanes <= kGroup + kSumPadding, "the upper lanes' loads stay inside the padding");

struct Sums {
    Doubles w, wy, wi, wj, iwi, iwj, jwi, jwj, iwy, jwy;
};

template <int FixedColumns>
void sumGroup(const LaneSumGroup& g, NormalEquations* equations) {
    const int columns = FixedColumns ? FixedColumns : g.columns;
    Sums s[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        const Doubles z = zeros();
        s[v] = Sums{z, z, z, z, z, z, z, z, z, z};
    }
    const double* weights = g.weights;
    const double* values = g.values;
    for (int k = 0; k < g.rows; ++k) {
        const Doubles i = splat(static_cast<double>(k));
        for (int c = 0; c < columns; ++c) {
            const Doubles j = splat(static_cast<double>(c));
            for (int v = 0; v < kVectors; ++v) {
                const Doubles w = load(weights + c * kGroup + v * kLanes);
                const Doubles y = load(values + c + v * kLanes);
                const Doubles wi = w * i;
                const Doubles wj = w * j;
                const Doubles wy = w * y;
                Sums& t = s[v];
                t.w = t.w + w;
                t.wy = t.wy + wy;
                t.wi = t.wi + wi;
                t.wj = t.wj + wj;
                t.iwi = t.iwi + i * wi;
                t.iwj = t.iwj + i * wj;
                t.jwi = t.jwi + j * wi;
                t.jwj = t.jwj + j * wj;
                t.iwy = t.iwy + i * wy;
                t.jwy = t.jwy + j * wy;
            }
        }
        weights += static_cast<std::ptrdiff_t>(columns) * kGroup;
        values += g.valueStride;
    }
    for (int v = 0; v < kVectors; ++v)
        for (int l = 0; l < kLanes && v * kLanes + l < kGroup; ++l) {
            const Sums& t = s[v];
            const double wi = laneOf(t.wi, l), wj = laneOf(t.wj, l);
            equations[v * kLanes + l] = NormalEquations{{{laneOf(t.w, l), wi, wj},
                                                         {wi, laneOf(t.iwi, l), laneOf(t.iwj, l)},
                                                         {wj, laneOf(t.jwi, l), laneOf(t.jwj, l)}},
                                                        {laneOf(t.wy, l), laneOf(t.iwy, l), laneOf(t.jwy, l)}};
        }
}

}  // namespace

// The common diameters get a window whose width the compiler knows.
void sumNormalEquationLanes(const LaneSumGroup& g, NormalEquations* equations) {
    switch (g.columns) {
    case 3: return sumGroup<3>(g, equations);
    case 5: return sumGroup<5>(g, equations);
    case 7: return sumGroup<7>(g, equations);
    case 9: return sumGroup<9>(g, equations);
    default: return sumGroup<0>(g, equations);
    }
}

}  // namespace lisselmark::LISSELMARK_LEVEL
