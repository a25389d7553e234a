// The ten sums of the normal equations of kSumGroup windows, one window per
// vector lane, for the lane sum kernels; only for sources compiled once per
// vector level (see platform/vector.h).
//
// Each lane does exactly what NormalEquationSums::add does for its window:
// per sample w*i, w*j and w*y, then i*(w*i), i*(w*j), j*(w*i), j*(w*j),
// i*(w*y) and j*(w*y), each product added to its own sum. A level whose
// vectors hold fewer lanes than the group uses several vectors per sum; one
// whose vectors hold more carries other data in its upper lanes, whose sums
// are dropped.
#ifndef LISSELMARK_REGRESSION_LANE_SUMS_H
#define LISSELMARK_REGRESSION_LANE_SUMS_H

#include "platform/vector.h"
#include "estimators/fit/fit_kernels.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

// The vectors per sum for a group of `Group` windows.
template <int Group>
constexpr int kVectorsFor = kLanes >= Group ? 1 : Group / kLanes;

struct LaneSums {
    Doubles w, wy, wi, wj, iwi, iwj, jwi, jwj, iwy, jwy;

    [[gnu::always_inline]] static LaneSums zero() {
        const Doubles z = zeros();
        return LaneSums{z, z, z, z, z, z, z, z, z, z};
    }

    // One sample of each lane's window at block row i, block column j.
    [[gnu::always_inline]] void add(Doubles i, Doubles j, Doubles weight, Doubles y) {
        const Doubles timesI = weight * i;
        const Doubles timesJ = weight * j;
        const Doubles timesY = weight * y;
        w = w + weight;
        wy = wy + timesY;
        wi = wi + timesI;
        wj = wj + timesJ;
        iwi = iwi + i * timesI;
        iwj = iwj + i * timesJ;
        jwi = jwi + j * timesI;
        jwj = jwj + j * timesJ;
        iwy = iwy + i * timesY;
        jwy = jwy + j * timesY;
    }
};

// equations[l] for each window l of a group of `Group`, from its vectors'
// lanes.
template <int Group>
[[gnu::always_inline]] inline void storeEquations(const LaneSums (&s)[kVectorsFor<Group>], NormalEquations* equations) {
    static_assert(kLanes >= Group || Group % kLanes == 0, "a group fills whole vectors");
    for (int v = 0; v < kVectorsFor<Group>; ++v)
        for (int l = 0; l < kLanes && v * kLanes + l < Group; ++l) {
            const LaneSums& t = s[v];
            const double wi = laneOf(t.wi, l), wj = laneOf(t.wj, l);
            equations[v * kLanes + l] = NormalEquations{{{laneOf(t.w, l), wi, wj},
                                                         {wi, laneOf(t.iwi, l), laneOf(t.iwj, l)},
                                                         {wj, laneOf(t.jwi, l), laneOf(t.jwj, l)}},
                                                        {laneOf(t.wy, l), laneOf(t.iwy, l), laneOf(t.jwy, l)}};
        }
}

}  // namespace

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
