// What the float mean's vector kernels share: the float rule's lanes
// (float_lanes.h) and the store of the results. Included only by sources compiled per
// vector level, so everything here lives in the level's namespace.
#ifndef LISSELMARK_ESTIMATORS_MEAN_MEAN_FLOAT_LANES_H
#define LISSELMARK_ESTIMATORS_MEAN_MEAN_FLOAT_LANES_H

#include "weights/float_lanes.h"
#include "weights/float_samples.h"
#include "estimators/mean/mean_lane_plane.h"
#include "estimators/output_limits.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL::float_mean {

using Plane = mean_lanes::LanePlane<float>;

// From here on a double rounds to an infinite float: FLT_MAX plus half its
// last step, 2^128 - 2^103.
inline constexpr double kFloatOverflow = 340282356779733661637539395458142568448.0;

using float_lanes::difference;
using float_lanes::finite;
using float_lanes::tableDistance;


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
