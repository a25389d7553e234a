// What the float mean's vector kernels share: the test for finite lanes and
// the table index of a difference (float_lanes.h), the difference itself
// and the store of the results. Included only by sources compiled per
// vector level, so everything here lives in the level's namespace.
#ifndef LISSELMARK_ESTIMATORS_MEAN_FLOAT_LANES_H
#define LISSELMARK_ESTIMATORS_MEAN_FLOAT_LANES_H

#include "estimators/float_lanes.h"
#include "estimators/float_samples.h"
#include "estimators/mean_lane_plane.h"
#include "estimators/output_limits.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL::float_mean {

using Plane = mean_lanes::LanePlane<float>;

// From here on a double rounds to an infinite float: FLT_MAX plus half its
// last step, 2^128 - 2^103.
inline constexpr double kFloatOverflow = 340282356779733661637539395458142568448.0;

using float_lanes::finite;
using float_lanes::tableDistance;

// Each lane's difference in the walk's order of operations: c - n; with
// d2 on a border sample 2 (c - n); inside the plane (2c - n) - m for the
// mirrored partner m (`twiceC` is 2c, exact; m is used only then).
template <mean_lanes::IndexForm Form>
[[gnu::always_inline]] inline Doubles difference(Doubles c, Doubles twiceC, Doubles n, Doubles m) {
    if constexpr (Form == mean_lanes::IndexForm::Plain) {
        return c - n;
    } else if constexpr (Form == mean_lanes::IndexForm::Doubled) {
        const Doubles once = c - n;
        return once + once;
    } else {
        return (twiceC - n) - m;
    }
}

// Output samples x to x + kLanes - 1 of row y: the quotient rounded to float
// where the weight sum reaches the floor, the centre is finite and the
// rounded quotient is too; the source sample, its bits unchanged, elsewhere.
[[gnu::always_inline]] inline void storeMeans(const Plane& p, int x, int y, Doubles acc, Doubles weightSum,
                                              Mask centreFinite) {
    const Doubles quotient = acc / weightSum;
    const Mask keep = both(both(greaterEqual(weightSum, splat(kWeightSumFloor)), centreFinite),
                           less(magnitude(quotient), splat(kFloatOverflow)));
    float* out = p.dst + y * p.dstStride + x;
    storeFloats(out, quotient);
    const unsigned kept = laneBits(keep);
    if (kept != (1u << kLanes) - 1) {
        const float* source = p.src + y * p.srcStride + x;
        for (int l = 0; l < kLanes; ++l)
            if (!(kept >> l & 1u)) out[l] = source[l];
    }
}

}  // namespace lisselmark::LISSELMARK_LEVEL::float_mean

#endif
