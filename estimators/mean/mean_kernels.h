#ifndef LISSELMARK_ESTIMATORS_MEAN_MEAN_KERNELS_H
#define LISSELMARK_ESTIMATORS_MEAN_MEAN_KERNELS_H

#include <cstdint>

#include "estimators/plane_job.h"
#include "platform/isa_level.h"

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
//
// A level's table (platform/level_tables.h): its properties, then its slots.
// The scalar level's integer kernels are the walk.
struct MeanKernels {
    template <class Sample>
    using Kernel = void (*)(const PlaneJob<Sample>& job);

    // --- properties of the level ----------------------------------------
    IsaLevel level = IsaLevel::Scalar;
    int lanes = 0;

    // --- slots ------------------------------------------------------------
    Kernel<std::uint8_t> plain8[2] = {};      // [d2]
    Kernel<std::uint16_t> plain16[2] = {};    // [d2]
    Kernel<std::uint16_t> clamped16[2] = {};  // [d2]
    // Float planes: only the middle column stretch, at least `lanes` wide;
    // the caller walks the border columns.
    Kernel<float> floatMiddle[2] = {};  // [d2]

    template <class Visit>
    static void forEachSlot(Visit&& visit) {
        visit(&MeanKernels::plain8, "plain8");
        visit(&MeanKernels::plain16, "plain16");
        visit(&MeanKernels::clamped16, "clamped16");
        visit(&MeanKernels::floatMiddle, "floatMiddle");
    }
};

// The resolved kernels of `level` (no slot null), and the table of what it
// has of its own (null where the build compiles no kernels for it). Meant to
// be asked once, at filter creation.
const MeanKernels& meanKernelsFor(IsaLevel level);
const MeanKernels* ownMeanKernels(IsaLevel level);

}  // namespace lisselmark

#endif
