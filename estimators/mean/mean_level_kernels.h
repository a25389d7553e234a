// The weighted mean's kernels as each level compiles them, for the level's
// own table (levels/<level>.cpp); only for sources compiled once per level.
#ifndef LISSELMARK_ESTIMATORS_MEAN_MEAN_LEVEL_KERNELS_H
#define LISSELMARK_ESTIMATORS_MEAN_MEAN_LEVEL_KERNELS_H

#include <cstdint>

#include "estimators/mean/mean_kernels.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

// mean_middle_columns.cpp: a whole integer plane, its middle stretch in
// vectors; Clamp reads samples above peak as peak.
template <class Sample, bool D2, bool Clamp>
void meanPlaneInLanes(const PlaneJob<Sample>& job);
// mean_float_middle_columns.cpp: a float plane's middle stretch.
template <bool D2>
void meanFloatMiddleInLanes(const PlaneJob<float>& job);

// The table of a level whose kernels are all the portable ones.
constexpr MeanKernels portableMeanKernels(IsaLevel level) {
    MeanKernels t;
    t.level = level;
    t.lanes = kLanes;
    t.plain8[0] = &meanPlaneInLanes<std::uint8_t, false, false>;
    t.plain8[1] = &meanPlaneInLanes<std::uint8_t, true, false>;
    t.plain16[0] = &meanPlaneInLanes<std::uint16_t, false, false>;
    t.plain16[1] = &meanPlaneInLanes<std::uint16_t, true, false>;
    t.clamped16[0] = &meanPlaneInLanes<std::uint16_t, false, true>;
    t.clamped16[1] = &meanPlaneInLanes<std::uint16_t, true, true>;
    t.floatMiddle[0] = &meanFloatMiddleInLanes<false>;
    t.floatMiddle[1] = &meanFloatMiddleInLanes<true>;
    return t;
}

extern const MeanKernels ownMeanKernels;

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
