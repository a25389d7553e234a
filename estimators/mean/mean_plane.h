#ifndef LISSELMARK_ESTIMATORS_MEAN_MEAN_PLANE_H
#define LISSELMARK_ESTIMATORS_MEAN_MEAN_PLANE_H

#include "estimators/mean/mean_kernels.h"
#include "estimators/plane_job.h"
#include "platform/isa_level.h"

namespace lisselmark {

// The weighted mean's kernels for `level`, which must be built (see
// isaLevelBuilt); the scalar level has none. Meant to be asked once, at
// filter creation.
const MeanKernels& meanKernelsFor(IsaLevel level);

// Filters one plane with the weighted mean: the middle column stretch with
// the vector kernels when there are some and the stretch holds at least one
// vector, everything else with the scalar walk. Returns whether a vector
// kernel ran. Every way gives the same output, bit for bit.
template <class Sample, bool D2>
bool filterPlaneMean(const PlaneJob<Sample>& job, const MeanKernels& kernels);

}  // namespace lisselmark

#endif
