#ifndef LISSELMARK_ESTIMATORS_MEAN_MEAN_KERNELS_H
#define LISSELMARK_ESTIMATORS_MEAN_MEAN_KERNELS_H

#include <cstdint>

#include "estimators/plane_job.h"

namespace lisselmark {

// The weighted mean's vector kernels of one level: each filters a whole
// plane, the middle column stretch (columns r to width - r - 1) in vectors
// and the border columns with the walk. A kernel needs a middle
// stretch at least `lanes` wide, an intensity table symmetric about its
// centre entry whose entries it reads at the same indices as the walk, and a
// spatial table symmetric under point reflection through the window centre
// (as the table builders make them both): with d2 on a full window it reuses
// the weight of a tap for its mirrored partner, and without d2, on a plane
// that is its own reference, the weight of a pair of samples for both.
//
// `clamped` kernels read 16-bit samples above peak as peak; the others may
// only be given planes without such samples (8-bit planes never have them).
struct MeanKernels {
    template <class Sample>
    using Kernel = void (*)(const PlaneJob<Sample>& job);

    int lanes = 0;
    Kernel<std::uint8_t> plain8[2] = {};      // [d2]
    Kernel<std::uint16_t> plain16[2] = {};    // [d2]
    Kernel<std::uint16_t> clamped16[2] = {};  // [d2]
    // Float planes: only the middle column stretch, at least `lanes` wide;
    // the caller walks the border columns. Null where the level has none.
    Kernel<float> floatMiddle[2] = {};  // [d2]
};

}  // namespace lisselmark

#endif
