// The weighted mean's kernels as each level compiles them, for the level's
// own table (levels/<level>.cpp); only for sources compiled once per level.
#ifndef LISSELMARK_ESTIMATORS_MEAN_MEAN_LEVEL_KERNELS_H
#define LISSELMARK_ESTIMATORS_MEAN_MEAN_LEVEL_KERNELS_H

#include "estimators/mean/mean_kernels.h"

namespace lisselmark::LISSELMARK_LEVEL {

// mean_middle_columns.cpp: a whole integer plane, its middle stretch in
// vectors; Clamp reads samples above peak as peak.
template <class Sample, bool D2, bool Clamp>
void meanPlaneInLanes(const PlaneJob<Sample>& job);
// mean_float_middle_columns.cpp: a float plane's middle stretch.
template <bool D2>
void meanFloatMiddleInLanes(const PlaneJob<float>& job);

extern const MeanKernels ownMeanKernels;

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
